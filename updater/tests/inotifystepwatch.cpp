#include "stepwatch.h"

#include "installjournal.h"
#include "programnames.h"
#include "updatepaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

// Every step as inotify reports it: the journal's renames into place and
// its removal, each rename out of staging and out of the cache.
class StepWatch::Source
{
public:
    explicit Source(const QString &app) : descriptor(inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        cacheWatch = watch(QDir(app).filePath(CacheFolder));
        QDirIterator it(QDir(app).filePath(StagingFolder), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            watch(it.next());
        watch(QDir(app).filePath(StagingFolder));
    }
    ~Source() { ::close(descriptor); }
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;

    int read()
    {
        pollfd events {descriptor, POLLIN, 0};
        ::poll(&events, 1, 1); // or a moment passed, to see whether the process ended
        int steps = 0;
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t got; (got = ::read(descriptor, buffer, sizeof buffer)) > 0;) {
            for (char *at = buffer; at < buffer + got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                const QByteArray name(event->len ? event->name : "");
                // A fetched part taking its staged name is not a step of the
                // installation yet.
                if (event->wd != cacheWatch)
                    steps += (event->mask & IN_MOVED_FROM) != 0 && !name.endsWith(".part");
                else if (name == JournalFileName)
                    steps += (event->mask & (IN_MOVED_TO | IN_DELETE)) != 0;
                else if (name == UpdaterProgramName.toUtf8())
                    steps += (event->mask & IN_MOVED_FROM) != 0;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return steps;
    }

private:
    int watch(const QString &folder)
    {
        return inotify_add_watch(descriptor, QFile::encodeName(folder).constData(), IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE);
    }

    const QByteArray JournalFileName = QFileInfo(InstallJournalName).fileName().toUtf8();
    int descriptor;
    int cacheWatch = -1;
};

StepWatch::StepWatch(const QString &app) : source(std::make_unique<Source>(app)) { }

StepWatch::~StepWatch() = default;

int StepWatch::newSteps()
{
    return source->read();
}
