// Start-up of the real updater program, in real processes on a private X
// display: the single-instance guard, the choice of the update server, the
// style sheet, and screenshots of the window.

#include "exitcode.h"
#include "ftpserverfixture.h"
#include "updaterrun.h"
#include "xdisplay.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

const QString WindowTitle = QStringLiteral("Tavro更新程序");
const QByteArray EmptyRelease = "<fileList><entry dir=\"[2.2.9]\"/></fileList>";
// The update procedure logs the version of the release it read.
const QString ReleaseRead = QStringLiteral("\"2.2.9\"");
// Generous bounds for a loaded machine; nothing is measured.
const int StartLimitMs = 30000;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void serverChoice_data();
    void serverChoice();
    void secondStartExitsAtOnce();
    void closeWhenDoneEndsWithTheRunsExitCode_data();
    void closeWhenDoneEndsWithTheRunsExitCode();
    void startAfterKilledUpdater();
    void tenSimultaneousStartsLeaveOne();
    void withoutStyleSheetWindowStillShows();

private:
    // The window of run once it is shown, with the update location fetched;
    // 0 (and a failure) when it never showed.
    void waitForWindow(UpdaterRun &run, unsigned long &window);
    // Closes the window as a user would and expects a normal exit with the
    // code of a run that found nothing to update.
    void closeAndExpectExit(UpdaterRun &run, unsigned long window);
    QString prepareFolder();

    QString display; // the session's virtual display (scripts/lib/session.sh display)
    QProcessEnvironment onDisplay; // for an updater that shows its window there
    std::unique_ptr<DisplayConnection> connection;
    FtpServerFixture server;
    QTemporaryDir scratch;
    QString base; // the server's address with user and password, ending in "/"
    int folderCount = 0;
};

void StartupTest::initTestCase()
{
    display = qEnvironmentVariable("DISPLAY");
    QVERIFY2(!display.isEmpty(), "no display: run this test through scripts/lib/session.sh display");
    connection.reset(new DisplayConnection(display));
    QVERIFY(connection->isOpen());
    onDisplay = QProcessEnvironment::systemEnvironment();
    onDisplay.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    // Every location serves a release with nothing in it: the update finishes
    // at once and the window stays open.
    for (const char *location : {"zero/~repair", "one/~repair", "arg/~repair", "arg~repair"})
        writeFile(scratch.filePath(QStringLiteral("server/%1/QNAPP.xml").arg(location)), EmptyRelease);
    base = server.start(scratch.filePath(QStringLiteral("server")));
    QVERIFY(!base.isEmpty());
    QDir().mkpath(UPDATER_ARTIFACTS);
}

// A fresh application folder with the installed server table.
QString StartupTest::prepareFolder()
{
    const QString folder = scratch.filePath(QStringLiteral("app%1").arg(++folderCount));
    writeFile(folder + QStringLiteral("/config/servers.txt"),
        ("# update servers: entry 0, entry 1\n" + base + "zero/\n\n" + base + "one/\n").toUtf8());
    return folder;
}

void StartupTest::waitForWindow(UpdaterRun &run, unsigned long &window)
{
    window = 0;
    QList<TopLevelWindow> windows;
    QTRY_VERIFY_WITH_TIMEOUT(!(windows = connection->visibleWindowsOf(run.process.processId())).isEmpty() || !run.running(), StartLimitMs);
    QVERIFY2(run.running(), qPrintable(run.log()));
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows.first().title, WindowTitle);
    // The update procedure runs once the window is shown; closing the window
    // before it has read the manifest would end in its error box, so wait
    // until it logs the release it read.
    QTRY_VERIFY_WITH_TIMEOUT(run.log().contains(ReleaseRead), StartLimitMs);
    window = windows.first().id;
}

void StartupTest::closeAndExpectExit(UpdaterRun &run, unsigned long window)
{
    connection->requestClose(window);
    QVERIFY2(run.process.waitForFinished(StartLimitMs), qPrintable(run.log()));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), int(AlreadyUpToDate));
    QVERIFY(run.log().contains(QStringLiteral("close QtDownload")));
    QVERIFY(run.log().contains(QStringLiteral("quit QtDownload")));
}

void StartupTest::serverChoice_data()
{
    QTest::addColumn<QString>("settingsValue"); // empty: no settings file
    QTest::addColumn<QString>("argument"); // "%1" stands for the server's base address
    QTest::addColumn<QString>("location"); // what the window fetches, after the host

    QTest::newRow("no settings: entry 0") << ""
                                          << ""
                                          << "/zero/~repair/QNAPP.xml";
    QTest::newRow("value 0: entry 0") << "0"
                                      << ""
                                      << "/zero/~repair/QNAPP.xml";
    QTest::newRow("value 1: entry 1") << "1"
                                      << ""
                                      << "/one/~repair/QNAPP.xml";
    QTest::newRow("value not a number: entry 0") << "first"
                                                 << ""
                                                 << "/zero/~repair/QNAPP.xml";
    QTest::newRow("argument wins over the table") << "1"
                                                  << "%1arg/"
                                                  << "/arg/~repair/QNAPP.xml";
    QTest::newRow("argument without final slash") << ""
                                                  << "%1arg"
                                                  << "/arg~repair/QNAPP.xml";
}

void StartupTest::serverChoice()
{
    QFETCH(QString, settingsValue);
    QFETCH(QString, argument);
    QFETCH(QString, location);

    const QString folder = prepareFolder();
    if (!settingsValue.isEmpty()) {
        QSettings settings(folder + QStringLiteral("/config/user.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("/login/服务器"), settingsValue);
    }
    const QStringList arguments = argument.isEmpty() ? QStringList() : QStringList {argument.arg(base)};
    UpdaterRun run(QStringLiteral(DOWNLOAD_PROGRAM), folder, arguments, onDisplay);
    unsigned long window = 0;
    waitForWindow(run, window);
    QVERIFY(window);

    const QString host = QStringLiteral("127.0.0.1:%1").arg(server.port());
    const QString expected = QStringLiteral("正在下载 QUrl(\"ftp://%1@%2%3\")").arg(FtpServerFixture::User, host, location);
    QVERIFY2(run.log().contains(expected), qPrintable(run.log()));
    QVERIFY(!run.log().contains(FtpServerFixture::Password));

    if (QTest::currentDataTag() == QLatin1String("no settings: entry 0")) {
        // The finished update, as the user sees it.
        QTest::qWait(500);
        const QImage shot = connection->capture(window);
        QCOMPARE(shot.size(), QSize(650, 380));
        QCOMPARE(shot.pixelColor(5, 5), QColor(0, 162, 233));
        QVERIFY(shot.save(QStringLiteral(UPDATER_ARTIFACTS "/window-xvfb.png")));
    }
    closeAndExpectExit(run, window);
}

// Started by a script, the updater ends by itself once the run has ended,
// a box shown with its end included, and says how in its exit code.
void StartupTest::closeWhenDoneEndsWithTheRunsExitCode_data()
{
    QTest::addColumn<QString>("argument"); // "%1" stands for the server's base address
    QTest::addColumn<int>("exitCode");
    QTest::newRow("nothing to update") << "%1zero/" << int(AlreadyUpToDate);
    QTest::newRow("server unreachable, with its box") << "ftp://user:secret@127.0.0.1:1/" << int(UpdateFailed);
}

void StartupTest::closeWhenDoneEndsWithTheRunsExitCode()
{
    QFETCH(QString, argument);
    QFETCH(int, exitCode);
    UpdaterRun run(QStringLiteral(DOWNLOAD_PROGRAM), prepareFolder(), {QStringLiteral("--close-when-done"), argument.arg(base)}, onDisplay);
    QVERIFY2(run.process.waitForFinished(StartLimitMs), qPrintable(run.log()));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), exitCode);
    QVERIFY(run.log().contains(QStringLiteral("close QtDownload")));
}

void StartupTest::secondStartExitsAtOnce()
{
    const QString folder = prepareFolder();
    UpdaterRun first(QStringLiteral(DOWNLOAD_PROGRAM), folder, {}, onDisplay);
    unsigned long window = 0;
    waitForWindow(first, window);
    QVERIFY(window);

    UpdaterRun second(QStringLiteral(DOWNLOAD_PROGRAM), folder, {}, onDisplay);
    QVERIFY(second.process.waitForFinished(StartLimitMs));
    QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process.exitCode(), 0);
    QVERIFY2(!second.log().contains(QStringLiteral("QtDownload")), qPrintable(second.log()));
    QVERIFY(!second.log().contains(QStringLiteral("正在下载")));

    // The running updater is not affected.
    QVERIFY(first.running());
    QCOMPARE(connection->visibleWindowsOf(first.process.processId()).size(), 1);
    closeAndExpectExit(first, window);

    // Once it has ended, the next start works.
    UpdaterRun third(QStringLiteral(DOWNLOAD_PROGRAM), folder, {}, onDisplay);
    unsigned long thirdWindow = 0;
    waitForWindow(third, thirdWindow);
    QVERIFY(thirdWindow);
    closeAndExpectExit(third, thirdWindow);
}

void StartupTest::startAfterKilledUpdater()
{
    const QString folder = prepareFolder();
    {
        UpdaterRun killed(QStringLiteral(DOWNLOAD_PROGRAM), folder, {}, onDisplay);
        unsigned long window = 0;
        waitForWindow(killed, window);
        QVERIFY(window);
        killed.process.kill(); // SIGKILL: no destructor releases the segment
        QVERIFY(killed.process.waitForFinished(StartLimitMs));
        QCOMPARE(killed.process.exitStatus(), QProcess::CrashExit);
    }
    UpdaterRun next(QStringLiteral(DOWNLOAD_PROGRAM), folder, {}, onDisplay);
    unsigned long window = 0;
    waitForWindow(next, window);
    QVERIFY(window);
    closeAndExpectExit(next, window);
}

void StartupTest::tenSimultaneousStartsLeaveOne()
{
    const QString folder = prepareFolder();
    std::vector<std::unique_ptr<UpdaterRun>> runs;
    for (int i = 0; i < 10; ++i)
        runs.emplace_back(new UpdaterRun(QStringLiteral(DOWNLOAD_PROGRAM), folder, {}, onDisplay));

    auto finishedCount = [&] {
        int count = 0;
        for (auto &run : runs)
            count += run->process.state() == QProcess::NotRunning;
        return count;
    };
    QTRY_COMPARE_WITH_TIMEOUT(finishedCount(), 9, StartLimitMs);
    UpdaterRun *survivor = nullptr;
    for (auto &run : runs) {
        if (run->running()) {
            survivor = run.get();
            continue;
        }
        QCOMPARE(run->process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run->process.exitCode(), 0);
        QVERIFY(!run->log().contains(QStringLiteral("QtDownload")));
    }
    QVERIFY(survivor);
    unsigned long window = 0;
    waitForWindow(*survivor, window);
    QVERIFY(window);
    QCOMPARE(finishedCount(), 9);
    closeAndExpectExit(*survivor, window);
}

void StartupTest::withoutStyleSheetWindowStillShows()
{
    UpdaterRun run(QStringLiteral(DOWNLOAD_WITHOUT_STYLE), prepareFolder(), {}, onDisplay);
    unsigned long window = 0;
    waitForWindow(run, window);
    QVERIFY(window);
    QTest::qWait(500);
    const QImage shot = connection->capture(window);
    QCOMPARE(shot.size(), QSize(650, 380));
    // No blue banner: the toolkit's own style and palette.
    QVERIFY(shot.pixelColor(5, 5) != QColor(0, 162, 233));
    QVERIFY(shot.save(QStringLiteral(UPDATER_ARTIFACTS "/window-xvfb-without-style.png")));
    closeAndExpectExit(run, window);
}

QTEST_GUILESS_MAIN(StartupTest)
#include "startup_test.moc"
