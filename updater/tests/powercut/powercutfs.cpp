// powercutfs: a pass-through file system (FUSE) for tests that forgets, at a
// power cut, everything not yet made durable, as the strict POSIX rules
// allow a machine to forget it:
//   - a file's data is durable only as of its last fsync/fdatasync (a file
//     created and never synced is empty after the cut);
//   - a folder's entries (files and folders created, renamed, linked or
//     removed in it) are durable only as of the folder's last fsync; each
//     folder on its own, so a rename between two folders may survive in
//     one and not the other (the file then shows under both names, or
//     under neither);
//   - a file's permissions go with its data.
// Timestamps are not modelled: the updater never relies on them.
//
//   powercutfs BACKING MOUNTPOINT LOG [--cut-at N] [--full-at KIND:TEXT:K]
//
// Every change (write, truncate, create, mkdir, link, rename, unlink, rmdir,
// fsync of a file or folder) is counted and logged to LOG as
// "N kind path [path]". With --cut-at N, the N-th change is the power cut:
// it is not made, the process asking for it is killed, and every later
// change fails. When the file system is unmounted after a cut, BACKING is
// rewritten to what was durable: the folder as the machine finds it after
// the reboot. With --full-at, the volume is full from the K-th change of
// that kind whose logged paths contain TEXT on: that change answers ENOSPC,
// and so does every later one that would take room (write, truncate,
// create, mkdir, link); renames and removals still work, as they mostly do
// on a full disk.
//
// Runs in the foreground, single-threaded; the test mounts and unmounts it
// (fusermount3 -u).

#define FUSE_USE_VERSION 31

#include <fuse.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

struct Entry
{
    bool folder = false;
    int id = 0;
};

struct DurableFile
{
    std::string data;
    mode_t mode = 0644;
};

using Listing = std::map<std::string, Entry>;

struct State
{
    std::string backing;
    FILE *log = nullptr;
    long cutAt = 0; // 0: never
    std::string fullKind; // empty: never full
    std::string fullText;
    long fullOccurrence = 0;
    bool full = false;
    long changes = 0;
    bool cut = false;

    std::map<ino_t, int> ids; // of the backing inodes, files and folders
    int nextId = 1;
    int rootId = 0;
    std::map<int, DurableFile> files; // what is durable of each file
    std::map<int, Listing> folders; // what is durable of each folder's entries
};

State state;

std::string real(const char *path)
{
    return state.backing + path;
}

// A fresh id for an inode just made (the backing file system may reuse
// the number of one removed earlier).
int freshId(const std::string &path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return -1;
    const int id = state.nextId++;
    state.ids[info.st_ino] = id;
    return id;
}

int idOf(const std::string &path, struct stat *info = nullptr)
{
    struct stat own;
    struct stat &got = info ? *info : own;
    if (::lstat(path.c_str(), &got) != 0)
        return -1;
    const auto known = state.ids.find(got.st_ino);
    return known != state.ids.end() ? known->second : freshId(path);
}

bool readWhole(int fd, std::string &data)
{
    data.clear();
    char buffer[64 * 1024];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        data.append(buffer, size_t(got));
        at += got;
    }
}

// fd may be open for writing only: the data is read through a descriptor
// of its own.
void recordFile(int id, int fd)
{
    DurableFile &file = state.files[id];
    struct stat info;
    if (::fstat(fd, &info) == 0)
        file.mode = info.st_mode & 07777;
    const int reader = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
    if (reader < 0 || !readWhole(reader, file.data))
        std::fprintf(stderr, "powercutfs: cannot read what was synced\n");
    if (reader >= 0)
        ::close(reader);
}

Listing listingOf(const std::string &folder)
{
    Listing listing;
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return listing;
    while (const dirent *item = ::readdir(dir)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info;
        const int id = idOf(folder + "/" + name, &info);
        if (id < 0 || !(S_ISDIR(info.st_mode) || S_ISREG(info.st_mode)))
            continue;
        listing[name] = Entry {S_ISDIR(info.st_mode), id};
    }
    ::closedir(dir);
    return listing;
}

// At the start, everything there is durable.
void recordTree(const std::string &folder, int id)
{
    const Listing listing = listingOf(folder);
    state.folders[id] = listing;
    for (const auto &[name, entry] : listing) {
        const std::string path = folder + "/" + name;
        if (entry.folder) {
            recordTree(path, entry.id);
            continue;
        }
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            recordFile(entry.id, fd);
            ::close(fd);
        }
    }
}

int removeOne(const char *path, const struct stat *, int, struct FTW *)
{
    return ::remove(path);
}

// Rewrites the backing folder to what was durable. A file listed durably
// in several places is one file with several names.
void rebuild(const std::string &folder, int id, std::map<int, std::string> &made)
{
    const auto listing = state.folders.find(id);
    if (listing == state.folders.end())
        return; // a folder whose entries were never made durable: empty
    for (const auto &[name, entry] : listing->second) {
        const std::string path = folder + "/" + name;
        if (entry.folder) {
            ::mkdir(path.c_str(), 0755);
            rebuild(path, entry.id, made);
            continue;
        }
        const auto earlier = made.find(entry.id);
        if (earlier != made.end() && ::link(earlier->second.c_str(), path.c_str()) == 0)
            continue;
        const DurableFile &file = state.files[entry.id]; // never synced: empty
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, file.mode);
        if (fd < 0)
            continue;
        if (::write(fd, file.data.data(), file.data.size()) != ssize_t(file.data.size()))
            std::fprintf(stderr, "powercutfs: cannot rewrite %s\n", path.c_str());
        ::fchmod(fd, file.mode);
        ::close(fd);
        made[entry.id] = path;
    }
}

void afterReboot()
{
    ::nftw(
        state.backing.c_str(),
        [](const char *path, const struct stat *info, int flag, struct FTW *at) {
            return at->level == 0 ? 0 : removeOne(path, info, flag, at);
        },
        64, FTW_DEPTH | FTW_PHYS);
    std::map<int, std::string> made;
    rebuild(state.backing, state.rootId, made);
}

enum class Room { Freed, Taken };

// Counts a change; 0 when it may be made, else the error to answer.
int change(const char *kind, const char *path, const char *other = nullptr, Room room = Room::Taken)
{
    if (state.cut)
        return -EIO;
    ++state.changes;
    const std::string paths = std::string(path) + (other ? std::string(" ") + other : std::string());
    std::fprintf(state.log, "%ld %s %s\n", state.changes, kind, paths.c_str());
    if (state.changes == state.cutAt) {
        state.cut = true;
        std::fprintf(state.log, "cut %ld %s %s\n", state.changes, kind, path);
        std::fflush(state.log);
        ::kill(fuse_get_context()->pid, SIGKILL);
        return -EIO;
    }
    if (!state.full && kind == state.fullKind && paths.find(state.fullText) != std::string::npos && --state.fullOccurrence == 0) {
        state.full = true;
        std::fprintf(state.log, "full %ld %s %s\n", state.changes, kind, paths.c_str());
        return -ENOSPC;
    }
    return state.full && room == Room::Taken ? -ENOSPC : 0;
}

int result(int returned)
{
    return returned < 0 ? -errno : 0;
}

// A file removed while open goes at once (no hidden name taking its
// place). The kernel's caches may keep names and attributes: every change
// passes through here, and a cut ends the mount.
void *doInit(fuse_conn_info *, fuse_config *config)
{
    config->hard_remove = 1;
    config->use_ino = 1;
    return nullptr;
}

int doGetattr(const char *path, struct stat *info, fuse_file_info *)
{
    return result(::lstat(real(path).c_str(), info));
}

int doReaddir(const char *path, void *buffer, fuse_fill_dir_t fill, off_t, fuse_file_info *, fuse_readdir_flags)
{
    DIR *dir = ::opendir(real(path).c_str());
    if (!dir)
        return -errno;
    while (const dirent *item = ::readdir(dir))
        fill(buffer, item->d_name, nullptr, 0, fuse_fill_dir_flags(0));
    ::closedir(dir);
    return 0;
}

int doOpen(const char *path, fuse_file_info *file)
{
    if ((file->flags & O_TRUNC) != 0) {
        if (const int refused = change("truncate", path))
            return refused;
    }
    const int fd = ::open(real(path).c_str(), file->flags | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    file->fh = uint64_t(fd);
    return 0;
}

int doCreate(const char *path, mode_t mode, fuse_file_info *file)
{
    if (const int refused = change("create", path))
        return refused;
    const int fd = ::open(real(path).c_str(), file->flags | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0)
        return -errno;
    freshId(real(path));
    file->fh = uint64_t(fd);
    return 0;
}

int doRead(const char *, char *buffer, size_t size, off_t offset, fuse_file_info *file)
{
    const ssize_t got = ::pread(int(file->fh), buffer, size, offset);
    return got < 0 ? -errno : int(got);
}

int doWrite(const char *path, const char *buffer, size_t size, off_t offset, fuse_file_info *file)
{
    if (const int refused = change("write", path ? path : "?"))
        return refused;
    const ssize_t written = ::pwrite(int(file->fh), buffer, size, offset);
    return written < 0 ? -errno : int(written);
}

int doTruncate(const char *path, off_t size, fuse_file_info *file)
{
    if (const int refused = change("truncate", path ? path : "?"))
        return refused;
    return result(file ? ::ftruncate(int(file->fh), size) : ::truncate(real(path).c_str(), size));
}

int doFsync(const char *path, int, fuse_file_info *file)
{
    if (const int refused = change("fsync", path ? path : "?", nullptr, Room::Freed))
        return refused;
    struct stat info;
    if (::fstat(int(file->fh), &info) != 0)
        return -errno;
    const auto known = state.ids.find(info.st_ino);
    if (known != state.ids.end())
        recordFile(known->second, int(file->fh));
    return 0;
}

int doFsyncdir(const char *path, int, fuse_file_info *)
{
    if (const int refused = change("fsyncdir", path, nullptr, Room::Freed))
        return refused;
    const int id = idOf(real(path));
    if (id >= 0)
        state.folders[id] = listingOf(real(path));
    return 0;
}

int doRelease(const char *, fuse_file_info *file)
{
    ::close(int(file->fh));
    return 0;
}

int doMkdir(const char *path, mode_t mode)
{
    if (const int refused = change("mkdir", path))
        return refused;
    if (::mkdir(real(path).c_str(), mode) != 0)
        return -errno;
    freshId(real(path));
    return 0;
}

int doUnlink(const char *path)
{
    if (const int refused = change("unlink", path, nullptr, Room::Freed))
        return refused;
    return result(::unlink(real(path).c_str()));
}

int doRmdir(const char *path)
{
    if (const int refused = change("rmdir", path, nullptr, Room::Freed))
        return refused;
    return result(::rmdir(real(path).c_str()));
}

int doRename(const char *from, const char *to, unsigned int flags)
{
    if (const int refused = change("rename", from, to, Room::Freed))
        return refused;
    return result(::renameat2(AT_FDCWD, real(from).c_str(), AT_FDCWD, real(to).c_str(), flags));
}

int doLink(const char *from, const char *to)
{
    if (const int refused = change("link", from, to))
        return refused;
    return result(::link(real(from).c_str(), real(to).c_str()));
}

int doChmod(const char *path, mode_t mode, fuse_file_info *)
{
    return result(::chmod(real(path).c_str(), mode));
}

int doChown(const char *path, uid_t user, gid_t group, fuse_file_info *)
{
    return result(::lchown(real(path).c_str(), user, group));
}

int doUtimens(const char *path, const struct timespec times[2], fuse_file_info *)
{
    return result(::utimensat(AT_FDCWD, real(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int doStatfs(const char *, struct statvfs *info)
{
    return result(::statvfs(state.backing.c_str(), info));
}

int doAccess(const char *path, int mode)
{
    return result(::access(real(path).c_str(), mode));
}

// KIND:TEXT:K
void parseFullAt(const std::string &option)
{
    const size_t first = option.find(':');
    const size_t last = option.rfind(':');
    if (first == std::string::npos || last == first)
        return;
    state.fullKind = option.substr(0, first);
    state.fullText = option.substr(first + 1, last - first - 1);
    state.fullOccurrence = std::atol(option.c_str() + last + 1);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s BACKING MOUNTPOINT LOG [--cut-at N] [--full-at KIND:TEXT:K]\n", argv[0]);
        return 2;
    }
    char *resolved = ::realpath(argv[1], nullptr);
    if (!resolved) {
        std::perror(argv[1]);
        return 2;
    }
    state.backing = resolved;
    std::free(resolved);
    for (int index = 4; index + 1 < argc; index += 2) {
        if (std::strcmp(argv[index], "--cut-at") == 0)
            state.cutAt = std::atol(argv[index + 1]);
        else if (std::strcmp(argv[index], "--full-at") == 0)
            parseFullAt(argv[index + 1]);
    }
    state.log = std::fopen(argv[3], "w");
    if (!state.log) {
        std::perror(argv[3]);
        return 2;
    }
    // A test that dies (its time-out) takes the mount with it: libfuse
    // unmounts on SIGTERM.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    state.rootId = idOf(state.backing);
    recordTree(state.backing, state.rootId);

    fuse_operations operations {};
    operations.init = doInit;
    operations.getattr = doGetattr;
    operations.readdir = doReaddir;
    operations.open = doOpen;
    operations.create = doCreate;
    operations.read = doRead;
    operations.write = doWrite;
    operations.truncate = doTruncate;
    operations.fsync = doFsync;
    operations.fsyncdir = doFsyncdir;
    operations.release = doRelease;
    operations.mkdir = doMkdir;
    operations.unlink = doUnlink;
    operations.rmdir = doRmdir;
    operations.rename = doRename;
    operations.link = doLink;
    operations.chmod = doChmod;
    operations.chown = doChown;
    operations.utimens = doUtimens;
    operations.statfs = doStatfs;
    operations.access = doAccess;

    char *fuseArguments[] = {argv[0], argv[2], const_cast<char *>("-f"), const_cast<char *>("-s"), const_cast<char *>("-o"),
        const_cast<char *>("fsname=powercutfs"), nullptr};
    const int status = fuse_main(6, fuseArguments, &operations, nullptr);
    if (state.cut)
        afterReboot();
    std::fprintf(state.log, "end %ld\n", state.changes);
    std::fclose(state.log);
    return status;
}
