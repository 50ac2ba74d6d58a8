#include "startup.h"

#include "commandline.h"
#include "commandlineoutput.h"
#include "exitcode.h"
#include "installation.h"
#include "qtdownload.h"
#include "servertable.h"
#include "singleinstance.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QSettings>

namespace {

const QString PluginFolder = QStringLiteral("./plugins");
const QString StyleResource = QStringLiteral(":/style");
const QString SettingsFile = QStringLiteral("config/user.ini");
const QString ServerIndexKey = QStringLiteral("/login/服务器");
const QString ProxyKey = QStringLiteral("Network/Proxy");

// The shipped sheet starts with "QPalette{background:#ffffff;}": the colour
// name sits at a fixed position.
const int PaletteColourStart = 20;
const int PaletteColourLength = 7;

} // namespace

void applyStyleSheet(QApplication &app)
{
    QFile style(StyleResource);
    if (!style.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = style.readAll();
    const QString sheet = QString::fromLatin1(bytes.constData(), qstrnlen(bytes.constData(), bytes.size()));
    app.setStyleSheet(sheet);
    app.setPalette(QPalette(QColor(sheet.mid(PaletteColourStart, PaletteColourLength))));
}

int readServerIndex()
{
    const QSettings settings(SettingsFile, QSettings::IniFormat);
    return settings.value(ServerIndexKey).toInt();
}

QString readProxySetting()
{
    const QSettings settings(SettingsFile, QSettings::IniFormat);
    return settings.value(ProxyKey).toString();
}

namespace {

// Read before the window's application exists: --help and --version need no
// display. QCommandLineParser wants an application object; a plain one is
// made and gone again in a few microseconds.
CommandLine readCommandLine(int &argc, char **argv)
{
    QCoreApplication reader(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(UPDATER_VERSION));
    return parseCommandLine(QCoreApplication::arguments());
}

} // namespace

int runUpdater(int &argc, char **argv)
{
    const CommandLine line = readCommandLine(argc, argv);
    switch (line.action) {
    case CommandLine::Action::ShowHelp:
    case CommandLine::Action::ShowVersion:
        showCommandLineText(line.text, false);
        return 0;
    case CommandLine::Action::Refuse:
        showCommandLineText(line.text, true);
        return UpdateFailed;
    case CommandLine::Action::Run:
        break;
    }

#ifdef Q_OS_WIN
    // Laid out and drawn at the display scale the user chose (150 % as 1.5,
    // not rounded to 2), pictures included. Not on X11, where Qt 5 takes
    // the DPI from the screen's physical size and would scale by odd
    // factors such as 1.04.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
#endif
    QApplication app(argc, argv);
    QApplication::addLibraryPath(PluginFolder);

    const SingleInstanceGuard guard;
    if (!guard.isFirst())
        return 0;
    // Before the window can fetch anything or start the main program: an
    // installation cut off last time leaves the whole old or new release.
    const bool installedAtStart = finishInterruptedInstallation(QCoreApplication::applicationDirPath());

    applyStyleSheet(app);
    const int serverIndex = readServerIndex();
    const QString baseAddress = line.serverAddress.isEmpty() ? ServerTable().entry(serverIndex) : line.serverAddress;

    QtDownload window;
    window.SetServerUrl(baseAddress);
    window.setCloseWhenDone(line.closeWhenDone);
    window.setInstalledAtStart(installedAtStart);
    // The command line's proxy over the settings file's over the system's.
    window.setProxy(ProxySetting::fromText(line.proxyGiven ? line.proxy : readProxySetting()));
    window.show();
    QApplication::exec();
    return window.exitCode();
}
