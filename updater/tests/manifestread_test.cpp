// Reading manifests into the tree: a table of documents with the rows and
// error boxes each one gives.

#include "manifestreader.h"
#include "messageboxes.h"
#include "qtxml.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// The truncated cases cut this text by position, so a change of layout here moves their cuts and
// may change the rows they expect.
const QByteArray WorkedExample = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<fileList>\n"
                                 "    <entry dir=\"[2.2.9]\">\n"
                                 "        <file>\n"
                                 "            <name>download.exe</name>\n"
                                 "            <size>65536</size>\n"
                                 "        </file>\n"
                                 "        <file>\n"
                                 "            <name>repair.exe</name>\n"
                                 "            <size>2048</size>\n"
                                 "        </file>\n"
                                 "    </entry>\n"
                                 "</fileList>\n";

// An entry has no size, so its row ends in a bare bar.
const QStringList WorkedExampleRows = {"[2.2.9]|", "  download.exe|65536", "  repair.exe|2048"};

// Each row in pre-order as "<two spaces per level>column 0|column 1";
// column 2 is never filled and is checked for that.
QStringList treeRows(QTreeWidget &tree)
{
    QStringList rows;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        int depth = 0;
        // Counts the ancestors: an entry at the top has none, a file inside it has one and is
        // indented by two spaces.
        for (QTreeWidgetItem *up = (*it)->parent(); up; up = up->parent())
            ++depth;
        // Reported as an extra row, so the comparison in the caller fails and shows this text
        // among the real rows.
        if (!(*it)->text(2).isEmpty())
            rows << QStringLiteral("column 2 filled");
        rows << QString(depth * 2, QLatin1Char(' ')) + (*it)->text(0) + QLatin1Char('|') + (*it)->text(1);
    }
    return rows;
}

// Every box shown must be the critical error box with one button and no parent.
QStringList boxTexts(const MessageBoxWatcher &watcher)
{
    QStringList texts;
    for (const ShownBox &box : watcher.boxes()) {
        // The complaint is added beside the text rather than in place of it, so a failed
        // comparison shows which box was wrong.
        if (box.title != QStringLiteral("错误") || box.icon != QMessageBox::Critical || box.buttonCount != 1 || box.hasParent)
            texts << QStringLiteral("box of the wrong kind");
        texts << box.text;
    }
    return texts;
}

} // namespace

// Most slots go through QtXML, which fills a tree widget and raises a box on refusal;
// patchChildren uses ManifestReader directly, because patches have no row in the tree. Each slot
// with a _data partner runs once per row of that table, with a fresh tree and watcher.
class ManifestReadTest : public QObject
{
    Q_OBJECT

private slots:
    void readData_data();
    void readData();
    void readFile_data();
    void readFile();
    void wrongDocumentElementRaisesItsOwnText();
    void adversarialManifests_data();
    void adversarialManifests();
    void patchChildren();
};

// The expected list holds the tree's rows first and the box texts after them. An accepted document
// therefore must raise no box, and a refused one ends with its error text, behind the rows read
// before the error.
void ManifestReadTest::readData_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("rows");

    // The box says the same whatever went wrong; the precise reason is left to errorString.
    const QString parseFailed = QStringLiteral("未能解析更新配置");
    QTest::newRow("worked example") << WorkedExample << true << WorkedExampleRows;
    QTest::newRow("dir wins over info") << QByteArray("<fileList><entry info=\"label\" dir=\"[1.0]\"/></fileList>") << true
                                        << QStringList {"[1.0]|"};
    // An empty dir counts as a missing one, so info becomes the label.
    QTest::newRow("info when dir is empty") << QByteArray("<fileList><entry dir=\"\" info=\"label\"/></fileList>") << true
                                            << QStringList {"label|"};
    QTest::newRow("info on a file without name")
        << QByteArray("<fileList><entry dir=\"[1]\"><file info=\"note\"><size>7</size></file></entry></fileList>") << true
        << QStringList {"[1]|", "  note|7"};
    QTest::newRow("name overrides the label") << QByteArray(
        "<fileList><entry dir=\"[1]\"><file info=\"note\"><name>a.txt</name></file></entry></fileList>")
                                              << true << QStringList {"[1]|", "  a.txt|"};
    QTest::newRow("missing size") << QByteArray("<fileList><entry dir=\"[1]\"><file><name>a.txt</name></file></entry></fileList>") << true
                                  << QStringList {"[1]|", "  a.txt|"};
    // A file without a name still gets its row: two spaces of indent, an empty label, then the
    // size.
    QTest::newRow("missing name") << QByteArray("<fileList><entry dir=\"[1]\"><file><size>12</size></file></entry></fileList>") << true
                                  << QStringList {"[1]|", "  |12"};
    // The tree keeps the size as text. Spaces and comma would be lost if it were converted to a
    // number on the way.
    QTest::newRow("size kept as written") << QByteArray(
        "<fileList><entry dir=\"[1]\"><file><name>a</name><size> 1,024 </size></file></entry></fileList>")
                                          << true << QStringList {"[1]|", "  a| 1,024 "};
    // Skipping must take the whole subtree and then resume at the right level: the names inside
    // extra and note must not leak out, yet a.txt and 3, which follow them, must still be found.
    QTest::newRow("unknown elements skipped at every level") << QByteArray(
        "<fileList><meta><entry dir=\"[hidden]\"/></meta>"
        "<entry dir=\"[1]\" colour=\"red\"><extra><file><name>no</name></file></extra>"
        "<file><note><name>no</name></note><name>a.txt</name><comment/><size>3</size></file>"
        "</entry></fileList>") << true << QStringList {"[1]|", "  a.txt|3"};
    // XML names are case-sensitive, so SIZE is skipped like an unknown element and the size column
    // stays empty.
    QTest::newRow("case-different names are unknown") << QByteArray(
        "<fileList><Entry dir=\"[0]\"/><entry dir=\"[1]\">"
        "<File><name>no</name></File><file><Name>no</Name><name>a</name><SIZE>9</SIZE></file>"
        "</entry></fileList>") << true << QStringList {"[1]|", "  a|"};
    // A file directly under the document element gives no row, but it is no error either: the
    // entry after it is still read.
    QTest::newRow("stray file under fileList") << QByteArray(
        "<fileList><file><name>stray</name><size>1</size></file><entry dir=\"[1]\"/></fileList>")
                                               << true << QStringList {"[1]|"};
    // A row hangs under the element that encloses it. File c lies in file b, which lies in the
    // entry, so its depth is 2 and its indent four spaces.
    QTest::newRow("entry and file nest in each other")
        << QByteArray("<fileList><entry dir=\"[1]\"><entry dir=\"inner\"><file><name>a</name></file></entry>"
                      "<file><name>b</name><file><name>c</name></file></file></entry></fileList>")
        << true << QStringList {"[1]|", "  inner|", "    a|", "  b|", "    c|"};
    QTest::newRow("comments and instructions ignored")
        << QByteArray("<?xml version=\"1.0\"?><!-- release --><fileList><?pi x?><entry dir=\"[1]\"><!-- c -->"
                      "<file><name>a</name></file></entry></fileList>")
        << true << QStringList {"[1]|", "  a|"};
    // Three spaces stand before the a: two are the indent of depth 1, the third belongs to the
    // name.
    QTest::newRow("white space in names kept") << QByteArray(
        "<fileList><entry dir=\"[1]\"><file><name> a b.txt </name></file></entry></fileList>")
                                               << true << QStringList {"[1]|", "   a b.txt |"};
    QTest::newRow("escaped characters") << QByteArray(
        "<fileList><entry dir=\"[1]\"><file><name>a&amp;b&lt;c.txt</name></file></entry></fileList>")
                                        << true << QStringList {"[1]|", "  a&b<c.txt|"};
    // The text before the child element stays as the label. Reading stops there, so neither the
    // size 1 nor the file called later appears.
    QTest::newRow("child element inside name") << QByteArray("<fileList><entry dir=\"[1]\"><file><name>a<b/>c</name><size>1</size></file>"
                                                             "<file><name>later</name></file></entry></fileList>")
                                               << false << QStringList {"[1]|", "  a|", parseFailed};
    QTest::newRow("child element inside size") << QByteArray(
        "<fileList><entry dir=\"[1]\"><file><name>a</name><size>1<i/></size></file></entry></fileList>")
                                               << false << QStringList {"[1]|", "  a|1", parseFailed};
    QTest::newRow("wrong document element") << QByteArray("<manifest><entry dir=\"[1]\"/></manifest>") << false
                                            << QStringList {parseFailed};
    QTest::newRow("empty data") << QByteArray() << false << QStringList {parseFailed};
    // The kind of reply an FTP server sends in place of a file's content.
    QTest::newRow("not XML") << QByteArray("530 Login incorrect.") << false << QStringList {parseFailed};
    // The cut falls right after the opening name tag of the second file, so that file already has
    // a row, with label and size still empty.
    QTest::newRow("truncated; rows read so far stay") << WorkedExample.left(WorkedExample.indexOf("repair.exe")) << false
                                                      << QStringList {"[2.2.9]|", "  download.exe|65536", "  |", parseFailed};
    QTest::newRow("mismatched end tag") << QByteArray("<fileList><entry dir=\"[1]\"></file></fileList>") << false
                                        << QStringList {"[1]|", parseFailed};
}

void ManifestReadTest::readData()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, accepted);
    QFETCH(QStringList, rows);

    QTreeWidget tree;
    tree.setColumnCount(3);
    // Created before the read, because a refusal raises its box while readData is still running.
    MessageBoxWatcher watcher;
    QtXML xml(&tree);
    QCOMPARE(xml.readData(document), accepted);
    QCOMPARE(treeRows(tree) + boxTexts(watcher), rows);
}

void ManifestReadTest::readFile_data()
{
    QTest::addColumn<QByteArray>("document"); // empty: no file at all
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("rows"); // "%1" stands for the file name

    QTest::newRow("worked example") << WorkedExample << true << WorkedExampleRows;
    // A file that cannot be opened has its own text, different from the one for a file that opens
    // but does not parse.
    QTest::newRow("missing file") << QByteArray() << false << QStringList {"不能读取文件%1"};
    QTest::newRow("wrong document element") << QByteArray("<books><entry dir=\"[1]\"/></books>") << false << QStringList {"未能解析文件%1"};
    // 80 bytes end inside the indent before the first file element: the first three lines take 39,
    // 11 and 26 bytes, and four spaces follow. The entry therefore has its row and no file does.
    QTest::newRow("truncated") << WorkedExample.left(80) << false << QStringList {"[2.2.9]|", "未能解析文件%1"};
    QTest::newRow("child element inside name") << QByteArray(
        "<fileList><entry dir=\"[1]\"><file><name>a<b/></name></file></entry></fileList>")
                                               << false << QStringList {"[1]|", "  a|", "未能解析文件%1"};
}

void ManifestReadTest::readFile()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, accepted);
    QFETCH(QStringList, rows);

    QTemporaryDir folder;
    // The name as the caller passes it appears in the box, relative or not.
    const QString fileName = folder.path() + QStringLiteral("/../") + QDir(folder.path()).dirName() + "/QNAPP.xml";
    if (!document.isEmpty()) {
        // Local to this block, so its destructor closes the file and flushes the data before
        // readFile opens it by name.
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(document);
    }
    QStringList expected;
    // Replaces on a copy, as the row is const. Unlike arg(), replace leaves rows without the
    // marker alone and gives no warning for them.
    for (const QString &row : rows)
        expected << QString(row).replace(QStringLiteral("%1"), fileName);

    QTreeWidget tree;
    MessageBoxWatcher watcher;
    QtXML xml(&tree);
    QCOMPARE(xml.readFile(fileName), accepted);
    QCOMPARE(treeRows(tree) + boxTexts(watcher), expected);
}

// For a wrong document element the box carries only the general text, while errorString names the
// cause. That cause is worded differently for data in memory and for a file, so both ways in are
// tried.
void ManifestReadTest::wrongDocumentElementRaisesItsOwnText()
{
    QTreeWidget tree;
    MessageBoxWatcher watcher;
    QtXML fromData(&tree);
    fromData.readData("<manifest/>");
    QCOMPARE(fromData.errorString(), QStringLiteral("更新配置不是一个有效的数据"));

    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("books.xml"));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<books/>");
    // The file object lives until the end of the test, so it must be closed here for its content
    // to be on disk when readFile opens it.
    file.close();
    QtXML fromFile(&tree);
    fromFile.readFile(fileName);
    QCOMPARE(fromFile.errorString(), QStringLiteral("不是一个有效的书文件"));
    // Both readers share the watcher, and each refusal raises exactly one box.
    QCOMPARE(watcher.boxes().size(), 2);
}

namespace {

QByteArray repeated(const QByteArray &piece, int times)
{
    QByteArray bytes;
    // Reserves the full size at once, so that 100 000 appends do not keep reallocating.
    bytes.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        bytes += piece;
    return bytes;
}

QByteArray manyAttributes(int count)
{
    QByteArray attributes;
    // The number keeps the names distinct (a0, a1, a2), since a repeated attribute would make the
    // tag ill-formed and hide what is being tested.
    for (int i = 0; i < count; ++i)
        attributes += "a" + QByteArray::number(i) + "=\"1\" ";
    return attributes;
}

// The entry gives a row of its own, so the row counts below are one higher than what the content
// alone gives.
QByteArray inEntry(const QByteArray &content)
{
    return "<fileList><entry dir=\"[1]\">" + content + "</entry></fileList>";
}

} // namespace

// Hostile documents: each is read without a crash or a hang, gives the
// verdict and number of rows shown, and a refusal says why.
void ManifestReadTest::adversarialManifests_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QString>("reason"); // part of the reader's error text

    const int deep = 100000;
    // Skipped elements are not held to the nesting limit of entries and files. They give no rows,
    // which leaves only the entry.
    QTest::newRow("unknown elements nested 100 000 deep")
        << inEntry(repeated("<x>", deep) + repeated("</x>", deep)) << true << 1 << QString();
    // Exactly at the limit: 64 levels are accepted, and each entry gives a row.
    QTest::newRow("entries nested 64 deep") << "<fileList>" + repeated("<entry>", 64) + repeated("</entry>", 64) + "</fileList>" << true
                                            << 64 << QString();
    // Refused at the 65th level. The 64 rows above it stay, and the reason names the limit.
    QTest::newRow("entries nested 100 000 deep")
        << "<fileList>" + repeated("<entry>", deep) + repeated("</entry>", deep) + "</fileList>" << false << 64 << QStringLiteral("64");
    // The surrounding entry is level 1, so the 64th file would be level 65. One entry and 63 files
    // remain, which makes 64 rows.
    QTest::newRow("files nested 65 deep") << inEntry(repeated("<file>", 64) + repeated("</file>", 64)) << false << 64
                                          << QStringLiteral("64");
    // Breadth is not limited as depth is: 100 000 files and their entry give 100 001 rows.
    QTest::newRow("100 000 files") << inEntry(repeated("<file><name>a.txt</name><size>1</size><sha256>00</sha256></file>", deep)) << true
                                   << deep + 1 << QString();
    QTest::newRow("a name of 8 MiB") << inEntry("<file><name>" + QByteArray(8 << 20, 'n') + "</name></file>") << true << 2 << QString();
    QTest::newRow("200 attributes") << inEntry("<file " + manyAttributes(200) + "/>") << true << 2 << QString();
    // The XML reader checks attributes for duplicates pairwise: 100 000 of
    // them would take minutes, so such a tag is refused before parsing.
    QTest::newRow("100 000 attributes") << inEntry("<file " + manyAttributes(100000) + "/>") << false << 0 << QStringLiteral("1000");
    // The bytes ff and fe never occur in UTF-8, and c3 lacks its continuation byte. Not even the
    // entry that stands before them gets a row.
    QTest::newRow("invalid UTF-8 in a name") << inEntry("<file><name>a\xff\xfe\xc3(</name></file>") << false << 0 << QString();
    // Entity a is 10 characters long and each further one repeats its predecessor ten times, so i
    // would grow to 1 000 000 000 characters. The refusal comes inside the name, when the entry
    // and the file already have their rows.
    QTest::newRow("entity expansion bomb")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE fileList [<!ENTITY a \"aaaaaaaaaa\">"
                      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                      "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                      "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
                      "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\"><!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">]>")
            + inEntry("<file><name>&i;</name></file>")
        << false << 2 << QString();
    // The reference is accepted but must stay unresolved. An os-release file contains NAME=, and
    // the test looks for that text in the labels to prove that the file was not read in.
    QTest::newRow("external entity not read")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE fileList [<!ENTITY x SYSTEM \"file:///etc/os-release\">]>")
            + inEntry("<file><name>&x;</name></file>")
        << true << 2 << QString();
}

void ManifestReadTest::adversarialManifests()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, accepted);
    QFETCH(int, rowCount);
    QFETCH(QString, reason);

    QTreeWidget tree;
    MessageBoxWatcher watcher;
    {
        // The reader is gone before the rows are counted, so they must belong to the tree and not
        // to it.
        QtXML xml(&tree);
        QCOMPARE(xml.readData(document), accepted);
        // An empty reason is contained in any string, so cases without one pass here.
        QVERIFY(xml.errorString().contains(reason));
    }
    int rows = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        ++rows;
        QVERIFY(!(*it)->text(0).contains(QStringLiteral("NAME=")));
    }
    QCOMPARE(rows, rowCount);
    QCOMPARE(watcher.boxes().size(), accepted ? 0 : 1);
}

namespace {

// Each row as "depth|label|size|sha256|patches".
QStringList describeRows(const QList<ManifestItem> &rows)
{
    // The patch count is part of the text, so two lists that differ only in their patches do not
    // compare equal.
    QStringList described;
    for (const ManifestItem &row : rows)
        described << QStringLiteral("%1|%2|%3|%4|%5").arg(row.depth).arg(row.label, row.sizeText, row.sha256).arg(row.patches.size());
    return described;
}

} // namespace

// A file's patch children are read with their four fields (an unknown child
// of a patch skipped with everything inside it); a reader that does not take
// patches skips them whole, as readers before them do, and gives the very
// rows of the same manifest without them.
void ManifestReadTest::patchChildren()
{
    // Left without its end tag, so that the patches can be put in before the file is closed.
    const QByteArray plainFile = "<file><name>data.bin</name><size>300</size><sha256>AA</sha256>";
    // The name inside note must not replace the patch's own, and the file inside it must give no
    // row. The first from value has spaces and capitals, and the second size is not a number, for
    // the checks below.
    const QByteArray patches = "<patch><from> BB </from><name>data.bin.from-bb.zpatch</name><size>12</size><sha256>CC</sha256>"
                               "<note><name>not the file's</name><file><name>no row</name></file></note></patch>"
                               "<patch><from>dd</from><name>second</name><size>x</size><sha256>ee</sha256></patch>";
    const QByteArray other = "<file><name>b</name><size>1</size></file>";
    const QByteArray withPatches = inEntry(plainFile + patches + "</file>" + other);
    const QByteArray withoutPatches = inEntry(plainFile + "</file>" + other);

    ManifestReader reader;
    // The second argument is the error text for a wrong document element; it plays no part here,
    // as the root is the right one.
    QVERIFY(reader.read(withPatches, QStringLiteral("wrong root")));
    const Manifest manifest = Manifest::fromRows(reader.rows());
    QCOMPARE(manifest.files.size(), 2);
    QCOMPARE(manifest.files.at(0).name, QStringLiteral("data.bin"));
    // Checksums reach the manifest in lower case, here from AA, so they can be compared as plain
    // text.
    QCOMPARE(manifest.files.at(0).sha256, QStringLiteral("aa"));
    // Patches stay with the file that encloses them and do not carry over to the next one.
    QCOMPARE(manifest.files.at(1).patches.size(), 0);
    const QList<ManifestPatch> read = manifest.files.at(0).patches;
    QCOMPARE(read.size(), 2);
    // Written as BB with a space on either side: trimmed as well as lowered.
    QCOMPARE(read.at(0).sourceSha256, QStringLiteral("bb"));
    QCOMPARE(read.at(0).name, QStringLiteral("data.bin.from-bb.zpatch"));
    QCOMPARE(read.at(0).size, 12);
    QCOMPARE(read.at(0).sha256, QStringLiteral("cc"));
    QCOMPARE(read.at(1).name, QStringLiteral("second"));
    // The size x is not a number and becomes 0; the patch itself is kept.
    QCOMPARE(read.at(1).size, 0);

    ManifestReader skipping(ManifestReader::Patches::Skipped);
    // Reads with the same setting as skipping, so the two results can differ only through the
    // patch elements in the input.
    ManifestReader plain(ManifestReader::Patches::Skipped);
    QVERIFY(skipping.read(withPatches, QStringLiteral("wrong root")));
    QVERIFY(plain.read(withoutPatches, QStringLiteral("wrong root")));
    QCOMPARE(describeRows(skipping.rows()), describeRows(plain.rows()));
    // One entry and two files. Without this count, two empty lists would also pass the comparison
    // above.
    QCOMPARE(describeRows(skipping.rows()).size(), 3);
}

// The tree widget and the message boxes need a QApplication, which this macro creates when the
// test is built with Qt Widgets.
QTEST_MAIN(ManifestReadTest)
#include "manifestread_test.moc"
