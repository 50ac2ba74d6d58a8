// End to end: updates that cannot be tampered with or half-installed. The
// updater window runs in a real application folder against the test FTP
// server; signatures are made at test time in minisign's format
// (testsigner.h).

#include "exitcode.h"
#include "ftpserverfixture.h"
#include "proxyserverfixture.h"
#include "selfreplacescript.h"
#include "testsigner.h"
#include "updatesandbox.h"
#include "updatewindowrunner.h"
#include "webserverfixture.h"
#include "windowtexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The text as the message box shows it; the status line carries the same text behind a prefix,
// which the tests add themselves.
const QString SignatureText = QStringLiteral("更新配置的签名无效，更新已取消！");
const QString NoKeyWarning = QStringLiteral("警告：没有安装更新公钥");
const QString ProxyText = QStringLiteral("代理服务器拒绝了连接，未安装任何文件！");

// The application folder's files outside cache/, with their contents.
QMap<QString, QByteArray> installedFiles(const UpdateSandbox &sandbox)
{
    // The cache folder is left out because a failed installation keeps its staged files there,
    // while everything else must be unchanged.
    QMap<QString, QByteArray> files;
    for (const QString &name : sandbox.appFiles()) {
        if (!name.startsWith(QStringLiteral("cache/")))
            files.insert(name, sandbox.readAppFile(name));
    }
    return files;
}

// Checks what the window reported: exactly one critical box with one button and a parent, the exit
// code, and no completion status. It does not look at the disk, so each caller checks the files
// itself. A failed check returns from this helper only; the test is marked failed but its
// remaining lines still run.
void checkNothingInstalled(const WindowRun &run, const QString &boxText, int exitCode)
{
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.boxes, QList<QStringList>({{ErrorTitle, boxText, "1", "1", CriticalIcon}}));
    // A time-out or a refusal closes the window by itself; any other failure
    // leaves it open on its status.
    QCOMPARE(run.openAtCompletion, exitCode != UpdateTimedOut && exitCode != UpdateRefused);
    QVERIFY(!run.statuses.contains(CompletionStatus));
    QCOMPARE(run.widgets.value("toolButtonPic").second, InitialBanner);
}

} // namespace

// The server fixtures and the two signing keys are shared by the test functions, while each test
// function run builds its own UpdateSandbox and points a server at that sandbox's root. Key A is
// the one tests install; key B stands for a foreign signer.
class UpdateTrustTest : public QObject
{
    Q_OBJECT

private:
    FtpServerFixture server;
    WebServerFixture web;
    ProxyServerFixture proxy;
    const TestSigner keyA, keyB;

    // The sandbox's release over FTP, or over HTTPS with the test CA
    // installed in the application folder.
    QString serve(const QString &scheme, const UpdateSandbox &sandbox)
    {
        if (scheme == QLatin1String("ftp"))
            return server.start(sandbox.serverRoot());
        // An empty address tells the caller that the server did not start.
        if (!web.start(sandbox.serverRoot()))
            return QString();
        // The certificate is written into the sandbox here, so serve has to be called before the
        // updater is run.
        QFile ca(web.caCertificatePath());
        if (ca.open(QIODevice::ReadOnly))
            sandbox.writeAppFile("config/ca-certificates.pem", ca.readAll());
        return web.httpsBase();
    }

    // Every name other than "a" selects key B.
    const TestSigner &signer(const QString &key) const { return key == QLatin1String("a") ? keyA : keyB; }

    // Signs the release's manifest with key ("a" or "b") as a publisher would.
    void sign(const UpdateSandbox &sandbox, const QString &key, bool legacy)
    {
        // Signs the bytes found on disk, so the manifest must be written before this call, and any
        // change to it afterwards makes the signature stale.
        QFile manifest(sandbox.releasePath("QNAPP.xml"));
        QVERIFY(manifest.open(QIODevice::ReadOnly));
        sandbox.writeReleaseFile("QNAPP.xml.minisig", signer(key).signatureFile(manifest.readAll(), legacy));
    }

    void installKey(const UpdateSandbox &sandbox, const QString &key)
    {
        sandbox.writeAppFile("config/update-key.pub", signer(key).publicKeyFile());
    }

private slots:
    // Each refused row has a key file installed. The one row without a key installs an unsigned
    // release, which shows that a signature is demanded only once a key is there.
    void signedManifests_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("keyInstalled");
        QTest::addColumn<QString>("signedWith"); // "" unsigned
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<bool>("installs");

        QTest::newRow("signed, prehashed") << "ftp" << true << "a" << false << "" << true;
        QTest::newRow("signed, legacy") << "ftp" << true << "a" << true << "" << true;
        QTest::newRow("manifest changed after signing") << "ftp" << true << "a" << false << "manifest" << false;
        QTest::newRow("signature from another key") << "ftp" << true << "b" << false << "" << false;
        QTest::newRow("signature missing") << "ftp" << true << "" << false << "" << false;
        QTest::newRow("signature file corrupted") << "ftp" << true << "a" << false << "signature" << false;
        QTest::newRow("installed key unreadable") << "ftp" << true << "a" << false << "key" << false;
        QTest::newRow("no key installed: unsigned release") << "ftp" << false << "" << false << "" << true;
        QTest::newRow("signed, over HTTPS") << "https" << true << "a" << false << "" << true;
        QTest::newRow("manifest changed after signing, over HTTPS") << "https" << true << "a" << false << "manifest" << false;
        QTest::newRow("signature missing, over HTTPS") << "https" << true << "" << false << "" << false;
    }

    void signedManifests()
    {
        QFETCH(QString, scheme);
        QFETCH(bool, keyInstalled);
        QFETCH(QString, signedWith);
        QFETCH(bool, legacy);
        QFETCH(QString, tamper);
        QFETCH(bool, installs);

        UpdateSandbox sandbox;
        sandbox.writeAppFile("a.txt", "old");
        sandbox.writeReleaseFile("a.txt", "new a");
        // The text "new a" is 5 bytes long, so the listed size and hash both fit the served file,
        // and only the signature decides the outcome.
        sandbox.writeReleaseFile("QNAPP.xml", manifestXml("[2.2.9]", {{"a.txt", "5", sha256Of("new a")}}));
        // Signing comes before the tampering below; in the other order the changed manifest would
        // carry a valid signature.
        if (!signedWith.isEmpty())
            sign(sandbox, signedWith, legacy);
        if (keyInstalled)
            installKey(sandbox, "a");
        if (tamper == "manifest") // another file added, as an attacker would
            sandbox.writeReleaseFile("QNAPP.xml", manifestXml("[2.2.9]", {{"a.txt", "5", sha256Of("new a")}, {"evil.txt", "1"}}));
        else if (tamper == "signature")
            sandbox.writeReleaseFile("QNAPP.xml.minisig", "untrusted comment: x\nRUQgarbage\ntrusted comment: y\nzzzz\n");
        else if (tamper == "key")
            sandbox.writeAppFile("config/update-key.pub", "untrusted comment: minisign public key\nnot a key\n");

        const QString base = serve(scheme, sandbox);
        // Stops here if the server did not start, rather than reporting a misleading updater
        // failure.
        QVERIFY(!base.isEmpty());
        const WindowRun run = sandbox.run(base);

        if (installs) {
            QVERIFY(run.boxes.isEmpty());
            QCOMPARE(run.statuses.last(), CompletionStatus);
            QCOMPARE(run.exitCode, int(UpdateCompleted));
            QCOMPARE(sandbox.readAppFile("a.txt"), QByteArray("new a"));
        } else {
            checkNothingInstalled(run, SignatureText, UpdateRefused);
            QCOMPARE(run.statuses.last(), "状态：" + SignatureText);
            QCOMPARE(sandbox.readAppFile("a.txt"), QByteArray("old"));
            QVERIFY(!QFileInfo::exists(sandbox.appPath("evil.txt")));
            // Nothing may even be staged: the refusal has to come before any listed file is
            // downloaded.
            QVERIFY(!QFileInfo::exists(sandbox.appPath("cache/update_temp/a.txt")));
        }
        // The row with an unreadable key expects no warning either, so a broken key file must not
        // be treated as if no key were installed.
        QCOMPARE(run.log.count(NoKeyWarning), keyInstalled ? 0 : 1);
    }

    // The manifest lists each file's SHA-256: a served file that differs
    // from it is fetched again within the attempt bound and never installed.
    void servedFileDifferingFromItsHashIsNeverInstalled_data()
    {
        // The listed size is 5. "NEW A" also has 5 bytes, so only its hash gives it away, while
        // "new" has 3 and is already too short.
        QTest::addColumn<QByteArray>("served");
        QTest::newRow("same length, other bytes") << QByteArray("NEW A");
        QTest::newRow("truncated") << QByteArray("new");
    }

    void servedFileDifferingFromItsHashIsNeverInstalled()
    {
        QFETCH(QByteArray, served);
        UpdateSandbox sandbox;
        sandbox.writeAppFile("a.txt", "old");
        sandbox.writeReleaseFile("a.txt", served);
        sandbox.writeReleaseFile("QNAPP.xml", manifestXml("[2.2.9]", {{"a.txt", "5", sha256Of("new a")}}));

        const WindowRun run = sandbox.run(server.start(sandbox.serverRoot()));

        // Repeated mismatches end as a time-out, not as a refusal, so the window is expected to
        // close by itself.
        checkNothingInstalled(run, TimeOutText, UpdateTimedOut);
        QCOMPARE(sandbox.readAppFile("a.txt"), QByteArray("old"));
        QVERIFY(!QFileInfo::exists(sandbox.appPath("cache/update_temp/a.txt")));
        // The full-length row must log a hash mismatch for ten attempts, no more and no fewer. The
        // truncated row is not held to a count.
        if (served.size() == 5)
            QCOMPARE(run.log.count("校验值不符"), 10);
    }

    // The proxy set in the settings file refuses: its box, nothing
    // installed, and its password nowhere in what the updater says.
    void aRefusingProxyEndsTheRun_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("wrongPassword"); // else: nothing listens on the proxy's port
        QTest::newRow("wrong password") << "https" << true;
        QTest::newRow("connection refused") << "ftp" << false;
    }

    void aRefusingProxyEndsTheRun()
    {
        QFETCH(QString, scheme);
        QFETCH(bool, wrongPassword);
        UpdateSandbox sandbox;
        sandbox.writeAppFile("a.txt", "old");
        sandbox.writeReleaseFile("a.txt", "new a");
        // No hash and no key are used here, so the proxy is the only thing that can stop the run.
        sandbox.writeReleaseFile("QNAPP.xml", manifestXml("[2.2.9]", {{"a.txt", "5"}}));
        const QString url = serve(scheme, sandbox);
        // The proxy is started in both rows, because the refused row also needs its address and
        // port to build the setting from.
        QVERIFY(proxy.start(ProxyServerFixture::Http));
        const QString wrong = QStringLiteral("Wrong7Secret");
        QString address = proxy.address(wrong);
        if (!wrongPassword) {
            // Swaps the port in the address for 1 while the proxy still runs to report its own,
            // and only then stops it.
            address.replace(QStringLiteral(":%1").arg(proxy.port()), QStringLiteral(":1"));
            proxy.stop();
        }
        sandbox.writeAppFile("config/user.ini", "[Network]\nProxy=" + address.toUtf8() + "\n");

        const WindowRun run = sandbox.run(url);

        checkNothingInstalled(run, ProxyText, UpdateRefused);
        QCOMPARE(sandbox.readAppFile("a.txt"), QByteArray("old"));
        // On failure the whole log is printed, to show where the password turned up.
        QVERIFY2(!run.log.contains(wrong), qPrintable(run.log));
    }

    void localFileOfListedLengthButOtherHashIsFetched()
    {
        UpdateSandbox sandbox;
        // "old a" and "new a" are both 5 bytes, so a comparison by size alone would take the local
        // file as current.
        sandbox.writeAppFile("a.txt", "old a");
        sandbox.writeAppFile("b.txt", "b");
        sandbox.writeReleaseFile("a.txt", "new a");
        sandbox.writeReleaseFile("b.txt", "b");
        sandbox.writeReleaseFile("QNAPP.xml", manifestXml("[2.2.9]", {{"a.txt", "5", sha256Of("new a")}, {"b.txt", "1", sha256Of("b")}}));

        const WindowRun run = sandbox.run(server.start(sandbox.serverRoot()));

        // The position 1 of 1 shows that b.txt, whose size and hash match, is neither fetched nor
        // counted.
        QCOMPARE(run.statuses, QStringList({"状态：正在解析配置文件...", downloadStatus(1, 1, "a.txt"), CompletionStatus}));
        QCOMPARE(sandbox.readAppFile("a.txt"), QByteArray("new a"));
    }

    // A file that cannot be replaced undoes the whole installation; the
    // staged files stay, and the next run installs them without fetching.
    // Read-only, it is refused before any change; immutable (which even
    // root cannot rename over), its rename fails amid the installation, and
    // the roll-back leaves that file alone: it was never replaced.
    void installationFailureRestoresTheFolder_data()
    {
        QTest::addColumn<bool>("immutable");
        QTest::newRow("read-only") << false;
        QTest::newRow("immutable") << true;
    }

    void installationFailureRestoresTheFolder()
    {
        QFETCH(bool, immutable);
        UpdateSandbox sandbox;
        sandbox.writeAppFile("a.txt", "old a");
        sandbox.writeAppFile("b.txt", "old b");
        const QMap<QString, QString> release = {{"a.txt", "new a!"}, {"b.txt", "new b!"}, {"c/new.txt", "new c"}};
        QList<ManifestRow> rows;
        // QMap iterates in key order, so the manifest lists a.txt, b.txt and c/new.txt. The
        // character count serves as the byte size only because the contents are plain ASCII.
        for (auto it = release.cbegin(); it != release.cend(); ++it) {
            sandbox.writeReleaseFile(it.key(), it.value().toUtf8());
            rows << ManifestRow {it.key(), QString::number(it.value().size()), sha256Of(it.value().toUtf8())};
        }
        sandbox.writeReleaseFile("QNAPP.xml", manifestXml("[2.2.9]", rows));
        QFile readOnly(sandbox.appPath("b.txt"));
        // True only when chattr ran and exited with 0; a missing program counts as failure and
        // leads to the skip below.
        const auto setImmutable = [&](bool on) {
            return QProcess::execute(QStringLiteral("chattr"), {on ? "+i" : "-i", readOnly.fileName()}) == 0;
        };
        if (immutable && !setImmutable(true))
            QSKIP("chattr +i needs root and a file system that has the attribute");
        // Whatever the outcome, the sandbox can go.
        const QScopeGuard mutableAgain([&] {
            // Locals are destroyed in reverse order, so this runs before the sandbox removes its
            // folder, which could not delete a file that is still immutable. After a full pass the
            // attribute is already cleared, and clearing it again does no harm.
            if (immutable)
                setImmutable(false);
        });
        if (!immutable)
            QVERIFY(readOnly.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        // Taken after all setup and before the first run, so that any difference found later comes
        // from the updater.
        const QMap<QString, QByteArray> before = installedFiles(sandbox);
        const QString url = server.start(sandbox.serverRoot());

        const WindowRun failed = immutable ? sandbox.run(url) : sandbox.runWithScreenshots(url, "install-failed");

        const QString text = QStringLiteral("无法安装文件 b.txt，已恢复原来的文件，更新未完成！");
        // UpdateFailed is neither a time-out nor a refusal, so the helper expects the window to be
        // still open.
        checkNothingInstalled(failed, text, UpdateFailed);
        QCOMPARE(failed.statuses.last(), "状态：" + text);
        QCOMPARE(installedFiles(sandbox), before);
        // The comparison above sees files only; an empty folder left behind by the roll-back needs
        // its own check.
        QVERIFY(!QFileInfo::exists(sandbox.appPath("c")));
        // All three files must still be staged, including a.txt and c/new.txt, which were not the
        // cause of the failure.
        for (auto it = release.cbegin(); it != release.cend(); ++it)
            QCOMPARE(sandbox.readAppFile("cache/update_temp/" + it.key()), it.value().toUtf8());
        QVERIFY2(!failed.log.contains("无法恢复文件"), qPrintable(failed.log));
        // With the roll-back complete, neither the journal nor the backup may remain for the next
        // run to find.
        QVERIFY(!QFileInfo::exists(sandbox.appPath("cache/install.journal")));
        QVERIFY(!QFileInfo::exists(sandbox.appPath("cache/backup")));

        // Removes the obstacle, and nothing else, so the second run starts from exactly what the
        // first left on disk.
        if (immutable)
            QVERIFY(setImmutable(false));
        else
            QVERIFY(readOnly.setPermissions(readOnly.permissions() | QFileDevice::WriteOwner));
        const WindowRun resumed = sandbox.run(url);

        QVERIFY(resumed.boxes.isEmpty());
        QCOMPARE(resumed.statuses.last(), CompletionStatus);
        // One message for each of the three release files shows that all came from staging.
        QCOMPARE(resumed.log.count("使用已暂存的文件"), 3);
        for (auto it = release.cbegin(); it != release.cend(); ++it) {
            QCOMPARE(sandbox.readAppFile(it.key()), it.value().toUtf8());
            // Once installed, the staged copies have to be gone.
            QVERIFY(!QFileInfo::exists(sandbox.appPath("cache/update_temp/" + it.key())));
        }
        QVERIFY(!QFileInfo::exists(sandbox.appPath("cache/backup")));
    }

    // Hidden files: listed, compared, installed and cleaned up like any other,
    // so a second run finds nothing to do.
    void hiddenFilesInstallOnce()
    {
        // The application folder starts without the file, so the first run has to install it.
        UpdateSandbox sandbox;
        sandbox.writeReleaseFile(".settings", "hidden");
        sandbox.writeReleaseFile("QNAPP.xml", manifestXml("[2.2.9]", {{".settings", "6", sha256Of("hidden")}}));
        const QString url = server.start(sandbox.serverRoot());

        const WindowRun first = sandbox.run(url);
        // Uses the same sandbox straight after the first run. If the comparison missed dot files,
        // this run would install the file again and end on the completion status.
        const WindowRun second = sandbox.run(url);

        QCOMPARE(first.statuses.last(), CompletionStatus);
        QCOMPARE(sandbox.readAppFile(".settings"), QByteArray("hidden"));
        QVERIFY(!QFileInfo::exists(sandbox.appPath("cache/update_temp/.settings")));
        QCOMPARE(second.statuses.last(), QStringLiteral("状态：已是最新版本（already up to date）"));
    }

    // Started from another folder, the updater still compares, stages and
    // installs in its own folder.
    void applicationFolderWhateverTheWorkingFolder();
};

void UpdateTrustTest::applicationFolderWhateverTheWorkingFolder()
{
    UpdateSandbox sandbox;
    sandbox.writeAppFile("a.txt", "new a");
    sandbox.writeReleaseFile("a.txt", "new a");
    sandbox.writeReleaseFile("b.txt", "new b");
    sandbox.writeReleaseFile("QNAPP.xml", manifestXml("[2.2.9]", {{"a.txt", "5"}, {"b.txt", "5"}}));

    // The working folder is the server root, which has no a.txt directly in it and no cache
    // folder, so files looked up or written relative to it would show.
    const WindowRun run = sandbox.runFrom(server.start(sandbox.serverRoot()), sandbox.serverRoot());

    QCOMPARE(run.statuses.last(), CompletionStatus);
    QCOMPARE(sandbox.readAppFile("b.txt"), QByteArray("new b"));
    // A cache folder here would mean that staging followed the working folder.
    QVERIFY(!QFileInfo::exists(sandbox.serverRoot() + "/cache"));
}

// The program plays two parts: started normally it runs the tests, and started by the sandbox as
// download.exe with --run-window it is the updater window. The choice is made before the
// QCoreApplication below exists, since a process can hold only one application object. The
// arguments follow the order used by UpdateSandbox::run: the server base, then optionally the
// status text to close on.
int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--run-window") == 0)
        return runUpdateWindow(argc, argv, QString::fromUtf8(argv[2]), argc >= 4 ? QString::fromUtf8(argv[3]) : QString());
    // Needed before any test runs, because the UpdateSandbox constructor asks it for the program's
    // path. No GUI application is needed, as windows open only in the child process.
    QCoreApplication app(argc, argv);
    UpdateTrustTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "updatetrust_test.moc"
