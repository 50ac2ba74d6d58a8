// The updater's command line, as a user meets it: --help and --version
// answer at once without a window (no display is even there), an unknown
// option is refused with a message and its exit code, never taken for a
// server address.

#include "exitcode.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void answersWithoutAWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("printed"); // on standard output, or on standard error for a refusal
        QTest::newRow("--help") << QStringList {"--help"} << 0 << "--proxy <address>";
        QTest::newRow("-h") << QStringList {"-h"} << 0 << "--close-when-done";
        QTest::newRow("--help-all") << QStringList {"--help-all"} << 0 << "[server]";
        QTest::newRow("--version") << QStringList {"--version"} << 0 << "download " UPDATER_VERSION;
        QTest::newRow("unknown option") << QStringList {"--bogus"} << int(UpdateFailed) << "Unknown option 'bogus'";
        QTest::newRow("two server addresses") << QStringList {"ftp://a.invalid/", "ftp://b.invalid/"} << int(UpdateFailed)
                                              << "Only one server address";
        QTest::newRow("--proxy without its address") << QStringList {"--proxy"} << int(UpdateFailed) << "Missing value after '--proxy'";
    }

    void answersWithoutAWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, printed);
        QTemporaryDir folder; // nothing a run could find or change
        QProcess updater;
        updater.setWorkingDirectory(folder.path());
        // No display at all: a window would end the program with another code.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        updater.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();

        updater.start(QStringLiteral(DOWNLOAD_PROGRAM), arguments);

        QVERIFY(updater.waitForFinished(10000));
        qInfo("%s answered in %lld ms", qPrintable(arguments.join(QLatin1Char(' '))), clock.elapsed());
        QCOMPARE(updater.exitStatus(), QProcess::NormalExit);
        QCOMPARE(updater.exitCode(), exitCode);
        const QString output = QString::fromLocal8Bit(exitCode == 0 ? updater.readAllStandardOutput() : updater.readAllStandardError());
        QVERIFY2(output.contains(printed), qPrintable(output));
        QVERIFY(QDir(folder.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "commandline_test.moc"
