#include "stepwatch.h"

#include "installjournal.h"
#include "programnames.h"
#include "updatepaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

// The steps counted from what the folder holds, looked at every
// millisecond: files that left staging, the journal's coming and going, the
// updater's new copy gone from the cache. Two steps between two looks count
// when the second look is taken; rewrites of the journal are not seen.
class StepWatch::Source
{
public:
    explicit Source(const QString &app)
        : app(app), updaterCopyAtStart(QFileInfo::exists(QDir(app).filePath(CacheFolder + UpdaterProgramName)))
    { }

    int read()
    {
        QThread::msleep(1);
        // Staging fills while files are fetched and empties as they are
        // installed: what left it is the most it held less what it holds.
        const int staged = stagedFiles();
        mostStaged = std::max(mostStaged, staged);
        const bool journal = QFileInfo::exists(QDir(app).filePath(InstallJournalName));
        journalSeen = journalSeen || journal;
        const bool updaterCopyGone = updaterCopyAtStart && !QFileInfo::exists(QDir(app).filePath(CacheFolder + UpdaterProgramName));
        const int total = int(journalSeen) + (mostStaged - staged) + int(updaterCopyGone) + int(journalSeen && !journal);
        const int steps = total - counted;
        counted = total;
        return steps;
    }

private:
    int stagedFiles() const
    {
        int count = 0;
        QDirIterator it(QDir(app).filePath(StagingFolder), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            count += !it.next().endsWith(QStringLiteral(".part"));
        return count;
    }

    const QString app;
    const bool updaterCopyAtStart;
    int mostStaged = 0;
    bool journalSeen = false;
    int counted = 0;
};

StepWatch::StepWatch(const QString &app) : source(std::make_unique<Source>(app)) { }

StepWatch::~StepWatch() = default;

int StepWatch::newSteps()
{
    return source->read();
}
