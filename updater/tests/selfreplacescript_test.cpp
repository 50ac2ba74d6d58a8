// The self-replacement scripts: what they say, and real runs that replace a
// stand-in program file in a folder whose name has spaces, started from
// another folder, ending only the updater whose process id they carry. The
// Windows script runs in Wine's cmd when UPDATER_WINE_STANDIN names the
// stand-in program (the wine session of scripts/lib/session.sh, see
// tests/CMakeLists.txt); otherwise that case is skipped.

#include "selfreplacescript.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class SelfReplaceScriptTest : public QObject
{
    Q_OBJECT

private slots:
    void namesQuotedAndPidKilled_data();
    void namesQuotedAndPidKilled();
    void posixScriptReplacesProgram();
    void windowsScriptReplacesProgram();
};

namespace {

const QString Program = QStringLiteral("download.exe");
const QByteArray NewProgram = QByteArrayLiteral("the new updater\n");

void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An application folder below "Program Files/Tavro suite" holding the old
// program and the fetched new copy in cache/.
QString makeApplicationFolder(const QTemporaryDir &root, const QByteArray &oldProgram)
{
    const QString app = root.filePath(QStringLiteral("Program Files/Tavro suite"));
    writeFile(app + QLatin1Char('/') + Program, oldProgram);
    writeFile(app + QStringLiteral("/cache/") + Program, NewProgram);
    return app;
}

} // namespace

void SelfReplaceScriptTest::namesQuotedAndPidKilled_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("quotedStrings");
    QTest::addColumn<QString>("killLine");

    QTest::newRow("Windows") << windowsSelfReplaceScript(Program, 4242) << QStringLiteral("\"[^\"]*\"")
                             << QStringLiteral("taskkill /F /PID 4242 >nul 2>&1");
    QTest::newRow("Windows, a percent sign in the name") << windowsSelfReplaceScript(QStringLiteral("down%2load.exe"),
        4242) << QStringLiteral("\"[^\"]*\"") << QStringLiteral("taskkill /F /PID 4242 >nul 2>&1");
    QTest::newRow("POSIX") << posixSelfReplaceScript(Program, 4242) << QStringLiteral("'[^']*'") << QStringLiteral("pid=4242");
}

void SelfReplaceScriptTest::namesQuotedAndPidKilled()
{
    QFETCH(QString, script);
    QFETCH(QString, quotedStrings);
    QFETCH(QString, killLine);

    QVERIFY(script.split(QLatin1Char('\n')).contains(killLine));
    QVERIFY(!script.contains(QStringLiteral("/IM"), Qt::CaseInsensitive));
    // Every mention of a program file sits inside quotes: with the quoted
    // strings taken out, none is left.
    QVERIFY(script.contains(QStringLiteral("load")));
    QVERIFY(!QString(script).remove(QRegularExpression(quotedStrings)).contains(QStringLiteral("load")));
}

void SelfReplaceScriptTest::posixScriptReplacesProgram()
{
#ifdef Q_OS_WIN
    QSKIP("the script for other systems: /bin/sh and sleep are Linux programs");
#endif
    QTemporaryDir root;
    const QString app = makeApplicationFolder(root, QByteArrayLiteral("the old updater\n"));
    QProcess updater, otherUpdater;
    for (QProcess *process : {&updater, &otherUpdater}) {
        process->start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(process->waitForStarted());
    }
    writeFile(app + QStringLiteral("/QN.sh"), posixSelfReplaceScript(Program, updater.processId()).toUtf8());

    QProcess script;
    script.setWorkingDirectory(root.path());
    script.start(QStringLiteral("/bin/sh"), {app + QStringLiteral("/QN.sh")});
    QVERIFY(script.waitForFinished(30000));

    QVERIFY(updater.waitForFinished(5000));
    QCOMPARE(readFile(app + QLatin1Char('/') + Program), NewProgram);
    QVERIFY(!QFile::exists(app + QStringLiteral("/cache/") + Program));
    QCOMPARE(otherUpdater.state(), QProcess::Running);
    otherUpdater.kill();
    otherUpdater.waitForFinished();
}

void SelfReplaceScriptTest::windowsScriptReplacesProgram()
{
    const QString standIn = qEnvironmentVariable("UPDATER_WINE_STANDIN");
    if (standIn.isEmpty())
        QSKIP("runs in the wine session of scripts/lib/session.sh with UPDATER_WINE_STANDIN set");

    QTemporaryDir root;
    const QString app = makeApplicationFolder(root, readFile(standIn));
    // Another updater of the same name, from another folder, must survive.
    const QString otherFolder = root.filePath(QStringLiteral("Other copy"));
    writeFile(otherFolder + QLatin1Char('/') + Program, readFile(standIn));

    const auto startUpdater = [](const QString &folder, QProcess &process) -> qint64 {
        const QString pidFile = folder + QStringLiteral("/pid.txt");
        process.setWorkingDirectory(folder);
        process.start(QStringLiteral("wine"), {folder + QLatin1Char('/') + Program, pidFile});
        for (int waited = 0; waited < 600 && !QFile::exists(pidFile); ++waited)
            QTest::qWait(100);
        return readFile(pidFile).toLongLong();
    };
    QProcess updater, otherUpdater;
    const qint64 updaterPid = startUpdater(app, updater);
    const qint64 otherPid = startUpdater(otherFolder, otherUpdater);
    QVERIFY(updaterPid > 0 && otherPid > 0 && updaterPid != otherPid);

    // Written as the updater writes it on Windows: text mode, CR LF.
    writeFile(app + QStringLiteral("/QN.bat"),
        windowsSelfReplaceScript(Program, updaterPid).replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8());
    QProcess cmd;
    cmd.setWorkingDirectory(root.path());
    cmd.start(QStringLiteral("wine"),
        {QStringLiteral("cmd"), QStringLiteral("/c"), QStringLiteral("Z:") + QDir::toNativeSeparators(app + QStringLiteral("/QN.bat"))});
    QVERIFY(cmd.waitForFinished(60000));

    QVERIFY2(updater.waitForFinished(10000), "the updater named by its process id still runs");
    QCOMPARE(readFile(app + QLatin1Char('/') + Program), NewProgram);
    QVERIFY(!QFile::exists(app + QStringLiteral("/cache/") + Program));
    QCOMPARE(otherUpdater.state(), QProcess::Running);
    otherUpdater.kill();
    otherUpdater.waitForFinished();
}

QTEST_GUILESS_MAIN(SelfReplaceScriptTest)
#include "selfreplacescript_test.moc"
