// End to end: the updater window runs the whole update in a real application
// folder against a real FTP server on 127.0.0.1, and the files on disk and the
// window's texts are checked afterwards.

#include "exitcode.h"
#include "ftpserverfixture.h"
#ifdef Q_OS_WIN
#include "machineroot.h"
#include "proxyserverfixture.h"
#include "windowsproxysettings.h"
#endif
#include "programnames.h"
#include "releasefiles.h"
#include "selfreplacescript.h"
#include "underwine.h"
#include "updatesandbox.h"
#include "updatewindowrunner.h"
#include "webserverfixture.h"
#include "windowtexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QThread>
#include <QtTest>

namespace {

const QString UpToDateStatus = QStringLiteral("状态：已是最新版本（already up to date）");

const QString CertificateText = QStringLiteral("无法验证更新服务器的证书，更新已取消！");
const QString TrustedCaFile = QStringLiteral("config/ca-certificates.pem");
const QByteArray HoldOption = "--hold";

// Every file below the application folder except the updater's own program
// and the CA certificate an HTTPS case installs.
QStringList appFilesWithoutUpdater(const UpdateSandbox &sandbox)
{
    QStringList files = sandbox.appFiles();
    files.removeAll(QStringLiteral("download.exe"));
    files.removeAll(TrustedCaFile);
    return files;
}

// One out-of-date file, changed.txt, and a release that replaces it.
void publishOneChange(const UpdateSandbox &sandbox)
{
    sandbox.writeAppFile("changed.txt", "old text");
    sandbox.writeReleaseFile("changed.txt", "new longer text");
    sandbox.writeReleaseFile("QNAPP.xml", manifestXml("[2.2.9]", {{"changed.txt", "15"}}));
}

// The representative cases run over every scheme the updater speaks.
void addSchemes()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("ftp") << "ftp";
    QTest::newRow("http") << "http";
    QTest::newRow("https") << "https";
}

// Nothing to update: said in the status line, and no success text.
void checkUpToDate(const WindowRun &run)
{
    QCOMPARE(run.exitCode, int(AlreadyUpToDate));
    QVERIFY(run.openAtCompletion);
    QCOMPARE(run.widgets.value("labelStateTitle"), qMakePair(true, UpToDateStatus));
    QCOMPARE(run.widgets.value("toolButtonPic").second, InitialBanner);
    QCOMPARE(run.widgets.value("pushButtonStart").first, false);
    QCOMPARE(run.widgets.value("progressBar").first, true);
}

void checkInstalled(const WindowRun &run)
{
    QCOMPARE(run.exitCode, int(UpdateCompleted));
    QVERIFY(run.openAtCompletion);
    QCOMPARE(run.widgets.value("labelStateTitle"), qMakePair(false, CompletionStatus));
    QCOMPARE(run.widgets.value("toolButtonPic").second, CompletionBanner);
    QCOMPARE(run.widgets.value("pushButtonStart").first, true);
    QCOMPARE(run.widgets.value("progressBar").first, false);
    QVERIFY(run.boxes.isEmpty());
}

} // namespace

class UpdateProcedureTest : public QObject
{
    Q_OBJECT

private:
    FtpServerFixture server;
    WebServerFixture web;
#ifdef Q_OS_WIN
    ProxyServerFixture proxy;
#endif

    QString baseUrl(const UpdateSandbox &sandbox)
    {
        return server.start(sandbox.serverRoot());
    }

    // Serves the sandbox's release over scheme, files named in stalled
    // stalling after their first data. Over HTTPS the application folder
    // trusts the test CA.
    QString serve(const QString &scheme, const UpdateSandbox &sandbox, const QStringList &stalled = {},
        WebServerFixture::Certificate certificate = WebServerFixture::Good)
    {
        if (scheme == QLatin1String("ftp")) {
            QMap<QString, FtpServerFixture::Pace> paces;
            for (const QString &name : stalled)
                paces.insert(name, FtpServerFixture::Stall);
            return server.start(sandbox.serverRoot(), paces);
        }
        if (!web.start(sandbox.serverRoot(), certificate, stalled))
            return QString();
        if (scheme == QLatin1String("http"))
            return web.httpBase();
        QFile ca(web.caCertificatePath());
        if (ca.open(QIODevice::ReadOnly))
            sandbox.writeAppFile(TrustedCaFile, ca.readAll());
        return web.httpsBase();
    }

private slots:
    void nothingToFetch_data()
    {
        QTest::addColumn<bool>("filesPresent");
        QTest::newRow("manifest with only the release label") << false;
        QTest::newRow("every listed file up to date") << true;
    }

    void nothingToFetch()
    {
        QFETCH(bool, filesPresent);
        UpdateSandbox sandbox;
        QList<ManifestRow> rows;
        if (filesPresent) {
            rows = {{"readme.txt", "5"}, {"data/a.bin", "3"}};
            sandbox.writeAppFile("readme.txt", "hello");
            sandbox.writeAppFile("data/a.bin", "abc");
            sandbox.writeReleaseFile("readme.txt", "HELLO");
            sandbox.writeReleaseFile("data/a.bin", "ABC");
        }
        sandbox.writeReleaseFile("QNAPP.xml", manifestXml("[2.2.9]", rows));
        sandbox.writeAppFile("repair.old.exe", "old");
        const QStringList before = sandbox.appFiles();

        const WindowRun run = sandbox.run(baseUrl(sandbox));

        QCOMPARE(run.statuses, QStringList({InitialStatus, UpToDateStatus}));
        QVERIFY(run.boxes.isEmpty());
        checkUpToDate(run);
        QCOMPARE(sandbox.appFiles(), before);
        if (filesPresent)
            QCOMPARE(sandbox.readAppFile("readme.txt"), QByteArray("hello"));
        QVERIFY(run.log.contains("\"2.2.9\""));
    }

    void outOfDateFilesAreFetchedAndInstalled_data()
    {
        addSchemes();
    }

    void outOfDateFilesAreFetchedAndInstalled()
    {
        QFETCH(QString, scheme);
        UpdateSandbox sandbox;
        sandbox.writeAppFile("changed.txt", "old text");
        sandbox.writeAppFile("same.txt", "12345");
        sandbox.writeAppFile("repair.exe", "main");
        sandbox.writeAppFile("repair.old.exe", "old copy");
        sandbox.writeAppFile("repair.1.exe", "old copy");
        sandbox.writeReleaseFile("changed.txt", "new longer text");
        sandbox.writeReleaseFile("missing.txt", "was missing");
        sandbox.writeReleaseFile("same.txt", "ABCDE");
        sandbox.writeReleaseFile("QNAPP.xml", manifestXml("[2.2.9]", {{"same.txt", "5"}, {"missing.txt", "11"}, {"changed.txt", "15"}}));

        const QString base = serve(scheme, sandbox);
        const WindowRun run = scheme == QLatin1String("ftp") ? sandbox.runWithScreenshots(base, "update-installed") : sandbox.run(base);

        QVERIFY2(showsInOrder(run.statuses,
                     {InitialStatus, downloadStatus(1, 2, "changed.txt"), downloadStatus(2, 2, "missing.txt"), CompletionStatus}),
            qPrintable(run.statuses.join(" | ")));
        checkInstalled(run);
        QCOMPARE(sandbox.readAppFile("changed.txt"), QByteArray("new longer text"));
        QCOMPARE(sandbox.readAppFile("missing.txt"), QByteArray("was missing"));
        QCOMPARE(sandbox.readAppFile("same.txt"), QByteArray("12345"));
        // Old copies of the main program are gone, the main program itself stays.
        QCOMPARE(appFilesWithoutUpdater(sandbox), QStringList({"changed.txt", "missing.txt", "repair.exe", "same.txt"}));
        QVERIFY(QFileInfo(sandbox.appPath("cache/update_temp")).isDir());
        QVERIFY(!QFileInfo::exists(sandbox.appPath(SelfReplaceScriptName)));
        QVERIFY(run.log.contains("删除旧程序"));
        QVERIFY(!run.log.contains(FtpServerFixture::Password));
        QVERIFY(!run.log.contains(WebServerFixture::Password));
    }

    void mainProgramVersionIsComparedAsNumbers_data()
    {
        QTest::addColumn<QString>("localVersion");
        QTest::addColumn<QString>("releaseLabel");
        QTest::addColumn<bool>("fetched");
        // Only a newer release replaces the local program.
        QTest::newRow("local 2.10.0, release 2.9.0") << "2.10.0"
                                                     << "[2.9.0]" << false;
        QTest::newRow("local 2.9.0, release 2.9.0") << "2.9.0"
                                                    << "[2.9.0]" << false;
        QTest::newRow("local 2.9.0, release 2.10.0") << "2.9.0"
                                                     << "[2.10.0]" << true;
    }

    void mainProgramVersionIsComparedAsNumbers()
    {
        QFETCH(QString, localVersion);
        QFETCH(QString, releaseLabel);
        QFETCH(bool, fetched);
        UpdateSandbox sandbox;
        QFile program(QStringLiteral(VERSION_FIXTURES_DIR "/repair-%1.exe").arg(localVersion));
        QVERIFY(program.open(QIODevice::ReadOnly));
        const QByteArray localProgram = program.readAll();
        const QByteArray releasedProgram = QByteArray(localProgram.size(), 'R');
        sandbox.writeAppFile("repair.exe", localProgram);
        sandbox.writeReleaseFile("repair.exe", releasedProgram);
        sandbox.writeReleaseFile("QNAPP.xml", manifestXml(releaseLabel, {{"repair.exe", QString::number(localProgram.size())}}));

        const WindowRun run = sandbox.run(baseUrl(sandbox));

        QVERIFY(run.log.contains(QString("\"%1\" \"%2\"").arg(releaseLabel.mid(1, releaseLabel.size() - 2), localVersion)));
        if (fetched) {
            checkInstalled(run);
            QCOMPARE(sandbox.readAppFile("repair.exe"), releasedProgram);
#ifndef Q_OS_WIN
            QVERIFY(QFileInfo(sandbox.appPath("repair.exe")).isExecutable());
#endif
        } else {
            checkUpToDate(run);
            QCOMPARE(sandbox.readAppFile("repair.exe"), localProgram);
        }
    }

    void nameListedTwiceIsFetchedOnceWithTheLaterSize()
    {
        UpdateSandbox sandbox;
        sandbox.writeReleaseFile("twice.txt", "0123456789");
        sandbox.writeReleaseFile("QNAPP.xml", manifestXml("[2.2.9]", {{"twice.txt", "4"}, {"twice.txt", "10"}}));

        const WindowRun run = sandbox.run(baseUrl(sandbox));

        QCOMPARE(run.statuses, QStringList({InitialStatus, downloadStatus(1, 1, "twice.txt"), CompletionStatus}));
        checkInstalled(run);
        QCOMPARE(sandbox.readAppFile("twice.txt"), QByteArray("0123456789"));
    }

    void nameWithFoldersIsStagedAndInstalledIntoItsFolder()
    {
        UpdateSandbox sandbox;
        sandbox.writeReleaseFile("a/b.dll", "library");
        sandbox.writeReleaseFile("QNAPP.xml", manifestXml("[2.2.9]", {{"a/b.dll", "7"}}));

        const WindowRun run = sandbox.run(baseUrl(sandbox));

        QCOMPARE(run.statuses, QStringList({InitialStatus, downloadStatus(1, 1, "b.dll"), CompletionStatus}));
        checkInstalled(run);
        QCOMPARE(sandbox.readAppFile("a/b.dll"), QByteArray("library"));
        // The staging folder keeps its folders but no files.
        QVERIFY(QFileInfo(sandbox.appPath("cache/update_temp/a")).isDir());
        QCOMPARE(appFilesWithoutUpdater(sandbox), QStringList({"a/b.dll"}));
    }

    void changedUpdaterReplacesItselfAfterExit_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("appFolder");
        for (const char *scheme : {"ftp", "http", "https"})
            QTest::newRow(scheme) << scheme << "app";
        // The script is read by the command interpreter in the console's
        // code page: no folder name may be written into it.
        QTest::newRow("https, a Chinese folder name with spaces") << "https" << QStringLiteral("Program Files/凯沃 套件");
        // Over the 260 characters of a classic Windows path, the staged
        // files' paths further still.
        QTest::newRow("https, a path over 260 characters")
            << "https"
            << QStringLiteral("Program Files/凯沃 套件") + QString(QStringLiteral("/") + QString(50, QLatin1Char('d'))).repeated(5);
    }

    void changedUpdaterReplacesItselfAfterExit()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, appFolder);
        UpdateSandbox sandbox(appFolder);
        const QByteArray newUpdater = QByteArray(3000, 'U');
        sandbox.writeAppFile("repair.exe", "main");
        sandbox.writeAppFile("repair.old.exe", "old copy");
        sandbox.writeReleaseFile("download.exe", newUpdater);
        sandbox.writeReleaseFile("QNAPP.xml", manifestXml("[2.2.9]", {{"download.exe", "3000"}}));

        const WindowRun run = sandbox.run(serve(scheme, sandbox));

        QCOMPARE(run.statuses, QStringList({InitialStatus, downloadStatus(1, 1, "download.exe"), CompletionStatus}));
        checkInstalled(run);
        QVERIFY(QFileInfo::exists(sandbox.appPath(SelfReplaceScriptName)));
        QVERIFY(!QFileInfo::exists(sandbox.appPath("cache/update_temp/download.exe")));
        QVERIFY(!QFileInfo::exists(sandbox.appPath("repair.old.exe")));
        QCOMPARE(sandbox.readAppFile("repair.exe"), QByteArray("main"));
        // The script runs detached once the updater has ended.
        QTRY_COMPARE_WITH_TIMEOUT(sandbox.readAppFile("download.exe"), newUpdater, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(sandbox.appPath("cache/download.exe")), 20000);
        QVERIFY(QFileInfo(sandbox.appPath("download.exe")).isExecutable());
    }

    void updaterNameInAFolderIsAnOrdinaryFile()
    {
        UpdateSandbox sandbox;
        const QByteArray ownProgram = sandbox.readAppFile("download.exe");
        sandbox.writeReleaseFile("x/download.exe", "not the updater");
        sandbox.writeReleaseFile("QNAPP.xml", manifestXml("[2.2.9]", {{"x/download.exe", "15"}}));

        const WindowRun run = sandbox.run(baseUrl(sandbox));

        checkInstalled(run);
        QCOMPARE(sandbox.readAppFile("x/download.exe"), QByteArray("not the updater"));
        QVERIFY(!QFileInfo::exists(sandbox.appPath(SelfReplaceScriptName)));
        QVERIFY(!QFileInfo::exists(sandbox.appPath("cache/download.exe")));
        QCOMPARE(sandbox.readAppFile("download.exe"), ownProgram);
    }

    void emptyFileIsFetchedAndWritten()
    {
        UpdateSandbox sandbox;
        sandbox.writeReleaseFile("empty.dat", QByteArray());
        sandbox.writeReleaseFile("QNAPP.xml", manifestXml("[2.2.9]", {{"empty.dat", "0"}}));

        const WindowRun run = sandbox.run(baseUrl(sandbox));

        checkInstalled(run);
        QVERIFY(QFileInfo(sandbox.appPath("empty.dat")).isFile());
        QCOMPARE(QFileInfo(sandbox.appPath("empty.dat")).size(), 0);
    }

    // The last file comes slowly (one byte more than the server's first
    // chunk, so it pauses in the middle), so its status is current long
    // enough to show.
    void statusShowsPositions()
    {
        UpdateSandbox sandbox;
        const QByteArray slowBytes(16385, 'c');
        sandbox.writeReleaseFile("a.txt", "a.txt");
        sandbox.writeReleaseFile("b.txt", "b.txt");
        sandbox.writeReleaseFile("c.txt", slowBytes);
        sandbox.writeReleaseFile("QNAPP.xml", manifestXml("[2.2.9]", {{"c.txt", "16385"}, {"a.txt", "5"}, {"b.txt", "5"}}));

        const WindowRun run = sandbox.run(server.start(sandbox.serverRoot(), {{"c.txt", FtpServerFixture::Slow}}));

        const QString last = downloadStatus(3, 3, "c.txt");
        QVERIFY2(showsInOrder(
                     run.statuses, {InitialStatus, downloadStatus(1, 3, "a.txt"), downloadStatus(2, 3, "b.txt"), last, CompletionStatus}),
            qPrintable(run.statuses.join(" | ")));
        QVERIFY(run.statuses.contains(last));
        checkInstalled(run);
        QCOMPARE(sandbox.readAppFile("a.txt"), QByteArray("a.txt"));
        QCOMPARE(sandbox.readAppFile("b.txt"), QByteArray("b.txt"));
        QCOMPARE(sandbox.readAppFile("c.txt"), slowBytes);
    }

#ifdef Q_OS_WIN
    // The main program still running from the application folder: before
    // anything is replaced a box names it. Retried until it has ended, the
    // update installs without fetching anything again; cancelled, the folder
    // stays as it was and the run ends as a cancelled one.
    void mainProgramInUse_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("retried until it has ended") << "retry";
        QTest::newRow("cancelled") << "cancel";
    }

    void mainProgramInUse()
    {
        QFETCH(QString, answer);
        UpdateSandbox sandbox;
        QFile self(QCoreApplication::applicationFilePath());
        QVERIFY(self.open(QIODevice::ReadOnly));
        sandbox.writeAppFile(MainProgramName, self.readAll());
        sandbox.writeAppFile("changed.txt", "old text");
        sandbox.writeReleaseFile(MainProgramName, "new main program");
        sandbox.writeReleaseFile("changed.txt", "new longer text");
        sandbox.writeReleaseFile("QNAPP.xml", manifestXml("[2.2.9]", {{MainProgramName, "16"}, {"changed.txt", "15"}}));
        const qint64 releaseBytes = 16 + 15 + QFileInfo(sandbox.serverRoot() + "/~repair/QNAPP.xml").size();
        const QString base = server.start(sandbox.serverRoot());
        const Files before = filesBelow(sandbox.appPath(), false);
        // The stand-in main program: this test program, holding for a while.
        QProcess mainProgram;
        mainProgram.start(sandbox.appPath(MainProgramName), {HoldOption, answer == "retry" ? "4000" : "120000"});
        QVERIFY(mainProgram.waitForStarted());

        qputenv("UPDATE_WINDOW_BOX_ANSWER", answer.toUtf8());
        const WindowRun run = sandbox.run(base);
        qunsetenv("UPDATE_WINDOW_BOX_ANSWER");
        mainProgram.kill();
        mainProgram.waitForFinished();

        QVERIFY2(!run.boxes.isEmpty(), qPrintable(run.statuses.join(" | ")));
        QCOMPARE(run.boxes.first().value(0), QStringLiteral("文件正在使用"));
        QVERIFY2(run.boxes.first().value(1).contains(MainProgramName), qPrintable(run.boxes.first().value(1)));
        if (answer == "retry") {
            QCOMPARE(run.exitCode, int(UpdateCompleted));
            QCOMPARE(sandbox.readAppFile(MainProgramName), QByteArray("new main program"));
            QCOMPARE(sandbox.readAppFile("changed.txt"), QByteArray("new longer text"));
            QCOMPARE(server.bytesSent(), releaseBytes);
        } else {
            QCOMPARE(run.boxes.size(), 1);
            QCOMPARE(run.exitCode, int(UpdateTimedOut));
            QCOMPARE(filesBelow(sandbox.appPath(), false), before);
        }
    }
#endif

#ifdef Q_OS_WIN
    // A root that only the machine trusts (a company's inspecting proxy, an
    // antivirus): the server's certificate chains to it and the update
    // installs, also when the certificate's revocation server cannot be
    // reached. Without that root the certificate is refused (above).
    void rootOfTheMachineIsTrusted_data()
    {
        QTest::addColumn<int>("certificate");
        QTest::newRow("revocation list reachable") << int(WebServerFixture::Good);
        QTest::newRow("revocation server out of reach") << int(WebServerFixture::RevocationUnreachable);
    }

    void rootOfTheMachineIsTrusted()
    {
        QFETCH(int, certificate);
        UpdateSandbox sandbox;
        publishOneChange(sandbox);
        const QString base = serve("https", sandbox, {}, WebServerFixture::Certificate(certificate));
        QVERIFY(QFile::remove(sandbox.appPath(TrustedCaFile)));
        const MachineRoot root(web.caCertificatePath());
        QVERIFY(root.isAdded());

        const WindowRun run = sandbox.run(base);

        checkInstalled(run);
        QCOMPARE(sandbox.readAppFile("changed.txt"), QByteArray("new longer text"));
    }
#endif

#ifdef Q_OS_WIN
    // The proxy named only in Windows' settings, as Internet Options writes
    // them: a fixed proxy that asks for Basic authentication, with the
    // settings file's account for the system's proxy; a PAC file naming that
    // proxy; and a bypass list whose "<local>" sends a plain host name past
    // it. The server is addressed as localhost: Windows takes loopback
    // addresses past any proxy.
    void windowsProxySettingsAreFollowed_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("fixed proxy, Basic") << "fixed";
        QTest::newRow("PAC file") << "pac";
        QTest::newRow("bypass list: <local>") << "bypass";
    }

    void windowsProxySettingsAreFollowed()
    {
        QFETCH(QString, way);
        UpdateSandbox sandbox;
        publishOneChange(sandbox);
        const QString base = serve("http", sandbox).replace(QStringLiteral("@127.0.0.1:"), QStringLiteral("@localhost:"));
        QVERIFY(proxy.start(ProxyServerFixture::Http));
        const QString proxyAt = QStringLiteral("127.0.0.1:%1").arg(proxy.port());
        QVERIFY(QDir().mkpath(sandbox.serverRoot() + "/open"));
        QFile pac(sandbox.serverRoot() + "/open/proxy.pac");
        QVERIFY(pac.open(QIODevice::WriteOnly));
        pac.write("function FindProxyForURL(url, host) { return \"PROXY " + proxyAt.toLatin1() + "\"; }\n");
        pac.close();
        if (way != "bypass")
            sandbox.writeAppFile("config/user.ini",
                "[Network]\nProxy=" + (ProxyServerFixture::User + ":" + ProxyServerFixture::Password).toUtf8() + "@system\n");
        const WindowsProxySettings settings(way == "pac" ? QString() : proxyAt, way == "bypass" ? "<local>" : "*.example.invalid",
            way == "pac" ? QStringLiteral("http://127.0.0.1:%1/open/proxy.pac").arg(QUrl(web.httpBase()).port()) : QString());
        QVERIFY(settings.isSet());

        const WindowRun run = sandbox.run(base);

        checkInstalled(run);
        QCOMPARE(sandbox.readAppFile("changed.txt"), QByteArray("new longer text"));
        QCOMPARE(proxy.carried(QUrl(base).port()), way != "bypass");
        QVERIFY(!run.log.contains(ProxyServerFixture::Password));
    }
#endif

    // A fetched file that cannot be written to staging ends the run: a box
    // naming it, nothing installed, what was staged kept for the next run.
    void stagingWriteFailureEndsTheRun()
    {
        UpdateSandbox sandbox;
        for (const QString name : {"a.txt", "b.txt", "c.txt"})
            sandbox.writeReleaseFile(name, name.toUtf8());
        sandbox.writeReleaseFile("QNAPP.xml", manifestXml("[2.2.9]", {{"c.txt", "5"}, {"a.txt", "5"}, {"b.txt", "5"}}));
        QDir().mkpath(sandbox.appPath("cache/update_temp/b.txt/x")); // a folder where the staged file would go

        const WindowRun run = sandbox.run(baseUrl(sandbox));

        const QString text = QStringLiteral("无法保存下载的文件 b.txt，更新未完成！");
        QCOMPARE(run.boxes, QList<QStringList>({{ErrorTitle, text, "1", "1", CriticalIcon}}));
        QVERIFY2(showsInOrder(run.statuses, {InitialStatus, downloadStatus(1, 3, "a.txt"), downloadStatus(2, 3, "b.txt"), "状态：" + text}),
            qPrintable(run.statuses.join(" | ")));
        QVERIFY(run.openAtCompletion); // left open on its status
        QCOMPARE(run.exitCode, int(UpdateFailed));
        QCOMPARE(run.widgets.value("toolButtonPic").second, InitialBanner);
        QVERIFY(QFileInfo::exists(sandbox.appPath("cache/update_temp/a.txt")));
        QCOMPARE(appFilesWithoutUpdater(sandbox), QStringList({"cache/update_temp/a.txt"}));
    }

    void stallsEndInTimeOutBox_data()
    {
        addSchemes();
    }

    void stallsEndInTimeOutBox()
    {
        QFETCH(QString, scheme);
        UpdateSandbox sandbox;
        const QByteArray newUpdater = QByteArray(3000, 'U');
        sandbox.writeAppFile("repair.old.exe", "old copy");
        sandbox.writeReleaseFile("a.txt", "first");
        sandbox.writeReleaseFile("download.exe", newUpdater);
        sandbox.writeReleaseFile("stalls.bin", QByteArray(200000, 's'));
        sandbox.writeReleaseFile("QNAPP.xml", manifestXml("[2.2.9]", {{"a.txt", "5"}, {"download.exe", "3000"}, {"stalls.bin", "200000"}}));
        const QString url = serve(scheme, sandbox, {"stalls.bin"});

        const WindowRun run = scheme == QLatin1String("ftp") ? sandbox.runWithScreenshots(url, "update-timed-out") : sandbox.run(url);

        QCOMPARE(run.boxes, QList<QStringList>({{ErrorTitle, TimeOutText, "1", "1", CriticalIcon}}));
        QVERIFY(!run.openAtCompletion);
        QCOMPARE(run.exitCode, int(UpdateTimedOut));
        QCOMPARE(run.statuses.last(), downloadStatus(3, 3, "stalls.bin"));
        QCOMPARE(run.widgets.value("toolButtonPic").second, InitialBanner);
        QCOMPARE(run.widgets.value("pushButtonStart").first, false);
        QCOMPARE(run.log.count("超时次数"), 3);
        // Nothing installed: what was fetched stays staged, old copies stay.
        QVERIFY(QFileInfo::exists(sandbox.appPath("cache/update_temp/a.txt")));
        QVERIFY(!QFileInfo::exists(sandbox.appPath("a.txt")));
        QVERIFY(QFileInfo::exists(sandbox.appPath("repair.old.exe")));
        // Neither does the updater fetched before the stall replace the old one.
        QVERIFY(!QFileInfo::exists(sandbox.appPath(SelfReplaceScriptName)));
        QCOMPARE(sandbox.readAppFile("cache/download.exe"), newUpdater);
    }

    void fileNeverCompletingEndsInTimeOutBox_data()
    {
        QTest::addColumn<bool>("onServer");
        QTest::newRow("listed size larger than the file") << true;
        QTest::newRow("file missing on the server") << false;
    }

    void fileNeverCompletingEndsInTimeOutBox()
    {
        QFETCH(bool, onServer);
        UpdateSandbox sandbox;
        if (onServer)
            sandbox.writeReleaseFile("wrong.txt", "ten bytes!");
        sandbox.writeReleaseFile("QNAPP.xml", manifestXml("[2.2.9]", {{"wrong.txt", "20"}}));

        const WindowRun run = sandbox.run(baseUrl(sandbox));

        QCOMPARE(run.boxes, QList<QStringList>({{ErrorTitle, TimeOutText, "1", "1", CriticalIcon}}));
        QVERIFY(!run.openAtCompletion);
        QCOMPARE(run.exitCode, int(UpdateTimedOut));
        QCOMPARE(run.log.count("wrong.txt"), 10); // one log line per attempt
        QCOMPARE(appFilesWithoutUpdater(sandbox), QStringList());
    }

    void closingDuringDownloadEndsTheUpdate()
    {
        UpdateSandbox sandbox;
        sandbox.writeReleaseFile("slow.bin", QByteArray(4000000, 'w'));
        sandbox.writeReleaseFile("QNAPP.xml", manifestXml("[2.2.9]", {{"slow.bin", "4000000"}}));
        const QString url = server.start(sandbox.serverRoot(), {{"slow.bin", FtpServerFixture::Slow}});

        const WindowRun run = sandbox.run(url, "slow.bin");

        QCOMPARE(run.statuses.last(), downloadStatus(1, 1, "slow.bin"));
        QVERIFY(!run.openAtCompletion);
        QCOMPARE(run.boxes, QList<QStringList>({{ErrorTitle, TimeOutText, "1", "1", CriticalIcon}}));
        QVERIFY(run.log.contains("close QtDownload"));
        QCOMPARE(run.exitCode, int(UpdateTimedOut));
        // Nothing installed; the file (listed without a hash) leaves its part
        // with the server's validator, for the next run to continue.
        QCOMPARE(appFilesWithoutUpdater(sandbox),
            QStringList({"cache/update_temp/.slow.bin.4000000.part", "cache/update_temp/.slow.bin.4000000.validator.part"}));
    }

    // A run that cannot fetch or read its manifest says which, in a box and
    // in the status line, and never shows the success texts.
    void manifestFailuresShowTheirBox_data()
    {
        QTest::addColumn<QString>("server"); // "" a working one, "down", "wrong password"
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("exitCode");
        const QByteArray good = manifestXml("[2.2.9]", {{"a.txt", "1"}});
        const QString unreadable = QStringLiteral("未能解析更新配置");
        QTest::newRow("server unreachable") << "down" << good << "无法连接更新服务器！" << int(UpdateFailed);
        QTest::newRow("login refused") << "wrong password" << good << "更新服务器拒绝登录！" << int(UpdateRefused);
        QTest::newRow("manifest missing") << "" << QByteArray() << "更新服务器上没有更新配置！" << int(UpdateFailed);
        QTest::newRow("manifest empty") << "" << QByteArray("") << unreadable << int(UpdateFailed);
        QTest::newRow("manifest not XML") << "" << QByteArray("this is not a manifest") << unreadable << int(UpdateFailed);
        QTest::newRow("other document element")
            << "" << QByteArray("<files><entry dir=\"[2.2.9]\"/></files>") << unreadable << int(UpdateFailed);
        QTest::newRow("manifest truncated") << "" << good.left(good.size() - 20) << unreadable << int(UpdateFailed);
    }

    void manifestFailuresShowTheirBox()
    {
        QFETCH(QString, server);
        QFETCH(QByteArray, manifest);
        QFETCH(QString, text);
        QFETCH(int, exitCode);
        UpdateSandbox sandbox;
        sandbox.writeReleaseFile("a.txt", "a");
        if (!manifest.isNull())
            sandbox.writeReleaseFile("QNAPP.xml", manifest);
        QString url = baseUrl(sandbox);
        if (server == "down")
            this->server.stop();
        else if (server == "wrong password")
            url.replace(FtpServerFixture::Password, "not-the-password");

        const WindowRun run = sandbox.run(url);

        QCOMPARE(run.boxes, QList<QStringList>({{ErrorTitle, text, "1", "1", CriticalIcon}}));
        QCOMPARE(run.statuses, QStringList({InitialStatus, "状态：" + text}));
        // A refusal closes the window by itself; any other failure leaves it
        // open on its status.
        QCOMPARE(run.openAtCompletion, exitCode != int(UpdateRefused));
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.widgets.value("toolButtonPic").second, InitialBanner);
        QVERIFY(!run.log.contains(FtpServerFixture::Password));
        QCOMPARE(appFilesWithoutUpdater(sandbox), QStringList());
    }

    void hostileNamesAreRefused_data()
    {
        addSchemes();
    }

    void hostileNamesAreRefused()
    {
        QFETCH(QString, scheme);
        UpdateSandbox sandbox;
        // Files a careless updater could fetch from the server root, beside the update location.
        sandbox.writeReleaseFile("../outside.txt", "outside");
        sandbox.writeReleaseFile("../up.txt", "up");
        sandbox.writeReleaseFile("good.txt", "good");
        const QString absolute = QFileInfo(sandbox.appPath("../absolute.txt")).absoluteFilePath();
        const QStringList hostile = {"../outside.txt", "sub/../../up.txt", "cache/../../outside.txt", absolute, "a\\..\\..\\b.txt",
            "C:/windows/evil.txt", "c:evil.txt", ".."};
        QList<ManifestRow> rows {{"good.txt", "4"}};
        for (const QString &name : hostile)
            rows << ManifestRow {name, "7"};
        sandbox.writeReleaseFile("QNAPP.xml", manifestXml("[2.2.9]", rows));
        const QString base = serve(scheme, sandbox);
        const QStringList before = sandbox.allFiles();

        const WindowRun run = sandbox.run(base);

        QCOMPARE(run.statuses, QStringList({InitialStatus, downloadStatus(1, 1, "good.txt"), CompletionStatus}));
        checkInstalled(run);
        QStringList expected = before + QStringList({"app/good.txt"});
        expected.sort();
        QCOMPARE(sandbox.allFiles(), expected);
        for (const QString &name : hostile)
            QVERIFY2(run.log.contains(QString("\"%1\"").arg(QString(name).replace("\\", "\\\\"))), qPrintable(name));
    }

    void certificateProblemsEndTheRunWithNothingInstalled_data()
    {
        QTest::addColumn<int>("certificate");
        QTest::addColumn<bool>("caInstalled");
        QTest::newRow("expired") << int(WebServerFixture::Expired) << true;
        QTest::newRow("issued for another host") << int(WebServerFixture::WrongHost) << true;
        QTest::newRow("issued by an unknown CA") << int(WebServerFixture::UnknownCa) << true;
        QTest::newRow("CA not installed with the suite") << int(WebServerFixture::Good) << false;
#ifdef Q_OS_WIN
        // Schannel checks revocation; OpenSSL, as libcurl uses it, does not.
        QTest::newRow("revoked") << int(WebServerFixture::Revoked) << true;
#endif
    }

    void certificateProblemsEndTheRunWithNothingInstalled()
    {
        QFETCH(int, certificate);
        QFETCH(bool, caInstalled);
        if (certificate == WebServerFixture::Revoked && underWine())
            QSKIP("Wine's chain check marks a revocation in the whole chain's status only, and libcurl reads the first simple "
                  "chain's: only Windows refuses here");
        UpdateSandbox sandbox;
        publishOneChange(sandbox);
        const QString base = serve("https", sandbox, {}, WebServerFixture::Certificate(certificate));
        if (!caInstalled)
            QVERIFY(QFile::remove(sandbox.appPath(TrustedCaFile)));
        const QStringList before = sandbox.allFiles();

        const WindowRun run = sandbox.run(base);

        QCOMPARE(run.boxes, QList<QStringList>({{ErrorTitle, CertificateText, "1", "1", CriticalIcon}}));
        QVERIFY(!run.openAtCompletion);
        QCOMPARE(run.exitCode, int(UpdateRefused));
        QCOMPARE(run.widgets.value("toolButtonPic").second, InitialBanner);
        QCOMPARE(sandbox.allFiles(), before);
        QCOMPARE(sandbox.readAppFile("changed.txt"), QByteArray("old text"));
        QVERIFY(!run.log.contains(WebServerFixture::Password));
    }
};

int main(int argc, char **argv)
{
    // The stand-in main program of mainProgramInUse.
    if (argc == 3 && argv[1] == HoldOption) {
        QThread::msleep(ulong(QByteArray(argv[2]).toInt()));
        return 0;
    }
    if (argc >= 3 && qstrcmp(argv[1], "--run-window") == 0)
        return runUpdateWindow(argc, argv, QString::fromUtf8(argv[2]), argc >= 4 ? QString::fromUtf8(argv[3]) : QString());
    QCoreApplication app(argc, argv);
    UpdateProcedureTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "updateprocedure_test.moc"
