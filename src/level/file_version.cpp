/*
 * Keeps one static record of the level file's device, inode, size and nanosecond modification
 * time: remember_loaded_version or remember_version_on_disk set it, and level_file_changed_on_disk
 * compares the file now at level_path with it.
 */
#include "level/file_version.hpp"

#include "level/level_file.hpp"

struct FileVersion {
    bool regular;
    dev_t device;
    ino_t inode;
    off_t size;
    time_t modified_seconds;
    long modified_nanoseconds;
};

static FileVersion loaded_version;

void remember_loaded_version(const struct stat *info)
{
    // Cleared first, so that after nullptr the record has regular false and any regular file found
    // later counts as changed.
    loaded_version = FileVersion{};
    if (info == nullptr)
        return;
    loaded_version = FileVersion{true,          info->st_dev,         info->st_ino,
                                 info->st_size, info->st_mtim.tv_sec, info->st_mtim.tv_nsec};
}

void remember_version_on_disk()
{
    struct stat info;
    bool regular = stat(level_path, &info) == 0 && S_ISREG(info.st_mode);
    remember_loaded_version(regular ? &info : nullptr);
}

bool level_file_changed_on_disk()
{
    struct stat info;
    if (stat(level_path, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const FileVersion &was = loaded_version;
    return !was.regular || info.st_dev != was.device || info.st_ino != was.inode ||
           info.st_size != was.size || info.st_mtim.tv_sec != was.modified_seconds ||
           info.st_mtim.tv_nsec != was.modified_nanoseconds;
}
