// Which manifest names the updater accepts: only names that stay inside the
// application folder.

#include "manifestname.h"

#include <QtTest>

class ManifestNameTest : public QObject
{
    Q_OBJECT

private slots:
    void safety_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain file") << "repair.exe" << true;
        QTest::newRow("file in folders") << "a/b/c.dll" << true;
        QTest::newRow("dots inside a name") << "repair.2.2.9.exe" << true;
        // Only a component that is exactly two dots climbs; a test for leading dots would refuse
        // this ordinary name.
        QTest::newRow("component starting with two dots") << "..data/x" << true;
        QTest::newRow("current folder component") << "./a/./b.txt" << true;
        QTest::newRow("colon after a longer word") << "ab:c.txt" << true;
        QTest::newRow("parent folder first") << "../x.txt" << false;
        // Goes down one folder and up two, so it ends one above the start.
        QTest::newRow("parent folder inside") << "a/../../x.txt" << false;
        // Resolves to the application folder itself and is still refused: a parent component is
        // not weighed against the folders before it.
        QTest::newRow("parent folder last") << "a/.." << false;
        QTest::newRow("only parent folder") << ".." << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("network path") << "//server/share/x" << false;
        QTest::newRow("backslash") << "a\\b.txt" << false;
        QTest::newRow("backslash parent") << "..\\x.txt" << false;
        QTest::newRow("drive with slash") << "C:/Windows/x.dll" << false;
        // Windows resolves this against the current folder of drive D, so it leaves the
        // application folder without looking absolute.
        QTest::newRow("drive without slash") << "d:x.dll" << false;
    }

    void safety()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(isSafeManifestName(name), safe);
    }
};

QTEST_APPLESS_MAIN(ManifestNameTest)
#include "manifestname_test.moc"
