// Listing a release folder for its manifest: what is listed, what is
// skipped (links in every direction, cycles, hidden folders), and the size
// and SHA-256 of each file.

#include "releasefolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using Setup = std::function<void(const QString &release, const QString &outside)>;
// Lets QTest carry a std::function in a data column, so that each row can bring its own
// preparation.
Q_DECLARE_METATYPE(Setup)

class ReleaseFolderTest : public QObject
{
    Q_OBJECT

private slots:
    void listing_data();
    void listing();
    void sizesAndHashes();
};

namespace {

// QVERIFY expands to a plain return, so this helper must return void. A failure marks the test as
// failed but leaves only the helper; the caller goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// On Unix this makes a symbolic link and does not need the target to exist, which the self-link
// and the dangling link rely on.
void link(const QString &target, const QString &linkPath)
{
    QVERIFY(QFile::link(target, linkPath));
}

} // namespace

void ReleaseFolderTest::listing_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("skipped");

    const QStringList base = {QStringLiteral("a.txt"), QStringLiteral("sub/b.txt")};
    QTest::newRow("plain files and folders") << Setup([](const QString &, const QString &) {}) << base << QStringList();
    // ".git/config" appears in neither list: a hidden folder is passed over without being
    // reported. "." sorts before letters, hence ".hidden" before "a.txt".
    QTest::newRow("hidden file listed, nothing below a hidden folder") << Setup([](const QString &release, const QString &) {
        writeFile(release + "/.hidden", "h");
        writeFile(release + "/sub/.also-hidden", "h");
        writeFile(release + "/.git/config", "c");
    }) << QStringList {".hidden", "a.txt", "sub/.also-hidden", "sub/b.txt"}
                                                                       << QStringList();
#ifndef Q_OS_WIN
    // Windows makes shortcut files (ordinary files) for these instead.
    QTest::newRow("link to a file inside") << Setup([](const QString &release, const QString &) {
        link(release + "/a.txt", release + "/link.txt");
    }) << base << QStringList {"link.txt"};
    // The link itself is reported, as "again"; its contents, such as "again/b.txt", must appear
    // nowhere.
    QTest::newRow("link to a folder inside") << Setup([](const QString &release, const QString &) {
        link(release + "/sub", release + "/again");
    }) << base << QStringList {"again"};
    QTest::newRow("links out of the release") << Setup([](const QString &release, const QString &outside) {
        link(outside, release + "/outside");
        link(outside + "/secret.txt", release + "/sub/secret.txt");
    }) << base << QStringList {"outside", "sub/secret.txt"};
    // Followed, "sub/loop" would lead back to the top and on to "sub/loop/sub/loop" without end.
    // The other two are a relative link to the parent and a link that names itself.
    QTest::newRow("link cycles") << Setup([](const QString &release, const QString &) {
        link(release, release + "/sub/loop");
        link("..", release + "/sub/up");
        link(release + "/self", release + "/self");
    }) << base << QStringList {"self", "sub/loop", "sub/up"};
    QTest::newRow("dangling link") << Setup([](const QString &release, const QString &) { link(release + "/gone", release + "/dangling"); })
                                   << base << QStringList {"dangling"};
#endif
    // The file is left out because listing() passes its path as an exclusion, and it does not
    // count as skipped either.
    QTest::newRow("the manifest being written is left out")
        << Setup([](const QString &release, const QString &) { writeFile(release + "/QNAPP.xml", "<fileList/>"); }) << base
        << QStringList();
}

void ReleaseFolderTest::listing()
{
    QFETCH(Setup, setup);
    QFETCH(QStringList, names);
    QFETCH(QStringList, skipped);

    QTemporaryDir scratch;
    // Release and outside are siblings in one temporary folder, so links between them really leave
    // the release, yet both are removed together.
    const QString release = scratch.filePath("release");
    const QString outside = scratch.filePath("outside");
    writeFile(release + "/a.txt", "a");
    writeFile(release + "/sub/b.txt", "b");
    writeFile(outside + "/secret.txt", "s");
    // Runs after the base files exist, so a row only adds to them.
    setup(release, outside);

    const ReleaseListing listing = listReleaseFolder(release, {release + "/QNAPP.xml"});
    QStringList listed;
    for (const ReleaseFile &file : listing.files)
        listed << file.name;
    // Compared without sorting, so the listing itself must deliver its files in name order. The
    // skipped names are sorted first, which leaves their order open.
    QCOMPARE(listed, names);
    QStringList reported = listing.skipped;
    reported.sort();
    QCOMPARE(reported, skipped);
    // Holds for every row: skipped links, even cycles and dangling ones, do not make a listing
    // incomplete.
    QVERIFY(listing.complete);
}

void ReleaseFolderTest::sizesAndHashes()
{
    QTemporaryDir scratch;
    writeFile(scratch.filePath("abc"), "abc");
    writeFile(scratch.filePath("empty"), "");
    // Larger than one read, so that the pieces are put together right.
    QByteArray large(3 * 1024 * 1024 + 7, '\0');
    // The pattern shifts by one every 4096 bytes: byte 0 is 0, while byte 4096 is 126976 + 1,
    // which is 1 as a char. Swapping or repeating neighbouring blocks therefore changes the hash.
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i * 31 + i / 4096);
    writeFile(scratch.filePath("large"), large);

    const ReleaseListing listing = listReleaseFolder(scratch.path());
    QCOMPARE(listing.files.size(), 3);
    // The indexes rely on name order: abc, empty, large. The fixed digests also pin the format,
    // lower-case hexadecimal.
    QCOMPARE(listing.files.at(0).sha256, QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    QCOMPARE(listing.files.at(0).size, 3);
    // An empty file is listed too, with the digest of no bytes.
    QCOMPARE(listing.files.at(1).sha256, QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    QCOMPARE(listing.files.at(1).size, 0);
    // The expected value comes from hashing the whole buffer in one call.
    QCOMPARE(listing.files.at(2).sha256, QString::fromLatin1(QCryptographicHash::hash(large, QCryptographicHash::Sha256).toHex()));
    QCOMPARE(listing.files.at(2).size, large.size());
}

QTEST_GUILESS_MAIN(ReleaseFolderTest)
#include "releasefolder_test.moc"
