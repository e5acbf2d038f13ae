#include "level/safe_write.hpp"

#include "level/input.hpp"

#include <cerrno>
#include <climits> // NAME_MAX, SHRT_MAX, SSIZE_MAX
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// Enough copies of one level for anybody; past them a copy fails (EEXIST)
// instead of searching on.
constexpr int MAX_NUMBERED_NAMES = SHRT_MAX;
// A save follows as many symbolic links as the kernel would (after that,
// ELOOP), so a loop of links ends alike.
constexpr int MOST_LINKS_FOLLOWED = 40;

// The errno value of a call that answers -1 on failure; 0 when it did not
// fail.
static int error_of(long result)
{
    return result == -1 ? errno : 0;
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

// No suffix comes near the limit, so the room left for the name is never
// less than nothing. A name cut short is cut before a character in UTF-8
// that would not fit whole, so that the copy's name shows as the name does.
std::string copy_name(const std::string &path, const std::string &suffix)
{
    long limit = pathconf(folder_of(path).c_str(), _PC_NAME_MAX);
    if (limit == -1)
        limit = NAME_MAX;
    std::string name = name_of(path);
    std::size_t room = static_cast<std::size_t>(limit) - suffix.size();
    // A character in UTF-8 is at most four bytes: its lead byte lies at most
    // three continuation bytes back.
    for (int back = 0; room < name.size() && back < 3 && (name[room] & 0xC0) == 0x80; back++)
        room--;
    return path.substr(0, path.size() - name.size()) + name.substr(0, room) + suffix;
}

mode_t permissions_for_new_file()
{
    // The umask can only be read by setting it; it is put back at once.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

Outcome open_without_fifo_wait(const char *path, int flags, int *fd)
{
    const Step step = (flags & O_ACCMODE) == O_RDONLY ? STEP_OPEN : STEP_WRITE;
    *fd = open(path, flags | O_NONBLOCK | O_CLOEXEC);
    if (*fd == -1)
        return outcome_of(step, errno, path);
    int error = error_of(fcntl(*fd, F_SETFL, flags));
    if (error != 0) {
        close(*fd);
        *fd = -1;
    }
    return outcome_of(step, error, path);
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

// Signals are held while files are written, so a write that returns has
// written something or failed for good.
static int write_all(int fd, const char *data, std::size_t size, bool *wrote_any = nullptr)
{
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written == -1)
            return errno;
        if (wrote_any != nullptr)
            *wrote_any = true;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

// Copies what is left to read from one file to another, in the kernel
// where it can, else through a buffer.
static int copy_all(int from, int to)
{
    ssize_t copied;
    while ((copied = copy_file_range(from, nullptr, to, nullptr, SSIZE_MAX, 0)) > 0) {}
    if (copied == 0)
        return 0;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
        return errno;
    Input input;
    input_from_fd(&input, from);
    const char *chunk;
    std::size_t size;
    while (take_chunk(&input, &chunk, &size))
        if (int error = write_all(to, chunk, size))
            return error;
    return input.error;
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
    if (error == 0 && fsync(fd) == -1 && errno != EINVAL)
        error = errno;
    int closed = error_of(close(fd));
    return error != 0 ? error : closed;
}

// Makes a new name in the folder last through a crash, where the folder
// can be opened. That is all it can do: the file already has its name, so
// a folder the user may enter but not list (mode 0300, a drop folder) does
// not make the save a failure; fsync and close then fail harmlessly.
static void sync_folder(const std::string &folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fsync(fd);
    close(fd);
}

// Follows symbolic links to the file they finally name, which need not
// exist yet, so that a save replaces that file and the links stay as they
// are.
static int resolve_links(const std::string &path, std::string *resolved)
{
    std::string current = path;
    for (int hops = 0; hops <= MOST_LINKS_FOLLOWED; hops++) {
        struct stat info;
        if (lstat(current.c_str(), &info) == -1 || !S_ISLNK(info.st_mode)) {
            *resolved = current;
            return 0;
        }
        char target[PATH_MAX];
        ssize_t length = readlink(current.c_str(), target, sizeof target);
        if (length == -1)
            return errno;
        std::string next(target, static_cast<std::size_t>(length));
        if (next[0] != '/')
            next.insert(0, folder_of(current).append("/"));
        current = next;
    }
    return ELOOP;
}

// A hidden temporary file beside the file it stands in for.
static int open_temporary(const std::string &beside, std::string *temporary, int *fd)
{
    *temporary = folder_of(beside) + "/.quorvella-edit.XXXXXX";
    *fd = mkstemp(&(*temporary)[0]);
    return error_of(*fd);
}

// The new content goes to a temporary file beside the target, which only
// takes the target's name once it is complete and on disk: a crash or a
// failed write leaves the old file whole. The temporary file must be able
// to carry the old file's owner, group and permission bits; where it
// cannot (EPERM: the old file belongs to someone else), or where the folder
// takes no new file, *in_place_instead says that the target must be written
// in place. old is nullptr for a target that does not exist yet.
static int replace_atomically(const std::string &target, const std::string &content, const struct stat *old,
                              bool *in_place_instead)
{
    std::string temporary;
    int fd;
    int error = open_temporary(target, &temporary, &fd);
    if (error != 0) {
        *in_place_instead = old != nullptr && (error == EACCES || error == EPERM);
        return error;
    }
    error = old != nullptr ? error_of(fchown(fd, old->st_uid, old->st_gid)) : 0;
    *in_place_instead = error == EPERM;
    mode_t mode = old != nullptr ? old->st_mode & 07777 : permissions_for_new_file();
    if (error == 0)
        error = error_of(fchmod(fd, mode));
    if (error == 0)
        error = write_all(fd, content.data(), content.size());
    error = flush_and_close(fd, error);
    if (error == 0)
        error = error_of(rename(temporary.c_str(), target.c_str()));
    if (error != 0) {
        unlink(temporary.c_str());
        return error;
    }
    sync_folder(folder_of(target));
    return 0;
}

int check_room(off_t length, off_t old_size, const struct statvfs &space, uid_t writer)
{
    // A file system that counts no blocks at all (ramfs) cannot tell.
    if (length <= old_size || space.f_blocks == 0)
        return 0;
    // The growth may start a new block part filled by the old end, so one
    // block more than the growth itself is asked for.
    unsigned long long needed = static_cast<unsigned long long>(length - old_size) + space.f_frsize;
    unsigned long long free_blocks = writer == 0 ? space.f_bfree : space.f_bavail;
    return needed > free_blocks * space.f_frsize ? ENOSPC : 0;
}

// Makes sure a write of length bytes from the start cannot run out of room
// part way: the blocks are reserved where the file system can do that, and
// the free space is checked where it cannot.
static int reserve_room(int fd, off_t length, off_t old_size)
{
    if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length) == 0)
        return 0;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    struct statvfs space;
    if (fstatvfs(fd, &space) == -1)
        return errno;
    return check_room(length, old_size, space, geteuid());
}

// For what a rename would break or could not keep as it is. A FIFO nobody
// reads fails at once (ENXIO) instead of hanging the editor. A regular file
// is only touched once the room for the new content is sure, and what an
// older, longer content left past the new end is cut off last. A write that
// fails all the same once it has begun (the room could not be reserved, or
// the disk fails) leaves the file changed, and *left says how.
static int write_in_place(const std::string &target, const std::string &content, FileLeft *left)
{
    int fd;
    int error = open_without_fifo_wait(target.c_str(), O_WRONLY, &fd).error;
    if (error != 0)
        return error;
    struct stat info;
    if (fstat(fd, &info) == -1)
        return flush_and_close(fd, errno);
    bool regular = S_ISREG(info.st_mode);
    off_t length = static_cast<off_t>(content.size());
    error = regular ? reserve_room(fd, length, info.st_size) : 0;
    bool wrote_any = false;
    if (error == 0)
        error = write_all(fd, content.data(), content.size(), &wrote_any);
    if (error != 0) {
        *left = wrote_any ? FILE_CUT_SHORT : FILE_AS_IT_WAS;
        return flush_and_close(fd, error);
    }
    if (regular && info.st_size > length && (error = error_of(ftruncate(fd, length))) != 0) {
        *left = FILE_LEFT_TOO_LONG;
        return flush_and_close(fd, error);
    }
    error = flush_and_close(fd, 0);
    *left = error != 0 ? FILE_NOT_FLUSHED : FILE_AS_IT_WAS;
    return error;
}

static int replace_file_now(const std::string &path, const std::string &content, FileLeft *left)
{
    std::string target;
    int error = resolve_links(path, &target);
    if (error != 0)
        return error;
    struct stat info;
    bool in_place_instead = false;
    if (stat(target.c_str(), &info) == -1)
        return errno == ENOENT ? replace_atomically(target, content, nullptr, &in_place_instead) : errno;
    if (!S_ISREG(info.st_mode) || info.st_nlink > 1)
        return write_in_place(target, content, left);
    // A rename would get past the file's own protection.
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == -1)
        return errno;
    error = replace_atomically(target, content, &info, &in_place_instead);
    return in_place_instead ? write_in_place(target, content, left) : error;
}

Outcome replace_file(const std::string &path, const std::string &content)
{
    FileLeft left = FILE_AS_IT_WAS;
    sigset_t before = hold_interrupts();
    Outcome outcome = outcome_of(STEP_WRITE, replace_file_now(path, content, &left), path);
    release_interrupts(before);
    outcome.left = left;
    return outcome;
}

// Gives the finished temporary file the name, unless the name is taken
// (EEXIST). A hard link claims it atomically; where the file system has
// no hard links, a rename that refuses to replace does. The errors that
// say the name or its folder is the trouble, not the file system's lack
// of hard links, are final: a rename would fail the same way.
static int claim_name(const std::string &temporary, const std::string &name)
{
    int error = error_of(link(temporary.c_str(), name.c_str()));
    if (error == 0 || error == EEXIST || error == ENOENT || error == EACCES || error == ENAMETOOLONG)
        return error;
    return error_of(renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE));
}

static Outcome create_new(const std::string &beside, const std::string &suffix, const Content &content,
                          mode_t mode)
{
    std::string temporary;
    int fd;
    int error = open_temporary(beside, &temporary, &fd);
    if (error != 0)
        return outcome_of(STEP_WRITE, error, copy_name(beside, suffix));
    error = error_of(fchmod(fd, mode));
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
        return outcome_of(STEP_WRITE, error, copy_name(beside, suffix));
    sync_folder(folder_of(beside));
    Outcome made;
    made.kept = name;
    return made;
}

Outcome create_new_file(const std::string &beside, const std::string &suffix, const std::string &content,
                        mode_t mode)
{
    sigset_t before = hold_interrupts();
    Outcome outcome = create_new(beside, suffix, Content{&content, -1}, mode);
    release_interrupts(before);
    return outcome;
}

Outcome copy_to_new_file(const std::string &beside, const std::string &suffix, int source_fd, mode_t mode)
{
    sigset_t before = hold_interrupts();
    Outcome outcome = create_new(beside, suffix, Content{nullptr, source_fd}, mode);
    release_interrupts(before);
    return outcome;
}
