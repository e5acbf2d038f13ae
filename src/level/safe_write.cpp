#include "level/safe_write.hpp"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

constexpr int MAX_NUMBERED_NAMES = 9999;

static int last_error()
{
    return errno != 0 ? errno : EIO;
}

static std::string folder_of(const std::string &path)
{
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

static std::string name_of(const std::string &path)
{
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t permissions_for_new_file()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

static int write_all(int fd, const std::string &content)
{
    std::string::size_type done = 0;
    while (done < content.size()) {
        ssize_t written = write(fd, content.data() + done, content.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? last_error() : EIO;
        done += static_cast<std::string::size_type>(written);
    }
    return 0;
}

// Writes the content, flushes it to disk and closes the file; returns 0 or
// an errno value. The file is closed either way. With cut_to_length, what an
// older, longer file left past the new end is cut off, only once the new
// content is in, so a failed write spoils as little as it can.
static int write_and_close(int fd, const std::string &content, bool cut_to_length)
{
    int error = write_all(fd, content);
    if (error == 0 && cut_to_length && ftruncate(fd, static_cast<off_t>(content.size())) != 0)
        error = last_error();
    // fsync means nothing to a FIFO or a terminal, which answer EINVAL.
    if (error == 0 && fsync(fd) != 0 && errno != EINVAL)
        error = last_error();
    if (close(fd) != 0 && error == 0)
        error = last_error();
    return error;
}

static int sync_folder(const std::string &folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return last_error();
    int error = fsync(fd) != 0 && errno != EINVAL ? last_error() : 0;
    close(fd);
    return error;
}

// Follows symbolic links to the file they finally name, which need not
// exist yet, so that a save replaces that file and leaves the links be.
static int resolve_links(const std::string &path, std::string *resolved)
{
    std::string current = path;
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

// A hidden temporary file beside the file it stands in for.
static int open_temporary(const std::string &beside, std::string *temporary)
{
    *temporary = folder_of(beside) + "/." + name_of(beside).substr(0, 200) + ".XXXXXX";
    int fd = mkstemp(&(*temporary)[0]);
    return fd >= 0 ? fd : -last_error();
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

enum Outcome { DONE, FAILED, WRITE_IN_PLACE };

// The new content goes to a temporary file beside the target, which only
// takes the target's name once it is complete and on disk: a crash or a
// failed write leaves the old file whole. The temporary file must be able
// to carry the old file's owner, group and permission bits; where it
// cannot, or where the folder takes no new file, the target is written in
// place instead. old is nullptr for a target that does not exist yet.
static Outcome replace_atomically(const std::string &target, const std::string &content,
                                  const struct stat *old, int *error)
{
    std::string temporary;
    int fd = open_temporary(target, &temporary);
    if (fd < 0) {
        *error = -fd;
        return old && (*error == EACCES || *error == EPERM) ? WRITE_IN_PLACE : FAILED;
    }
    *error = old ? take_owner(fd, *old) : 0;
    if (*error == EPERM) {
        close(fd);
        unlink(temporary.c_str());
        return WRITE_IN_PLACE;
    }
    mode_t mode = old ? old->st_mode & 07777 : permissions_for_new_file();
    if (*error == 0 && fchmod(fd, mode) != 0)
        *error = last_error();
    if (*error == 0)
        *error = write_and_close(fd, content, false);
    else
        close(fd);
    if (*error == 0 && rename(temporary.c_str(), target.c_str()) != 0)
        *error = last_error();
    if (*error != 0) {
        unlink(temporary.c_str());
        return FAILED;
    }
    *error = sync_folder(folder_of(target));
    return *error == 0 ? DONE : FAILED;
}

// For what a rename would break or could not keep as it is. A FIFO nobody
// reads fails at once (ENXIO) instead of hanging the editor.
static int write_in_place(const std::string &target, const std::string &content, bool regular)
{
    int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return last_error();
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        int error = last_error();
        close(fd);
        return error;
    }
    return write_and_close(fd, content, regular);
}

int replace_file(const std::string &path, const std::string &content)
{
    std::string target;
    int error = resolve_links(path, &target);
    if (error != 0)
        return error;
    struct stat info;
    if (stat(target.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return last_error();
        replace_atomically(target, content, nullptr, &error);
        return error;
    }
    bool regular = S_ISREG(info.st_mode);
    if (!regular || info.st_nlink > 1)
        return write_in_place(target, content, regular);
    // A rename would get past the file's own protection.
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return last_error();
    if (replace_atomically(target, content, &info, &error) == WRITE_IN_PLACE)
        return write_in_place(target, content, true);
    return error;
}

// Gives the finished temporary file the name, unless the name is taken
// (EEXIST). A hard link claims it atomically; where the file system has
// no hard links, a rename that refuses to replace does.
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

int create_new_file(const std::string &base, const std::string &content, mode_t mode, std::string *created)
{
    std::string temporary;
    int fd = open_temporary(base, &temporary);
    if (fd < 0)
        return -fd;
    int error = fchmod(fd, mode) != 0 ? last_error() : 0;
    if (error == 0)
        error = write_and_close(fd, content, false);
    else
        close(fd);
    std::string name = base;
    for (int number = 1; error == 0; number++) {
        error = claim_name(temporary, name);
        if (error != EEXIST || number > MAX_NUMBERED_NAMES)
            break;
        name = base + "." + std::to_string(number);
        error = 0;
    }
    unlink(temporary.c_str());
    if (error == 0)
        error = sync_folder(folder_of(base));
    if (error == 0)
        *created = name;
    return error;
}
