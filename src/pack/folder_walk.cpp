#include "pack/folder_walk.hpp"

#include "level/level_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The folders held open at once on the way down; each deeper one costs an
// open of ".." on the way back up.
constexpr std::size_t FOLDERS_OPEN_AT_MOST = 16;

static bool is_level_name(const std::string &name)
{
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".lvl") == 0;
}

// Returns 0, or why the entries cannot be read.
static int read_entries(int fd, std::vector<FolderEntry> *entries)
{
    // The listing gets a descriptor of its own, which it closes.
    int listed = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (listed == -1)
        return errno;
    DIR *listing = fdopendir(listed);
    if (listing == nullptr) {
        int error = errno;
        close(listed);
        return error;
    }
    errno = 0;
    while (const struct dirent *entry = readdir(listing))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            entries->push_back({entry->d_name, entry->d_type});
    int error = errno;
    closedir(listing);
    std::sort(entries->begin(), entries->end(),
              [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    return error;
}

static void close_to_spare(WalkedFolder *folder)
{
    struct stat info;
    if (fstat(folder->fd, &info) == 0) {
        folder->device = info.st_dev;
        folder->inode = info.st_ino;
    }
    close(folder->fd);
    folder->fd = -1;
}

// Opens the folder whose path walk->path holds, reads its entries and puts
// it at the bottom of the way down. Returns 0, or why it cannot be read,
// with nothing left open.
static int enter_folder(FolderWalk *walk, int parent, const char *name, int flags)
{
    int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    int error = fd == -1 ? errno : keep_off_standard_streams(&fd);
    WalkedFolder folder{fd, 0, 0, walk->path.size(), {}, 0};
    if (error == 0 && (error = read_entries(fd, &folder.entries)) != 0)
        close(fd);
    if (error != 0)
        return error;
    if (walk->down.size() - walk->first_open == FOLDERS_OPEN_AT_MOST)
        close_to_spare(&walk->down[walk->first_open++]);
    walk->down.push_back(std::move(folder));
    return 0;
}

// Back up from the folder at the bottom; one closed to spare is opened
// again through "..", and must be the folder it was.
static void leave_folder(FolderWalk *walk)
{
    int left = walk->down.back().fd;
    walk->down.pop_back();
    if (!walk->down.empty() && walk->down.back().fd == -1) {
        WalkedFolder &folder = walk->down.back();
        int fd = openat(left, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat info;
        if (fd != -1 && keep_off_standard_streams(&fd) == 0 && fstat(fd, &info) == 0 &&
            info.st_dev == folder.device && info.st_ino == folder.inode) {
            folder.fd = fd;
            walk->first_open = walk->down.size() - 1;
        } else {
            if (fd != -1)
                close(fd);
            walk->lost = true;
        }
    }
    close(left);
}

int start_walk(FolderWalk *walk, const std::string &folder)
{
    walk->path = folder;
    walk->down.clear();
    walk->first_open = 0;
    walk->lost = false;
    return enter_folder(walk, AT_FDCWD, folder.c_str(), 0);
}

WalkStep walk_on(FolderWalk *walk)
{
    while (!walk->down.empty()) {
        WalkedFolder &folder = walk->down.back();
        if (walk->lost) {
            bool levels_left = folder.next < folder.entries.size();
            walk->path.resize(folder.path_size);
            if (folder.fd != -1)
                close(folder.fd);
            walk->down.pop_back();
            if (levels_left)
                return {WALK_FOLDER_LOST, -1, nullptr, 0};
            continue;
        }
        if (folder.next == folder.entries.size()) {
            leave_folder(walk);
            continue;
        }
        const FolderEntry &entry = folder.entries[folder.next++];
        walk->path.resize(folder.path_size);
        if (walk->path.back() != '/')
            walk->path += '/';
        walk->path += entry.name;
        const char *name = entry.name.c_str();
        unsigned char type = entry.type;
        struct stat info;
        if (type == DT_UNKNOWN) {
            if (fstatat(folder.fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0)
                type = IFTODT(info.st_mode);
            else if (!is_level_name(entry.name))
                return {WALK_FOLDER_UNREAD, folder.fd, name, errno};
        }
        if (type == DT_DIR) {
            if (int error = enter_folder(walk, folder.fd, name, O_NOFOLLOW))
                return {WALK_FOLDER_UNREAD, folder.fd, name, error};
            continue;
        }
        if (is_level_name(entry.name) &&
            !(type == DT_LNK && fstatat(folder.fd, name, &info, 0) == 0 && S_ISDIR(info.st_mode)))
            return {WALK_LEVEL, folder.fd, name, 0};
    }
    return {WALK_OVER, -1, nullptr, 0};
}

void end_walk(FolderWalk *walk)
{
    for (const WalkedFolder &folder : walk->down)
        if (folder.fd != -1)
            close(folder.fd);
    walk->down.clear();
}

// ---- Which paths are folders ------------------------------------------------

// The paths in one folder from which its entries are read rather than
// each path asked: reading a folder of thousands costs as much as a few
// dozen questions.
constexpr std::size_t PATHS_WORTH_A_LISTING = 64;

static bool is_folder_by_stat(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

constexpr unsigned char TYPE_UNTOLD = DT_UNKNOWN;

// The type of the entry named in the entries (sorted by name), DT_UNKNOWN
// where none is.
static unsigned char type_listed(const std::vector<FolderEntry> &entries, const std::string &name)
{
    auto entry = std::lower_bound(entries.begin(), entries.end(), name,
                                  [](const FolderEntry &a, const std::string &b) { return a.name < b; });
    return entry != entries.end() && entry->name == name ? entry->type : TYPE_UNTOLD;
}

// Which of the paths at the places given, all in the folder, are folders.
static void tell_folders_in(const std::string &folder, const std::vector<std::size_t> &places,
                            const std::vector<std::string> &paths, std::vector<bool> *folders)
{
    std::vector<FolderEntry> entries;
    bool listed = false;
    if (places.size() >= PATHS_WORTH_A_LISTING) {
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        listed = fd != -1 && read_entries(fd, &entries) == 0;
        if (fd != -1)
            close(fd);
    }
    for (std::size_t at : places) {
        const std::string &path = paths[at];
        const unsigned char type =
            listed ? type_listed(entries, path.substr(path.rfind('/') + 1)) : TYPE_UNTOLD;
        // A folder is asked too, so that one its user may not reach is
        // told as it is when few paths name it: as no folder.
        (*folders)[at] = (type == DT_DIR || type == DT_UNKNOWN || type == DT_LNK) && is_folder_by_stat(path);
    }
}

std::vector<bool> folders_among(const std::vector<std::string> &paths)
{
    std::vector<bool> folders(paths.size(), false);
    // The places of the paths by their folder: "pack" for "pack/1.lvl", "."
    // for "1.lvl", "/" for "/1.lvl"; a path that ends in '/' is a folder's
    // own, asked alone.
    std::map<std::string, std::vector<std::size_t>> by_folder;
    for (std::size_t at = 0; at < paths.size(); at++) {
        const std::string &path = paths[at];
        const std::size_t slash = path.rfind('/');
        if (path == "-")
            continue;
        if (slash != std::string::npos && slash + 1 == path.size())
            folders[at] = is_folder_by_stat(path);
        else
            by_folder[slash == std::string::npos ? "."
                      : slash == 0               ? "/"
                                                 : path.substr(0, slash)]
                .push_back(at);
    }
    for (const auto &[folder, places] : by_folder)
        tell_folders_in(folder, places, paths, &folders);
    return folders;
}
