/*
 * Builds a throwaway folder tree with an application folder and a server root, runs the updater
 * window there as a separate process, and turns its output into a WindowRun that tests can
 * compare. The constructor lays out the folders and copies the running test program in as
 * download.exe. Tests then write application and release files, and the run variants all end in
 * the private run, which starts that copy. Nothing is shared with the child but the files on disk,
 * its arguments and its environment, so every file must be written before the run. The other
 * functions build manifests and expected status texts.
 */
#include "updatesandbox.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#ifdef Q_OS_WIN
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

QByteArray manifestXml(const QString &releaseLabel, const QList<ManifestRow> &rows)
{
    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("fileList"));
    xml.writeStartElement(QStringLiteral("entry"));
    xml.writeAttribute(QStringLiteral("dir"), releaseLabel);
    // Sizes are passed on as text, so a row can list a size that differs from the real file.
    for (const ManifestRow &row : rows) {
        xml.writeStartElement(QStringLiteral("file"));
        xml.writeTextElement(QStringLiteral("name"), row.name);
        xml.writeTextElement(QStringLiteral("size"), row.size);
        if (!row.sha256.isEmpty())
            xml.writeTextElement(QStringLiteral("sha256"), row.sha256);
        xml.writeEndElement();
    }
    // Closes the entry and fileList elements, which are still open here.
    xml.writeEndDocument();
    return text;
}

QString sha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString downloadStatus(int position, int count, const QString &fileName)
{
    // The file name is filled in last, so a percent sequence inside it is not taken for a
    // placeholder.
    return QStringLiteral("状态(%1/%2)：正在下载 %3").arg(position).arg(count).arg(fileName);
}

bool showsInOrder(const QStringList &statuses, const QStringList &expected)
{
    const QString downloading = QStringLiteral("状态(");
    int shown = 0;
    bool firstDownload = true;
    for (const QString &text : expected) {
        const bool isDownload = text.startsWith(downloading);
        // For expected parse, 1/3, 2/3, 3/3, done and shown parse, 1/3, 3/3, done, the text 2/3
        // meets 3/3 and is passed over without advancing; 3/3 then matches.
        if (shown < statuses.size() && statuses.at(shown) == text)
            ++shown;
        else if (!isDownload || firstDownload)
            return false;
        firstDownload = firstDownload && !isDownload;
    }
    // A shown status that was never matched, such as a repeated or unexpected one, leaves the
    // count short and fails the comparison.
    return shown == statuses.size();
}

namespace {

// A failure here breaks the case's setup; it is reported, and the case then
// fails on what it finds on disk.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile creates no folders, so names such as c/new.txt need their parent made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qWarning("cannot write %s", qPrintable(path));
}

QStringList filesBelow(const QString &folder)
{
    QStringList files;
    // Without the Hidden flag, dot files would be left out of the listing. Folders are not listed,
    // so an empty one goes unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order; sorting makes lists comparable.
    files.sort();
    return files;
}

} // namespace

QString startablePath(const QString &path)
{
#ifdef Q_OS_WIN
    if (path.size() < MAX_PATH)
        return path;
    // The prefix lifts the MAX_PATH limit for the call below, which otherwise could not take the
    // long path.
    const std::wstring extended = L"\\\\?\\" + QDir::toNativeSeparators(path).toStdWString();
    std::wstring shortPath(32768, L'\0');
    const DWORD length = GetShortPathNameW(extended.c_str(), shortPath.data(), DWORD(shortPath.size()));
    // The call returns 0 on failure and the needed size when the buffer is too small; both give an
    // empty result.
    shortPath.resize(length < shortPath.size() ? length : 0);
    return QDir::fromNativeSeparators(QString::fromStdWString(shortPath)).remove(QRegularExpression(QStringLiteral("^//\\?/")));
#else
    return path;
#endif
}

UpdateSandbox::UpdateSandbox(const QString &appFolder) : appFolder(appFolder)
{
    QDir(root.path()).mkpath(appFolder);
    QDir(root.path()).mkpath(QStringLiteral("server/~repair"));
    // The copy needs the application folder made above, and a QCoreApplication must already exist
    // to name the program.
    if (!QFile::copy(QCoreApplication::applicationFilePath(), appPath(QStringLiteral("download.exe"))))
        qWarning("cannot copy the test program into the application folder");
}

QString UpdateSandbox::appPath(const QString &relative) const
{
    return root.filePath(appFolder + QLatin1Char('/') + relative);
}

QString UpdateSandbox::serverRoot() const
{
    return root.filePath(QStringLiteral("server"));
}

QString UpdateSandbox::releasePath(const QString &relative) const
{
    return root.filePath(QStringLiteral("server/~repair/") + relative);
}

void UpdateSandbox::writeAppFile(const QString &relative, const QByteArray &bytes) const
{
    writeFile(appPath(relative), bytes);
}

void UpdateSandbox::writeReleaseFile(const QString &relative, const QByteArray &bytes) const
{
    writeFile(releasePath(relative), bytes);
}

QByteArray UpdateSandbox::readAppFile(const QString &relative) const
{
    QFile file(appPath(relative));
    // The marker keeps a file that cannot be opened distinct from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList UpdateSandbox::allFiles() const
{
    return filesBelow(root.path());
}

QStringList UpdateSandbox::appFiles() const
{
    return filesBelow(appPath());
}

WindowRun UpdateSandbox::run(const QString &serverBase, const QString &closeWhenStatusContains) const
{
    return run(serverBase, closeWhenStatusContains, QString(), appPath());
}

WindowRun UpdateSandbox::runFrom(const QString &serverBase, const QString &workingFolder) const
{
    return run(serverBase, QString(), QString(), workingFolder);
}

WindowRun UpdateSandbox::runWithScreenshots(const QString &serverBase, const QString &screenshotName) const
{
    QDir().mkpath(QStringLiteral(UPDATER_ARTIFACTS));
    return run(serverBase, QString(), QDir(QStringLiteral(UPDATER_ARTIFACTS)).filePath(screenshotName + ".png"), appPath());
}

WindowRun UpdateSandbox::run(
    const QString &serverBase, const QString &closeWhenStatusContains, const QString &screenshotPath, const QString &workingFolder) const
{
    QProcess updater;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the window run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("default.debug=true"));
    if (!screenshotPath.isEmpty())
        env.insert(QStringLiteral("UPDATE_WINDOW_SCREENSHOT"), screenshotPath);
    updater.setProcessEnvironment(env);
    updater.setWorkingDirectory(startablePath(workingFolder));
    QStringList arguments {QStringLiteral("--run-window"), serverBase};
    // Left out when empty; main then passes an empty text on to the window.
    if (!closeWhenStatusContains.isEmpty())
        arguments << closeWhenStatusContains;
    updater.start(startablePath(appPath(QStringLiteral("download.exe"))), arguments);
    WindowRun run;
    // After two minutes the child is killed and waited for, and the caller gets the defaults, with
    // exit code -1 and no statuses.
    if (!updater.waitForFinished(120000)) {
        updater.kill();
        updater.waitForFinished();
        return run;
    }
    // An exit code means nothing after a crash, so a crash also reports -1.
    run.exitCode = updater.exitStatus() == QProcess::NormalExit ? updater.exitCode() : -1;
    run.log = QString::fromUtf8(updater.readAllStandardError());
    // Windows' text mode ends the lines with "\r\n".
    const QStringList lines = QString::fromUtf8(updater.readAllStandardOutput()).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // A line such as widget, toolButtonPic, 1, text, parted by tabs, becomes the entry
        // toolButtonPic with true and text. Missing fields read as empty, and lines with another
        // first field are ignored.
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.value(0) == QLatin1String("status"))
            run.statuses << fields.value(1);
        else if (fields.value(0) == QLatin1String("box"))
            run.boxes << fields.mid(1);
        else if (fields.value(0) == QLatin1String("window"))
            run.openAtCompletion = fields.value(1) == QLatin1String("1");
        else if (fields.value(0) == QLatin1String("widget"))
            run.widgets.insert(fields.value(1), qMakePair(fields.value(2) == QLatin1String("1"), fields.value(3)));
    }
    return run;
}
