// The steps of an installation in an application folder, as the system
// reports them: the journal written, rewritten or removed, a file renamed
// out of staging, the updater's new copy renamed out of the cache.
#pragma once

#include <QString>

#include <memory>

class QProcess;

class StepWatch
{
public:
    explicit StepWatch(const QString &app);
    ~StepWatch();
    StepWatch(const StepWatch &) = delete;
    StepWatch &operator=(const StepWatch &) = delete;

    int count() const { return steps; }

    // Waits for process to end, killing it as soon as step killAt has been
    // seen (never for a negative one); false when it was killed.
    bool killAt(QProcess &process, int killAt);

private:
    // How this system tells of the steps (inotifystepwatch.cpp on Linux,
    // pollingstepwatch.cpp elsewhere).
    class Source;
    // Waits a moment (or until a step comes); the steps taken since the
    // last call.
    int newSteps();

    std::unique_ptr<Source> source;
    int steps = 0;
};
