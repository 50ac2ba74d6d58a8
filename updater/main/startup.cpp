#include "startup.h"

#include "installation.h"
#include "qtdownload.h"
#include "servertable.h"
#include "singleinstance.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QPalette>
#include <QSettings>

namespace {

const QString PluginFolder = QStringLiteral("./plugins");
const QString StyleResource = QStringLiteral(":/style");
const QString SettingsFile = QStringLiteral("config/user.ini");
const QString ServerIndexKey = QStringLiteral("/login/服务器");
// For scripts: the window closes by itself once the run has ended.
const QString CloseWhenDoneOption = QStringLiteral("--close-when-done");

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

int runUpdater(int &argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList arguments = QApplication::arguments();
    if (arguments.size() <= 0)
        return -1;
    QApplication::addLibraryPath(PluginFolder);

    const SingleInstanceGuard guard;
    if (!guard.isFirst())
        return 0;
    // Before the window can fetch anything or start the main program: an
    // installation cut off last time leaves the whole old or new release.
    finishInterruptedInstallation(QCoreApplication::applicationDirPath());

    applyStyleSheet(app);
    const int serverIndex = readServerIndex();
    const bool closeWhenDone = arguments.removeAll(CloseWhenDoneOption) > 0;
    const QString baseAddress = arguments.size() > 1 ? arguments.at(1) : ServerTable().entry(serverIndex);

    QtDownload window;
    window.SetServerUrl(baseAddress);
    window.setCloseWhenDone(closeWhenDone);
    window.show();
    QApplication::exec();
    return window.exitCode();
}
