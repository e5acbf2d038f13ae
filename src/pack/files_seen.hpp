// The files --check has reached, so that each is judged once however it is
// reached again: named twice, named and in a folder named, or by another
// name (a link). A file is known by its device and inode; one that cannot
// be, since it is not there, by its name.
#ifndef QUORVELLA_PACK_FILES_SEEN_HPP
#define QUORVELLA_PACK_FILES_SEEN_HPP

#include <cstddef>
#include <string>
#include <vector>

#include <sys/stat.h>

// Inode 0, which no file has (readdir passes over it), marks a slot free.
struct FileSlot {
    dev_t device;
    ino_t inode;
};

// A hash set: its slots a power of two, at most three quarters of them
// taken, so that a file costs no allocation of its own.
struct FilesSeen {
    std::vector<FileSlot> slots;
    std::size_t taken;
    std::vector<std::string> names; // those known by their name, a few at most
};

// Notes the file of the status given; whether it was noted before.
bool seen_before(FilesSeen *seen, const struct stat &info);
// Notes a name that is no file to be known by its inode; whether it was
// noted before.
bool name_seen_before(FilesSeen *seen, const std::string &name);

#endif
