// The save policy: what a save of the level file does besides writing it,
// so that no version of the level is lost through it. It remembers which
// version of the file was loaded, to warn before overwriting one that
// another program has written since; keeps a damaged file's bytes before
// the first save overwrites them; and keeps the edits in a recovery copy
// when the editor has to end without saving.
#ifndef QUORVELLA_LEVEL_SAVE_HPP
#define QUORVELLA_LEVEL_SAVE_HPP

#include "level/level_grid.hpp"
#include "level/safe_write.hpp"

#include <string>

#include <sys/stat.h>

// Which version of the level file is the one the editor loaded.
struct FileVersion {
    bool regular; // false: there was no regular file
    dev_t device;
    ino_t inode;
    off_t size;
    struct timespec modified;
};

// What the policy remembers of the level file from its load on, kept by
// the editor and passed to each save.
struct SavePolicy {
    // The grid as loaded: a grid that differs from it has edits.
    Grid unedited;
    FileVersion loaded_version;
    // Why an existing file could not be read at load; 0 when it was.
    int read_error;
    bool loaded_file_damaged;
    // Where the damaged original, and the edits after a save that left
    // the level file changed, were kept; and how that save left it.
    std::string kept_original_path;
    std::string edits_kept_path;
    FileLeft file_left;
};

// load_level, remembering what the policy needs of the file loaded. An
// existing level file that could not be read leaves its errno value in
// policy->read_error, and the default level stands in for it (0 when the
// file was read or did not exist).
void load_level_for_editing(SavePolicy *policy);

// Whether the grid differs from the grid as loaded. Cursor moves are no
// edit, and neither is a change undone since.
bool level_has_edits(const SavePolicy &policy);

// What the user has agreed to, each by answering its warning with 'q'.
struct SaveConsent {
    bool overwrite_changed_file;
    bool lose_damaged_original;
    bool overwrite_unread_file;
};

enum SaveOutcome {
    SAVE_DONE,
    // The level file exists but could not be read at load: the editor never
    // saw what a save would replace. Nothing was saved.
    SAVE_UNREAD_FILE,
    // Another program has written the level file since it was loaded;
    // nothing was saved.
    SAVE_CHANGED_ON_DISK,
    // The damaged level file could not be kept in a copy; nothing was saved.
    SAVE_ORIGINAL_NOT_KEPT,
    // The save itself failed, for the errno value in *error; the level file
    // is as it was.
    SAVE_FAILED,
    // The save failed once it had begun, for the errno value in *error, and
    // left the level file changed (a write in place), as the policy's
    // file_left says: the edits went at once to a recovery copy, named by
    // its edits_kept_path.
    SAVE_FILE_CHANGED_EDITS_KEPT,
    // The same, and the recovery copy could not be made either.
    SAVE_FILE_CHANGED_EDITS_NOT_KEPT,
};

// Saves the grid to the level file unless a warning comes first that the
// consent does not cover. *error is the errno value behind a failure or an
// original not kept, and 0 after a save that is done; a warning of an
// unread file or of a change on disk leaves it as it was.
SaveOutcome save_level(SavePolicy *policy, const SaveConsent &consent, int *error);

// Writes the grid to the level file at path as a save does (see
// write_level_file). Where a write in place failed once begun and left the
// file changed (*left), the level goes at once to a new "<path>.save" (see
// save_recovery_copy), named in *copy_path, which is left as it is where
// none could be made. Returns 0, or the errno value of the failed write.
int write_level_keeping_copy(const char *path, const Grid &grid, FileLeft *left, std::string *copy_path);

// Writes the grid as a level file to a new "<path>.save" (or ".save.1",
// ...) and leaves the level file as it is. Returns 0 and the copy's path in
// *copy_path, or an errno value.
int save_recovery_copy(std::string *copy_path);

// Whether a recovery copy of the level is newer than the level file (or
// there is no level file); *name is the newest one's file name.
bool find_newer_recovery_copy(std::string *name);

#endif
