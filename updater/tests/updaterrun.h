#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One real updater process started in an application folder, with its
// debug log on its standard error; killed with this object when it still
// runs.
class UpdaterRun
{
public:
    UpdaterRun(const QString &program, const QString &folder, const QStringList &arguments = {},
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
    ~UpdaterRun();
    UpdaterRun(const UpdaterRun &) = delete;
    UpdaterRun &operator=(const UpdaterRun &) = delete;

    bool running() const { return process.state() == QProcess::Running; }
    // Everything it has logged so far.
    QString log();

    QProcess process;

private:
    QString logText;
};
