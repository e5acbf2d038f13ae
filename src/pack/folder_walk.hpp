// The level files under a folder, for --check, one at a time: each entry
// is reached from its own folder's descriptor, so that paths of any length
// and folders at any depth are reached, with a bounded number of
// descriptors open.
#ifndef QUORVELLA_PACK_FOLDER_WALK_HPP
#define QUORVELLA_PACK_FOLDER_WALK_HPP

#include <cstddef>
#include <string>
#include <vector>

#include <sys/types.h>

// An entry of a folder: its name and its type as the folder lists it
// (DT_DIR, DT_REG, ...; DT_UNKNOWN where the file system does not say).
struct FolderEntry {
    std::string name;
    unsigned char type;
};

// A folder on the walk's way down. Past the deepest few, a folder's
// descriptor is closed (-1) and the folder is reached again through ".."
// of the one below it, and known again by its device and inode.
struct WalkedFolder {
    int fd;
    dev_t device;
    ino_t inode;
    std::size_t path_size;            // its path is the first path_size bytes of the walk's
    std::vector<FolderEntry> entries; // but "." and "..", in the order of their names' bytes
    std::size_t next;                 // the entry to look at next
};

struct FolderWalk {
    // The path of the level or folder reached last.
    std::string path;
    // From the folder named down to the one being read.
    std::vector<WalkedFolder> down;
    // The folders before this one in down are closed.
    std::size_t first_open;
    // A folder closed on the way down could not be reached again: the
    // levels not yet reached in it and above it are lost to the walk.
    bool lost;
};

// What a step of the walk reached.
enum WalkReached {
    WALK_OVER,
    // A file named *.lvl that is not a folder (nor a link to one).
    WALK_LEVEL,
    // A folder, or an entry of unknown type, that cannot be opened or read
    // (its errno in error).
    WALK_FOLDER_UNREAD,
    // A folder with levels not yet reached, lost to the walk.
    WALK_FOLDER_LOST,
};

struct WalkStep {
    WalkReached reached;
    // For a level or a folder not read: the descriptor of its folder and
    // its name there.
    int folder;
    const char *name;
    int error;
};

// Starts a walk at a folder: 0, or why it cannot be read.
int start_walk(FolderWalk *walk, const std::string &folder);

// The next level file, in the order of each folder's names, or the next
// folder not read, until WALK_OVER; walk->path is its path. A link to a
// folder is not followed, so no loop can keep the walk going. What the step
// gives stays valid until the next.
WalkStep walk_on(FolderWalk *walk);

// Closes what the walk holds open, wherever it stands.
void end_walk(FolderWalk *walk);

// Which of the paths name folders (a link to one included; "-" is none).
// Many paths in one folder, as a shell's *.lvl gives them, are told from
// one reading of that folder's entries: an entry that is no folder nor
// link is none; any other path (a folder, a link, a file system that does
// not say, a name not listed) is asked with stat, as each of a few is.
std::vector<bool> folders_among(const std::vector<std::string> &paths);

#endif
