#include "level/safe_write.hpp"

#include <cerrno>
#include <climits> // NAME_MAX
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

constexpr int MAX_NUMBERED_NAMES = 9999;
constexpr std::size_t COPY_BUFFER_SIZE = 65536;

static int last_error()
{
    return errno != 0 ? errno : EIO;
}

std::string folder_of(const std::string &path)
{
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string name_of(const std::string &path)
{
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string copy_name(const std::string &path, const std::string &suffix)
{
    long limit = pathconf(folder_of(path).c_str(), _PC_NAME_MAX);
    if (limit <= 0)
        limit = NAME_MAX;
    std::string name = name_of(path);
    std::size_t room = static_cast<std::size_t>(limit) > suffix.size() ? limit - suffix.size() : 0;
    return path.substr(0, path.size() - name.size()) + name.substr(0, room) + suffix;
}

mode_t permissions_for_new_file()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

int open_without_fifo_wait(const char *path, int flags, int *fd)
{
    *fd = open(path, flags | O_NONBLOCK | O_CLOEXEC);
    if (*fd < 0)
        return last_error();
    if (fcntl(*fd, F_SETFL, fcntl(*fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        int error = last_error();
        close(*fd);
        *fd = -1;
        return error;
    }
    return 0;
}

// An interrupt, a hangup or a termination that comes while a file is being
// written takes effect once the temporary file is in place or gone.
static sigset_t hold_interrupts()
{
    sigset_t held;
    sigset_t before;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &before);
    return before;
}

static void release_interrupts(const sigset_t &before)
{
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

static int write_all(int fd, const char *data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        ssize_t written = write(fd, data + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? last_error() : EIO;
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

// Copies what is left to read from one file to another, in the kernel
// where it can, else through a buffer of fixed size.
static int copy_all(int from, int to)
{
    for (;;) {
        // A mebibyte at a time: any size works, and this one keeps a signal
        // from waiting long for a huge file.
        ssize_t copied = copy_file_range(from, nullptr, to, nullptr, 1 << 20, 0);
        if (copied == 0)
            return 0;
        if (copied > 0 || errno == EINTR)
            continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
            return last_error();
        break;
    }
    static char buffer[COPY_BUFFER_SIZE];
    for (;;) {
        ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? last_error() : 0;
        int error = write_all(to, buffer, static_cast<std::size_t>(got));
        if (error != 0)
            return error;
    }
}

// What a new file is filled with: the text, or, when there is none, what
// is left to read from source_fd.
struct Content {
    const std::string *text;
    int source_fd;
};

static int fill(int fd, const Content &content)
{
    return content.text != nullptr ? write_all(fd, content.text->data(), content.text->size())
                                   : copy_all(content.source_fd, fd);
}

// Flushes the file to disk and closes it, either way; returns the first
// error, the one given included.
static int flush_and_close(int fd, int error)
{
    // fsync means nothing to a FIFO or a terminal, which answer EINVAL.
    if (error == 0 && fsync(fd) != 0 && errno != EINVAL)
        error = last_error();
    if (close(fd) != 0 && error == 0)
        error = last_error();
    return error;
}

// Makes a new name in the folder last through a crash, where the folder
// can be opened. That is all it can do: the file already has its name, so
// a folder the user may enter but not list (mode 0300, a drop folder) does
// not make the save a failure.
static void sync_folder(const std::string &folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

// Follows symbolic links to the file they finally name, which need not
// exist yet, so that a save replaces that file and the links stay as they
// are.
static int resolve_links(const std::string &path, std::string *resolved)
{
    std::string current = path;
    // The kernel gives up after 40 links too (ELOOP), so a loop ends alike.
    for (int hops = 0; hops < 40; hops++) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            *resolved = current;
            return 0;
        }
        std::string target(static_cast<std::string::size_type>(info.st_size) + 1, '\0');
        ssize_t length = readlink(current.c_str(), &target[0], target.size());
        if (length < 0)
            return last_error();
        target.resize(static_cast<std::string::size_type>(length));
        if (target[0] != '/')
            target.insert(0, folder_of(current) + "/");
        current = target;
    }
    return ELOOP;
}

// A hidden temporary file beside the file it stands in for. Its name is
// cut well short of the folder's name limit, to leave room for the dot and
// the random part.
static int open_temporary(const std::string &beside, std::string *temporary, int *fd)
{
    *temporary = folder_of(beside) + "/." + name_of(beside).substr(0, 200) + ".XXXXXX";
    *fd = mkstemp(&(*temporary)[0]);
    return *fd >= 0 ? 0 : last_error();
}

// The temporary file takes the old file's owner and group, or says it
// cannot (EPERM: the old file belongs to someone else).
static int take_owner(int fd, const struct stat &old)
{
    struct stat mine;
    if (fstat(fd, &mine) != 0)
        return last_error();
    if (mine.st_uid == old.st_uid && mine.st_gid == old.st_gid)
        return 0;
    return fchown(fd, old.st_uid, old.st_gid) != 0 ? last_error() : 0;
}

// The new content goes to a temporary file beside the target, which only
// takes the target's name once it is complete and on disk: a crash or a
// failed write leaves the old file whole. The temporary file must be able
// to carry the old file's owner, group and permission bits; where it
// cannot, or where the folder takes no new file, *in_place_instead says
// that the target must be written in place. old is nullptr for a target
// that does not exist yet.
static int replace_atomically(const std::string &target, const std::string &content, const struct stat *old,
                              bool *in_place_instead)
{
    *in_place_instead = false;
    std::string temporary;
    int fd = -1;
    int error = open_temporary(target, &temporary, &fd);
    if (error != 0) {
        *in_place_instead = old != nullptr && (error == EACCES || error == EPERM);
        return error;
    }
    error = old != nullptr ? take_owner(fd, *old) : 0;
    *in_place_instead = error == EPERM;
    mode_t mode = old != nullptr ? old->st_mode & 07777 : permissions_for_new_file();
    if (error == 0 && fchmod(fd, mode) != 0)
        error = last_error();
    if (error == 0)
        error = write_all(fd, content.data(), content.size());
    error = flush_and_close(fd, error);
    if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0)
        error = last_error();
    if (error != 0) {
        unlink(temporary.c_str());
        return error;
    }
    sync_folder(folder_of(target));
    return 0;
}

int check_room(off_t length, off_t old_size, const struct statvfs &space, bool privileged)
{
    // A file system that counts no blocks at all (ramfs) cannot tell.
    if (length <= old_size || space.f_blocks == 0)
        return 0;
    // The growth may start a new block part filled by the old end, so one
    // block more than the growth itself is asked for.
    unsigned long long needed = static_cast<unsigned long long>(length - old_size) + space.f_frsize;
    unsigned long long free_blocks = privileged ? space.f_bfree : space.f_bavail;
    return needed > free_blocks * space.f_frsize ? ENOSPC : 0;
}

// Makes sure a write of length bytes from the start cannot run out of room
// part way: the blocks are reserved where the file system can do that, and
// the free space is checked where it cannot.
static int reserve_room(int fd, off_t length)
{
    if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length) == 0)
        return 0;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return last_error();
    struct stat info;
    struct statvfs space;
    if (fstat(fd, &info) != 0 || fstatvfs(fd, &space) != 0)
        return last_error();
    return check_room(length, info.st_size, space, geteuid() == 0);
}

// For what a rename would break or could not keep as it is. A FIFO nobody
// reads fails at once (ENXIO) instead of hanging the editor. A regular file
// is only touched once the room for the new content is sure, and what an
// older, longer content left past the new end is cut off last.
static int write_in_place(const std::string &target, const std::string &content)
{
    int fd = -1;
    int error = open_without_fifo_wait(target.c_str(), O_WRONLY, &fd);
    if (error != 0)
        return error;
    struct stat info;
    if (fstat(fd, &info) != 0)
        return flush_and_close(fd, last_error());
    bool regular = S_ISREG(info.st_mode);
    off_t length = static_cast<off_t>(content.size());
    error = regular ? reserve_room(fd, length) : 0;
    if (error == 0)
        error = write_all(fd, content.data(), content.size());
    if (error == 0 && regular && ftruncate(fd, length) != 0)
        error = last_error();
    return flush_and_close(fd, error);
}

static int replace_file_now(const std::string &path, const std::string &content)
{
    std::string target;
    int error = resolve_links(path, &target);
    if (error != 0)
        return error;
    struct stat info;
    if (stat(target.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return last_error();
        bool unused;
        return replace_atomically(target, content, nullptr, &unused);
    }
    if (!S_ISREG(info.st_mode) || info.st_nlink > 1)
        return write_in_place(target, content);
    // A rename would get past the file's own protection.
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return last_error();
    bool in_place_instead = false;
    error = replace_atomically(target, content, &info, &in_place_instead);
    return in_place_instead ? write_in_place(target, content) : error;
}

int replace_file(const std::string &path, const std::string &content)
{
    sigset_t before = hold_interrupts();
    int error = replace_file_now(path, content);
    release_interrupts(before);
    return error;
}

// Gives the finished temporary file the name, unless the name is taken
// (EEXIST). A hard link claims it atomically; where the file system has
// no hard links, a rename that refuses to replace does. The errors that
// say the name or its folder is the trouble, not the file system's lack
// of hard links, are final: a rename would fail the same way.
static int claim_name(const std::string &temporary, const std::string &name)
{
    if (link(temporary.c_str(), name.c_str()) == 0)
        return 0;
    int error = last_error();
    if (error == EEXIST || error == ENOENT || error == EACCES || error == ENAMETOOLONG)
        return error;
    return renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0
               ? 0
               : last_error();
}

static int create_new(const std::string &beside, const std::string &suffix, const Content &content,
                      mode_t mode, std::string *created)
{
    std::string temporary;
    int fd = -1;
    int error = open_temporary(beside, &temporary, &fd);
    if (error != 0)
        return error;
    error = fchmod(fd, mode) != 0 ? last_error() : 0;
    if (error == 0)
        error = fill(fd, content);
    error = flush_and_close(fd, error);
    std::string name = copy_name(beside, suffix);
    for (int number = 1; error == 0; number++) {
        error = claim_name(temporary, name);
        if (error != EEXIST || number > MAX_NUMBERED_NAMES)
            break;
        name = copy_name(beside, suffix + "." + std::to_string(number));
        error = 0;
    }
    unlink(temporary.c_str());
    if (error != 0)
        return error;
    sync_folder(folder_of(beside));
    *created = name;
    return 0;
}

int create_new_file(const std::string &beside, const std::string &suffix, const std::string &content,
                    mode_t mode, std::string *created)
{
    sigset_t before = hold_interrupts();
    int error = create_new(beside, suffix, Content{&content, -1}, mode, created);
    release_interrupts(before);
    return error;
}

int copy_to_new_file(const std::string &beside, const std::string &suffix, int source_fd, mode_t mode,
                     std::string *created)
{
    sigset_t before = hold_interrupts();
    int error = create_new(beside, suffix, Content{nullptr, source_fd}, mode, created);
    release_interrupts(before);
    return error;
}
