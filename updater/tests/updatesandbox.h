#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// One row of a release manifest: a file name and the size the manifest lists.
struct ManifestRow
{
    QString name;
    QString size;
    QString sha256 = QString(); // written as a sha256 child when not empty
};

// The SHA-256 of bytes as a manifest lists it.
QString sha256Of(const QByteArray &bytes);

// The text of a manifest with the given release label and file rows, in the
// format the manifest tool writes.
QByteArray manifestXml(const QString &releaseLabel, const QList<ManifestRow> &rows);

// What the updater window showed during one run (see updatewindowrunner.h).
struct WindowRun
{
    int exitCode = -1;
    QStringList statuses; // every status text, in order
    QList<QStringList> boxes; // title, text, button count, has a parent, icon
    QMap<QString, QPair<bool, QString>> widgets; // name -> visible, text
    bool openAtCompletion = false; // the window was still open when completion showed
    QString log; // the debug log
};

// A temporary folder holding an application folder ("app") and, beside it, the
// server's root folder "server" with the update location "server/~repair/".
// The application folder holds a copy of the test program as the updater's
// own program file, so that it is the application folder of the run.
class UpdateSandbox
{
public:
    // appFolder: the application folder's path below the sandbox ("app"
    // unless given).
    explicit UpdateSandbox(const QString &appFolder = QStringLiteral("app"));

    QString appPath(const QString &relative = QString()) const;
    QString serverRoot() const;
    QString releasePath(const QString &relative = QString()) const;

    void writeAppFile(const QString &relative, const QByteArray &bytes) const;
    void writeReleaseFile(const QString &relative, const QByteArray &bytes) const;
    QByteArray readAppFile(const QString &relative) const;
    // Relative paths of every file below the sandbox (app and server included), sorted.
    QStringList allFiles() const;
    // Relative paths of every file below the application folder, sorted.
    QStringList appFiles() const;

    // Runs the updater window in the application folder against serverBase.
    WindowRun run(const QString &serverBase, const QString &closeWhenStatusContains = QString()) const;
    // The same, saving the window at completion and its message boxes as
    // <screenshotName>.png and <screenshotName>-box.png in the test artefacts.
    WindowRun runWithScreenshots(const QString &serverBase, const QString &screenshotName) const;

    // The same, started from another working folder.
    WindowRun runFrom(const QString &serverBase, const QString &workingFolder) const;

private:
    WindowRun run(const QString &serverBase, const QString &closeWhenStatusContains, const QString &screenshotPath,
        const QString &workingFolder) const;

    QTemporaryDir root;
    QString appFolder;
};

// path as a new process is given its program or working folder: on Windows
// a path of 260 characters or more by its short (8.3) names, as Windows'
// shell starts a program that deep.
QString startablePath(const QString &path);

// The status line while the file name is fetched as position of count.
QString downloadStatus(int position, int count, const QString &fileName);

// Whether a run's statuses are what the window shows for the expected ones.
// The status line changes at most once per refresh interval, so a download
// status other than the first is left out when the next one follows within
// the interval; every other status shows, in order.
bool showsInOrder(const QStringList &statuses, const QStringList &expected);
