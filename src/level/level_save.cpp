#include "level/level_save.hpp"

#include "level/level_file.hpp"
#include "level/safe_write.hpp"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

constexpr const char *RECOVERY_SUFFIX = ".save";
constexpr const char *ORIGINAL_SUFFIX = ".orig";

static FileVersion version_of(const struct stat &info)
{
    return FileVersion{true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

static FileVersion version_on_disk()
{
    struct stat info;
    if (stat(level_path, &info) != 0 || !S_ISREG(info.st_mode))
        return FileVersion{};
    return version_of(info);
}

void load_level_for_editing(SavePolicy *policy)
{
    LevelLoad load = load_level();
    std::memcpy(policy->unedited, level_grid, sizeof policy->unedited);
    policy->read = load.read.error == ENOENT ? Outcome{} : load.read;
    // A file that could not be read is still the version the user was told
    // of: only another change to it is a change on disk.
    policy->loaded_version = load.regular ? version_of(load.info) : version_on_disk();
    policy->loaded_file_damaged = load.damaged;
    policy->kept_original_path.clear();
}

bool level_has_edits(const SavePolicy &policy)
{
    return std::memcmp(policy.unedited, level_grid, sizeof level_grid) != 0;
}

// A file deleted since, and anything that is not a regular file, is no
// change; a file where there was none is, since no file's inode is 0.
static bool changed_on_disk(const SavePolicy &policy)
{
    FileVersion now = version_on_disk();
    const FileVersion &was = policy.loaded_version;
    return now.regular &&
           (now.device != was.device || now.inode != was.inode || now.size != was.size ||
            now.modified.tv_sec != was.modified.tv_sec || now.modified.tv_nsec != was.modified.tv_nsec);
}

// A copy is as private as the level file it comes from, and its owner may
// work on it.
static mode_t permissions_for_copy(const char *path)
{
    struct stat info;
    if (stat(path, &info) == 0 && S_ISREG(info.st_mode))
        return (info.st_mode & 0777) | S_IRUSR | S_IWUSR;
    return permissions_for_new_file();
}

// The bytes of the regular file now at the level path go to a new
// "<path>.orig". A file deleted since, or replaced by something else, has
// nothing left to keep.
static Outcome keep_damaged_original(SavePolicy *policy)
{
    int fd;
    struct stat info;
    const int error = open_level_file(level_path, &fd, &info).error;
    if (error != 0)
        return outcome_of(STEP_KEEP_ORIGINAL, error == ENOENT || error == EISDIR ? 0 : error, level_path);
    Outcome copy = S_ISREG(info.st_mode)
                       ? copy_to_new_file(level_path, ORIGINAL_SUFFIX, fd, permissions_for_copy(level_path))
                       : Outcome{};
    close(fd);
    policy->kept_original_path = copy.kept;
    return outcome_of(STEP_KEEP_ORIGINAL, copy.error, level_path);
}

SaveResult save_level(SavePolicy *policy, const SaveConsent &consent)
{
    if (policy->read.error != 0 && !consent.overwrite_unread_file)
        return SaveResult{SAVE_UNREAD_FILE, {}};
    if (!consent.overwrite_changed_file && changed_on_disk(*policy))
        return SaveResult{SAVE_CHANGED_ON_DISK, {}};
    if (policy->loaded_file_damaged && policy->kept_original_path.empty() && !consent.lose_damaged_original) {
        Outcome kept = keep_damaged_original(policy);
        if (kept.error != 0)
            return SaveResult{SAVE_UNWARNED, kept};
    }
    SaveResult result{SAVE_UNWARNED, write_level_keeping_copy(level_path, level_grid)};
    // Whatever a failed save of the editor's own left on disk is not
    // another program's work: the next 'q' need not warn of it.
    if (result.outcome.error != 0)
        policy->loaded_version = version_on_disk();
    return result;
}

// The level on disk is not the one in memory, or not surely: the level is
// kept before anything else can end the program.
Outcome write_level_keeping_copy(const char *path, const Grid &grid)
{
    Outcome outcome = write_level_file(path, grid);
    if (outcome.error != 0 && outcome.left != FILE_AS_IT_WAS)
        outcome.kept =
            create_new_file(path, RECOVERY_SUFFIX, format_grid(grid), permissions_for_copy(path)).kept;
    return outcome;
}

Outcome save_recovery_copy()
{
    return create_new_file(level_path, RECOVERY_SUFFIX, format_grid(level_grid),
                           permissions_for_copy(level_path));
}

// Whether the name is one that save_recovery_copy gives: the level file's
// name (cut where it had to be), ".save", and perhaps "." and a number.
static bool is_recovery_copy_name(const std::string &name)
{
    std::string::size_type at = name.rfind(RECOVERY_SUFFIX);
    if (at == std::string::npos)
        return false;
    std::string suffix = name.substr(at);
    std::string number = suffix.substr(std::strlen(RECOVERY_SUFFIX));
    if (!number.empty() && (number[0] != '.' || number.size() < 2 ||
                            number.find_first_not_of("0123456789", 1) != std::string::npos))
        return false;
    return name_of(copy_name(level_path, suffix)) == name;
}

static bool newer(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

bool find_newer_recovery_copy(std::string *name)
{
    struct stat info;
    struct timespec newest {};
    if (stat(level_path, &info) == 0)
        newest = info.st_mtim;
    std::string folder = folder_of(level_path);
    DIR *entries = opendir(folder.c_str());
    if (entries == nullptr)
        return false;
    bool found = false;
    while (const struct dirent *entry = readdir(entries)) {
        std::string entry_name = entry->d_name;
        if (!is_recovery_copy_name(entry_name) || fstatat(dirfd(entries), entry->d_name, &info, 0) != 0 ||
            !S_ISREG(info.st_mode) || !newer(info.st_mtim, newest))
            continue;
        newest = info.st_mtim;
        *name = entry_name;
        found = true;
    }
    closedir(entries);
    return found;
}
