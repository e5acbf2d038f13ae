#include "level/level_copies.hpp"

#include "level/level_file.hpp"
#include "level/safe_write.hpp"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string kept_original_path;

// A copy is as private as the level file it comes from, and its owner may
// work on it.
static mode_t permissions_for_copy()
{
    struct stat info;
    if (stat(level_path, &info) == 0 && S_ISREG(info.st_mode))
        return (info.st_mode & 0777) | S_IRUSR | S_IWUSR;
    return permissions_for_new_file();
}

int save_recovery_copy(std::string *copy_path)
{
    return create_new_file(std::string(level_path) + ".save", format_level(), permissions_for_copy(),
                           copy_path);
}

// The bytes of the regular file at the level path; *missing when there is
// none (deleted since it was loaded, or replaced by something else).
static int read_level_file(std::string *bytes, bool *missing)
{
    *missing = false;
    int fd = open(level_path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *missing = errno == ENOENT;
        return *missing ? 0 : errno;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        *missing = true;
        return 0;
    }
    char buffer[65536];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        bytes->append(buffer, static_cast<std::string::size_type>(got));
    int error = got < 0 ? errno : 0;
    close(fd);
    return error;
}

int keep_damaged_original()
{
    if (!level_damaged || !kept_original_path.empty())
        return 0;
    std::string bytes;
    bool missing = false;
    int error = read_level_file(&bytes, &missing);
    if (error != 0 || missing)
        return error;
    return create_new_file(std::string(level_path) + ".orig", bytes, permissions_for_copy(),
                           &kept_original_path);
}
