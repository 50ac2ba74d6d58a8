// Writing the manifest of a release folder: exact output, what is listed and
// what is not, and a target that cannot be written.

#include "debuglog.h"
#include "qtxml.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// The file opens in text mode: the platform's text line ends.
QByteArray textLines(const QStringList &lines)
{
#ifdef Q_OS_WIN
    const QByteArray lineEnd = "\r\n";
#else
    // Each line gets this ending, the last one too, so the expected text finishes with a line end.
    const QByteArray lineEnd = "\n";
#endif
    QByteArray text;
    for (const QString &line : lines)
        text += line.toUtf8() + lineEnd;
    return text;
}

// The SHA-256 of a file of size bytes "x", as writeFileOfSize writes it.
QString hashOfSize(int size)
{
    // Works from the size alone and never opens the file. That holds only as long as
    // writeFileOfSize fills files with nothing but "x". The digest is expected as lower-case hex.
    return QString::fromLatin1(QCryptographicHash::hash(QByteArray(size, 'x'), QCryptographicHash::Sha256).toHex());
}

// The manifest text the writer gives for these (name, size) rows of files
// written by writeFileOfSize, already sorted.
QByteArray manifestText(const QList<QPair<QString, int>> &files)
{
    // Names are pasted in as given, so a caller has to pass them already XML-escaped.
    QStringList lines = {R"(<?xml version="1.0" encoding="UTF-8"?>)", "<fileList>"};
    if (files.isEmpty()) {
        // With no files the entry is one self-closing element, not an opening and a closing tag.
        lines << R"(    <entry dir="[2.2.9]"/>)";
    } else {
        // The tests never pass 2.2.9 to the writer, so this literal has to agree with what the
        // writer puts there by itself.
        lines << R"(    <entry dir="[2.2.9]">)";
        for (const auto &file : files)
            lines << "        <file>"
                  << "            <name>" + file.first + "</name>"
                  << "            <size>" + QString::number(file.second) + "</size>"
                  << "            <sha256>" + hashOfSize(file.second) + "</sha256>"
                  << "        </file>";
        lines << "    </entry>";
    }
    lines << "</fileList>";
    return textLines(lines);
}

void writeFileOfSize(const QString &path, int size)
{
    // Opening a QFile for writing does not create missing folders, so a path such as
    // data/templates/report.txt needs them made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The data reaches the disk at the latest when file is destroyed on return, so a caller can
    // have the folder listed straight away.
    file.write(QByteArray(size, 'x'));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // The marker makes a manifest that cannot be opened differ from one that is empty when a
    // comparison fails.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

// Each test fills its own release folder, points a QtXML at it, has it write a manifest and
// compares the result or the logged messages. Qt Test calls init() before each test function and
// again before each data row, so no row sees the files of another.
class ManifestWriteTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void workedExampleByteForByte();
    void listing_data();
    void listing();
    void releaseFolderSpellings_data();
    void releaseFolderSpellings();
    void manifestInsideReleaseNotListed();
    void writtenManifestReadsBack();
    void unwritableTarget_data();
    void unwritableTarget();

private:
    // Shared by all tests and removed with everything in it when the test object is destroyed.
    QTemporaryDir scratch;
    // Set by init() without a trailing slash, so paths below it are built with a leading "/".
    QString release;
    QString manifest;
};

void ManifestWriteTest::init()
{
    QVERIFY(scratch.isValid());
    // Row "empty folder" of listing gives "release-listing-empty_folder". A test without data has
    // no tag, and its folder name just ends in "-". Two rows of one test with the same tag would
    // share a folder.
    release = scratch.path() + QStringLiteral("/release-") + QTest::currentTestFunction() + QLatin1Char('-')
        + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    QVERIFY(QDir().mkpath(release));
    // Lies beside the release folder, not in it, so writing it does not change what there is to
    // list.
    manifest = release + QStringLiteral(".xml");
}

// The hashes are spelled out here, so this test does not depend on hashOfSize or manifestText and
// would still notice a mistake made in those helpers.
void ManifestWriteTest::workedExampleByteForByte()
{
    writeFileOfSize(release + "/download.exe", 65536);
    writeFileOfSize(release + "/repair.exe", 2048);
    QtXML xml(nullptr);
    xml.setReleaseFolder(release);
    // Has to exist before writeFile runs, because the messages checked at the end are logged
    // during that call.
    DebugLog log;
    QVERIFY(xml.writeFile(manifest));
    QCOMPARE(readAll(manifest),
        textLines({
            R"(<?xml version="1.0" encoding="UTF-8"?>)",
            R"(<fileList>)",
            R"(    <entry dir="[2.2.9]">)",
            R"(        <file>)",
            R"(            <name>download.exe</name>)",
            R"(            <size>65536</size>)",
            R"(            <sha256>1f8745f0d2d1387ec1af2211a3cf417b2e9e885e853472649c1d979d0e9370e3</sha256>)",
            R"(        </file>)",
            R"(        <file>)",
            R"(            <name>repair.exe</name>)",
            R"(            <size>2048</size>)",
            R"(            <sha256>1d1801f753ccd9fa57966c46f360585caf83337a394a5f238d4e4e7d6005788d</sha256>)",
            R"(        </file>)",
            R"(    </entry>)",
            R"(</fileList>)",
        }));
    // Listed in name order.
    const QStringList listed = log.lines().filter(QStringLiteral(" :  "));
    // The filter keeps only lines with a name, " :  " and a size, so other messages do not matter.
    // The quotes belong to the text, as qDebug puts them around a QString.
    QCOMPARE(listed, QStringList({R"("download.exe" :  65536)", R"("repair.exe" :  2048)"}));
}

void ManifestWriteTest::listing_data()
{
    QTest::addColumn<QStringList>("files"); // relative path, size = its length
    QTest::addColumn<QStringList>("fileLinks"); // "link=target" symbolic links to files
    QTest::addColumn<QStringList>("folderLinks"); // "link=target" symbolic links to folders
    // The names in the order and the escaped form the manifest must show, whatever order the files
    // were created in.
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("empty folder") << QStringList() << QStringList() << QStringList() << QStringList();
    // Sorting goes by the whole relative path: "data/help.txt" comes before
    // "data/templates/report.txt" because "h" is before "t".
    QTest::newRow("nested folders with slashes")
        << QStringList {"data/templates/report.txt", "data/help.txt", "readme.txt"} << QStringList() << QStringList()
        << QStringList {"data/help.txt", "data/templates/report.txt", "readme.txt"};
    // A leading dot on a file does not keep it out, at the top or in a subfolder. A leading dot on
    // a folder keeps out everything below it.
    QTest::newRow("hidden file listed, hidden folder not")
        << QStringList {".hidden", ".cache/inside.txt", "data/.secret", "data/.git/config"} << QStringList() << QStringList()
        << QStringList {".hidden", "data/.secret"};
#ifndef Q_OS_WIN
    // Windows makes shortcut files (ordinary files) for these instead.
    QTest::newRow("links to files not listed") << QStringList {"real.txt"} << QStringList {"link.txt=real.txt", "data/up.txt=../real.txt"}
                                               << QStringList() << QStringList {"real.txt"};
    // "data/loop" leads back to the release folder itself, so a listing that followed it would
    // come round to data again.
    QTest::newRow("links to folders not followed")
        << QStringList {"data/a.txt"} << QStringList() << QStringList {"mirror=data", "data/loop=.."} << QStringList {"data/a.txt"};
    // The order is by character code, where "B" (66) and "Z" (90) come before "a" (97). An order
    // that ignores case would begin with "a.txt".
    QTest::newRow("names differing in case, upper case first") << QStringList {"b.txt", "B.txt", "a.txt", "Z/z.txt"} << QStringList()
                                                               << QStringList() << QStringList {"B.txt", "Z/z.txt", "a.txt", "b.txt"};
    QTest::newRow("names escaped") << QStringList {"a&b <c>.txt", "中文.txt"} << QStringList() << QStringList()
                                   << QStringList {"a&amp;b &lt;c&gt;.txt", "中文.txt"};
#else
    // Windows file names differ not by case and hold no "<" or ">".
    QTest::newRow("upper case first") << QStringList {"b.txt", "a.txt", "Z/z.txt"} << QStringList() << QStringList()
                                      << QStringList {"Z/z.txt", "a.txt", "b.txt"};
    QTest::newRow("names escaped") << QStringList {"a&b.txt", "中文.txt"} << QStringList() << QStringList()
                                   << QStringList {"a&amp;b.txt", "中文.txt"};
#endif
}

void ManifestWriteTest::listing()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, fileLinks);
    QFETCH(QStringList, folderLinks);
    QFETCH(QStringList, listed);

    // The size is the length of the relative path, so "data/help.txt" gets 13 bytes and
    // "readme.txt" gets 10. A row with a wrong name therefore usually shows a wrong size and hash
    // as well.
    for (const QString &file : files)
        writeFileOfSize(release + QLatin1Char('/') + file, file.size());
    for (const QString &link : fileLinks + folderLinks) {
        const QStringList parts = link.split(QLatin1Char('='));
        // A link can be the first thing in its folder: for "data/up.txt=../real.txt" no file has
        // created "data" yet.
        QDir().mkpath(QFileInfo(release + QLatin1Char('/') + parts.at(0)).absolutePath());
        // The target is stored as written and resolved from the folder of the link, so
        // "../real.txt" in "data" means real.txt at the top of the release.
        QVERIFY(QFile::link(parts.at(1), release + QLatin1Char('/') + parts.at(0)));
    }

    QList<QPair<QString, int>> expected;
    for (const QString &name : listed) {
        // The size is the length of the unescaped relative path of the real file.
        QString plain = QString(name).replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">");
        // The escaped name goes with the unescaped length: "a&amp;b &lt;c&gt;.txt" stands for "a&b
        // <c>.txt" and gives 11. The length counts characters, not UTF-8 bytes, so "中文.txt" gives
        // 6, the same as when the file was written.
        expected << qMakePair(name, plain.size());
    }

    QtXML xml(nullptr);
    xml.setReleaseFolder(release);
    QVERIFY(xml.writeFile(manifest));
    QCOMPARE(QString::fromUtf8(readAll(manifest)), QString::fromUtf8(manifestText(expected)));
}

void ManifestWriteTest::releaseFolderSpellings_data()
{
    QTest::addColumn<QString>("spelling"); // "%1" stands for the release folder
    QTest::newRow("absolute") << "%1";
    QTest::newRow("absolute with slash") << "%1/";
    QTest::newRow("relative to the working folder") << "relative";
}

void ManifestWriteTest::releaseFolderSpellings()
{
    QFETCH(QString, spelling);
    writeFileOfSize(release + "/a/b.dll", 5);
    const QString previous = QDir::currentPath();
    // The parent of the release folder becomes the working folder, so the bare folder name is a
    // valid relative path.
    QVERIFY(QDir::setCurrent(release + QStringLiteral("/..")));
    const QString folder = spelling == QStringLiteral("relative") ? QFileInfo(release).fileName() : QString(spelling).arg(release);
    QtXML xml(nullptr);
    xml.setReleaseFolder(folder);
    // The result is kept and checked only after the working folder is restored. That folder
    // belongs to the whole process, and a failing QVERIFY returns at once, which would leave it
    // changed for later tests.
    const bool written = xml.writeFile(manifest);
    QDir::setCurrent(previous);
    QVERIFY(written);
    // Whatever the spelling, the folder is reported as an absolute path with exactly one slash at
    // its end.
    QCOMPARE(xml.releaseFolder(), QFileInfo(release).absoluteFilePath() + QLatin1Char('/'));
    QCOMPARE(readAll(manifest), manifestText({{"a/b.dll", 5}}));
}

void ManifestWriteTest::manifestInsideReleaseNotListed()
{
    writeFileOfSize(release + "/a.txt", 1);
    writeFileOfSize(release + "/QNAPP.xml.minisig", 100); // from signing an earlier manifest
    QtXML xml(nullptr);
    xml.setReleaseFolder(release);
    // The target is inside the folder being listed. A manifest cannot hold its own hash, so it has
    // to leave itself out, and the signature file beside it too.
    QVERIFY(xml.writeFile(release + "/QNAPP.xml"));
    QCOMPARE(readAll(release + "/QNAPP.xml"), manifestText({{"a.txt", 1}}));
}

// A reader that knows nothing of sha256 (the window's tree) skips it.
void ManifestWriteTest::writtenManifestReadsBack()
{
    writeFileOfSize(release + "/download.exe", 10);
    writeFileOfSize(release + "/data/help.txt", 3);
    QtXML writer(nullptr);
    writer.setReleaseFolder(release);
    QVERIFY(writer.writeFile(manifest));

    QTreeWidget tree;
    QtXML reader(&tree);
    QVERIFY(reader.readFile(manifest));
    QStringList rows;
    // The iterator visits a parent before its children, so the entry comes first. Its second
    // column is empty, hence "[2.2.9]|", while the file rows carry their size as text.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        rows << (*it)->text(0) + QLatin1Char('|') + (*it)->text(1);
    QCOMPARE(rows, QStringList({"[2.2.9]|", "data/help.txt|3", "download.exe|10"}));
}

void ManifestWriteTest::unwritableTarget_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("folder missing") << QStringLiteral("%1/no/such/folder/QNAPP.xml");
    // The release folder itself is the target, and a folder cannot be opened as a file for
    // writing.
    QTest::newRow("target is a folder") << QStringLiteral("%1");
#ifdef Q_OS_LINUX
    // This device opens without trouble and fails only when data is written to it, so the writer
    // has to notice errors later than the open.
    QTest::newRow("device full when written") << QStringLiteral("/dev/full");
#endif
}

void ManifestWriteTest::unwritableTarget()
{
    QFETCH(QString, target);
    writeFileOfSize(release + "/a.txt", 1);
    QtXML xml(nullptr);
    xml.setReleaseFolder(release);
    DebugLog log;
    // Uses replace and not arg because "/dev/full" holds no "%1", and arg warns when there is no
    // place for its argument.
    QVERIFY(!xml.writeFile(QString(target).replace(QStringLiteral("%1"), release)));
    const QStringList failures = log.lines().filter(QStringLiteral("\"错误：无法写入文件：\" \""));
    QCOMPARE(failures.size(), 1);
    // Compares with the same message around an empty second string. A longer line means that
    // something was given after the fixed text.
    QVERIFY2(failures.first().size() > QStringLiteral("\"错误：无法写入文件：\" \"\"").size(), qPrintable(failures.first()));
}

// Provides the application object that the QTreeWidget in writtenManifestReadsBack needs.
QTEST_MAIN(ManifestWriteTest)
#include "manifestwrite_test.moc"
