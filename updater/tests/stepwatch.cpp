#include "stepwatch.h"

#include <QProcess>

bool StepWatch::killAt(QProcess &process, int killAt)
{
    process.waitForStarted();
    while (process.state() == QProcess::Running) {
        steps += newSteps();
        if (killAt >= 0 && steps >= killAt) {
            process.kill();
            process.waitForFinished();
            return false;
        }
        process.waitForFinished(0);
    }
    steps += newSteps();
    return true;
}
