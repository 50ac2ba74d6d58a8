// Updates by binary patch end to end, in-process, over FTP and over HTTPS:
// manifest-tool makes the patches from the previous release, the test signs
// the manifest in minisign's format (and with it the patches' hashes), and an
// application folder holding that release fetches only a patch (the bytes
// the server's log counts) and ends byte for byte at the new release; a
// local copy that no patch starts from, a patch spoiled on the server, or
// one whose result does not verify, gets the whole file instead and the run
// completes.

#include "binarypatch.h"
#include "filehash.h"
#include "ftpserverfixture.h"
#include "manifestreader.h"
#include "testsigner.h"
#include "updaterun.h"
#include "webserverfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const qint64 KiB = 1024;
const qint64 MiB = 1024 * KiB;
// The large-file case scaled down to keep the run short: a data file with
// 8 regions changed and a block inserted in the middle.
const qint64 DataSize = 4 * MiB;
const int ChangedRegions = 8;
const qint64 ChangedRegionSize = 2 * KiB;
const qint64 InsertedSize = 32 * KiB;
const QString ReleaseLocation = QStringLiteral("~repair/");

QByteArray randomBytes(qint64 size, quint32 seed)
{
    QByteArray bytes(int(size), Qt::Uninitialized);
    QRandomGenerator generator(seed);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / int(sizeof(quint32)));
    return bytes;
}

// The earlier data file with regions overwritten and a block inserted.
QByteArray changedData(const QByteArray &earlier)
{
    QByteArray changed = earlier;
    for (int region = 0; region < ChangedRegions; ++region)
        changed.replace(
            int(region * changed.size() / ChangedRegions), int(ChangedRegionSize), randomBytes(ChangedRegionSize, 100 + region));
    changed.insert(changed.size() / 2, randomBytes(InsertedSize, 200));
    return changed;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class PatchUpdateTest : public QObject
{
    Q_OBJECT

private:
    QString releasePath(const QString &name = QString()) const { return root.filePath(QStringLiteral("server/") + ReleaseLocation + name); }
    QString previousPath(const QString &name) const { return root.filePath(QStringLiteral("previous/") + name); }
    QString startServer(const QString &scheme, const QString &app);
    qint64 bytesSent(const QString &scheme) const { return scheme == QLatin1String("ftp") ? ftp.bytesSent() : web.bytesSent(); }

    QTemporaryDir root;
    const TestSigner key;
    FtpServerFixture ftp;
    WebServerFixture web;
    QStringList releaseFiles;

private slots:
    void initTestCase();
    void updates_data();
    void updates();
};

// The previous release and the new one with its patches, as the publisher
// makes them; then, on the server, the patch of records.bin is spoiled and
// that of table.bin replaced by one from other bytes, listed with its own
// hash, so that it verifies but its result does not.
void PatchUpdateTest::initTestCase()
{
    const QByteArray data = randomBytes(DataSize, 1);
    const QByteArray records = randomBytes(DataSize / 4, 2);
    const QByteArray table = randomBytes(DataSize / 4, 4);
    QVERIFY(writeFile(previousPath(QStringLiteral("data/data.bin")), data));
    QVERIFY(writeFile(releasePath(QStringLiteral("data/data.bin")), changedData(data)));
    QVERIFY(writeFile(previousPath(QStringLiteral("records.bin")), records));
    QVERIFY(writeFile(releasePath(QStringLiteral("records.bin")), changedData(records)));
    QVERIFY(writeFile(previousPath(QStringLiteral("table.bin")), table));
    QVERIFY(writeFile(releasePath(QStringLiteral("table.bin")), changedData(table)));
    QVERIFY(QFile::copy(QStringLiteral(PATCH_FIXTURES_DIR "/program-before.exe"), previousPath(QStringLiteral("program.exe"))));
    QVERIFY(QFile::copy(QStringLiteral(PATCH_FIXTURES_DIR "/program-after.exe"), releasePath(QStringLiteral("program.exe"))));
    QVERIFY(writeFile(releasePath(QStringLiteral("unchanged.txt")), "the same in both releases"));
    QVERIFY(writeFile(previousPath(QStringLiteral("unchanged.txt")), "the same in both releases"));
    releaseFiles = QStringList {"data/data.bin", "program.exe", "records.bin", "table.bin", "unchanged.txt"};

    // The publisher's own step.
    QProcess tool;
    tool.start(QStringLiteral(MANIFEST_TOOL),
        {QStringLiteral("--previous"), root.filePath(QStringLiteral("previous")), releasePath(), releasePath(QStringLiteral("QNAPP.xml"))});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);

    // One patch per changed file, each at most half of its file; the
    // unchanged file has none.
    ManifestReader reader;
    QByteArray manifestText = readFile(releasePath(QStringLiteral("QNAPP.xml")));
    QVERIFY(reader.read(manifestText, QStringLiteral("wrong root")));
    const Manifest manifest = Manifest::fromRows(reader.rows());
    QCOMPARE(manifest.files.size(), releaseFiles.size());
    for (const ManifestFile &file : manifest.files) {
        QCOMPARE(file.patches.size(), file.name == QLatin1String("unchanged.txt") ? 0 : 1);
        for (const ManifestPatch &patch : file.patches) {
            QCOMPARE(patch.sourceSha256, fileSha256(previousPath(file.name)));
            QCOMPARE(fileSha256(releasePath(patch.name)), patch.sha256);
            QVERIFY2(patch.size * 2 <= file.size, qPrintable(file.name));
            qInfo("%s: %lld bytes, patch %lld bytes", qPrintable(file.name), file.size, patch.size);
        }
        if (file.name == QLatin1String("records.bin")) {
            QFile spoiled(releasePath(file.patches.first().name));
            QVERIFY(spoiled.open(QIODevice::ReadWrite) && spoiled.seek(spoiled.size() / 2) && spoiled.write("spoiled") == 7);
        } else if (file.name == QLatin1String("table.bin")) {
            // Made from the earlier copy with one byte appended: every reference
            // into it lands one byte off when applied to the earlier copy itself.
            const ManifestPatch &listed = file.patches.first();
            const QString patchPath = releasePath(listed.name);
            QVERIFY(writeFile(root.filePath(QStringLiteral("other/table.bin")), table + 'x'));
            QVERIFY(
                makeBinaryPatch(root.filePath(QStringLiteral("other/table.bin")), releasePath(file.name), patchPath, file.size, nullptr));
            qint64 size = 0;
            const QString sha256 = fileSha256(patchPath, &size);
            // The patch's size element comes just before its hash.
            const int hashAt = manifestText.indexOf(listed.sha256.toLatin1());
            const int sizeAt = manifestText.lastIndexOf("<size>", hashAt);
            manifestText.replace(sizeAt, manifestText.indexOf("</size>", sizeAt) - sizeAt, "<size>" + QByteArray::number(size));
            manifestText.replace(listed.sha256.toLatin1(), sha256.toLatin1());
        }
    }
    QVERIFY(writeFile(releasePath(QStringLiteral("QNAPP.xml")), manifestText));

    QVERIFY(writeFile(releasePath(QStringLiteral("QNAPP.xml.minisig")), key.signatureFile(manifestText)));
}

void PatchUpdateTest::updates_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("localFromPreviousRelease"); // else bytes no patch starts from
    QTest::addColumn<int>("maxPercentFetched"); // of the file's size; 0: the whole file is fetched
    for (const QString scheme : {"ftp", "https"}) {
        const QByteArray prefix = scheme.toLatin1() + ": ";
        QTest::newRow(prefix + "data file from the previous release") << scheme << "data/data.bin" << true << 2;
        QTest::newRow(prefix + "program from the previous release") << scheme << "program.exe" << true << 10;
        QTest::newRow(prefix + "local copy no patch starts from") << scheme << "data/data.bin" << false << 0;
        QTest::newRow(prefix + "patch spoiled on the server") << scheme << "records.bin" << true << 0;
        QTest::newRow(prefix + "patch whose result does not verify") << scheme << "table.bin" << true << 0;
    }
}

// The application folder holds the new release but for one file, which is
// the previous release's copy or unrelated bytes; only that file is updated,
// and the progress is told the sizes of the transfers really made.
void PatchUpdateTest::updates()
{
    QFETCH(QString, scheme);
    QFETCH(QString, file);
    QFETCH(bool, localFromPreviousRelease);
    QFETCH(int, maxPercentFetched);

    QTemporaryDir app;
    for (const QString &name : releaseFiles) {
        const QString target = app.filePath(name);
        QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        QVERIFY(QFile::copy(name == file && localFromPreviousRelease ? previousPath(name) : releasePath(name), target));
    }
    QVERIFY(QDir(app.path()).mkpath(QStringLiteral("config")));
    QVERIFY(writeFile(app.filePath(UpdateRun::UpdateKeyFile), key.publicKeyFile()));
    if (!localFromPreviousRelease) {
        QVERIFY(QFile::remove(app.filePath(file)));
        QVERIFY(writeFile(app.filePath(file), randomBytes(DataSize, 3)));
    }

    const QString base = startServer(scheme, app.path());
    QVERIFY(!base.isEmpty());
    UpdateRun run;
    run.setUpdateLocation(base + ReleaseLocation);
    run.setApplicationFolder(app.path());
    qint64 announced = 0; // what the progress counts: each transfer begun, by its size
    connect(&run, &UpdateRun::fileStarted, [&announced](int, int, const QString &, qint64 size) { announced += size; });
    QCOMPARE(run.run(), UpdateRun::Outcome::Installed);

    const qint64 size = QFileInfo(releasePath(file)).size();
    const qint64 fetched = bytesSent(scheme) - QFileInfo(releasePath(QStringLiteral("QNAPP.xml"))).size()
        - QFileInfo(releasePath(QStringLiteral("QNAPP.xml.minisig"))).size();
    qInfo("%s: %lld of %lld bytes fetched", qPrintable(file), fetched, size);
    QCOMPARE(announced, fetched);
    if (maxPercentFetched > 0)
        QVERIFY2(fetched * 100 <= size * maxPercentFetched, qPrintable(QString::number(fetched)));
    else
        QVERIFY2(fetched >= size, qPrintable(QString::number(fetched)));
    for (const QString &name : releaseFiles)
        QVERIFY2(readFile(app.filePath(name)) == readFile(releasePath(name)), qPrintable(name));
    QCOMPARE(QDir(app.filePath(QStringLiteral("cache/update_temp"))).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The server's base address; over HTTPS the application folder trusts its CA.
QString PatchUpdateTest::startServer(const QString &scheme, const QString &app)
{
    if (scheme == QLatin1String("ftp"))
        return ftp.start(root.filePath(QStringLiteral("server")));
    if (!web.start(root.filePath(QStringLiteral("server")))
        || !QFile::copy(web.caCertificatePath(), QDir(app).filePath(UpdateRun::ExtraCaCertificatesFile)))
        return QString();
    return web.httpsBase();
}

QTEST_GUILESS_MAIN(PatchUpdateTest)
#include "patchupdate_test.moc"
