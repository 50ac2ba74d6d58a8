// The order of product versions: dotted numbers by value, anything else as text.

#include "versionorder.h"

#include <QtTest>

// Qt Test runs newer() once for each row that newer_data() adds. A row gives a release, an
// installed version and whether the release counts as newer.
class VersionOrderTest : public QObject
{
    Q_OBJECT

private slots:
    void newer_data();
    void newer();
};

void VersionOrderTest::newer_data()
{
    // Column names and types must match the QFETCH calls in newer().
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<bool>("newer");

    // By value 10 beats 9 in the second field, although as text "1" sorts before "9".
    QTest::newRow("2.10.0 over 2.9.0") << "2.10.0"
                                       << "2.9.0" << true;
    QTest::newRow("2.9.0 over 2.10.0") << "2.9.0"
                                       << "2.10.0" << false;
    QTest::newRow("equal") << "2.2.9"
                           << "2.2.9" << false;
    QTest::newRow("last field") << "2.2.10"
                                << "2.2.9" << true;
    QTest::newRow("first field wins") << "3.0.0"
                                      << "2.99.99" << true;
    // "2.9" is read as 2.9.0, so the two are equal and neither is newer.
    QTest::newRow("missing field is 0") << "2.9"
                                        << "2.9.0" << false;
    QTest::newRow("extra non-zero field") << "2.9.0.1"
                                          << "2.9" << true;
    QTest::newRow("leading zeros") << "2.010"
                                   << "2.9" << true;
    QTest::newRow("leading zeros equal") << "2.09"
                                         << "2.9" << false;
    // The last fields are 2^64 + 1 and 2^64, so neither fits a 64-bit integer; they differ by one.
    QTest::newRow("beyond 64 bits") << "1.18446744073709551617"
                                    << "1.18446744073709551616" << true;
    QTest::newRow("single numbers") << "10"
                                    << "9" << true;
    QTest::newRow("no installed version") << "2.2.9"
                                          << "" << true;
    QTest::newRow("no release version") << ""
                                        << "2.2.9" << false;
    QTest::newRow("both empty") << ""
                                << "" << false;
    // Not dotted numbers: compared as text, character by character.
    QTest::newRow("text: suffix") << "2.2.9b"
                                  << "2.2.9a" << true;
    // The suffix turns the whole comparison into text: at the third character "1" sorts before
    // "9".
    QTest::newRow("text: 2.10-beta before 2.9") << "2.10-beta"
                                                << "2.9" << false;
    QTest::newRow("text: case matters") << "v2"
                                        << "V2" << true;
    QTest::newRow("text: trailing dot") << "2.9."
                                        << "2.10" << true;
    // A leading space is enough to leave number order, and it sorts before "2".
    QTest::newRow("text: space") << " 2.10"
                                 << "2.9" << false;
    QTest::newRow("installed beyond Latin-1 taken through it") << "2.9" << QString::fromUtf8("2.9\u4e2d") << false;
}

void VersionOrderTest::newer()
{
    QFETCH(QString, release);
    QFETCH(QString, installed);
    QFETCH(bool, newer);
    QCOMPARE(isNewerVersion(release, installed), newer);
    // Swapping the arguments must turn the order round. Rows expecting false are left out because
    // they mix equal and older releases.
    if (newer)
        QVERIFY(compareVersions(installed, release) < 0);
}

QTEST_APPLESS_MAIN(VersionOrderTest)
#include "versionorder_test.moc"
