// The save policy: what a save of the level file does besides writing it,
// so that no version of the level is lost through it. It remembers which
// version of the file was loaded, to warn before overwriting one that
// another program has written since; keeps a damaged file's bytes before
// the first save overwrites them; and keeps the edits in a recovery copy
// when the editor has to end without saving.
#ifndef QUORVELLA_LEVEL_SAVE_HPP
#define QUORVELLA_LEVEL_SAVE_HPP

#include "level/level_grid.hpp"
#include "level/outcome.hpp"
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
    // Done, or why an existing file could not be read at load.
    Outcome read;
    bool loaded_file_damaged;
    // Where the damaged original was kept.
    std::string kept_original_path;
};

// load_level, remembering what the policy needs of the file loaded. An
// existing level file that could not be read leaves the failure in
// policy->read, and the default level stands in for it (done when the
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

// The warnings at which a save waits for the user's word before it tries
// anything: no failure, and no errno value behind them. (A damaged
// original that cannot be kept is a failure, of STEP_KEEP_ORIGINAL, to
// which the user's word lets the save go on.)
enum SaveWarning {
    SAVE_UNWARNED,
    // The level file exists but could not be read at load: the editor never
    // saw what a save would replace.
    SAVE_UNREAD_FILE,
    // Another program has written the level file since it was loaded.
    SAVE_CHANGED_ON_DISK,
};

// What a save came to: a warning, and nothing saved; or, unwarned, its
// outcome: done, the damaged original not kept (nothing saved), or the
// write failed, leaving the level file as its left says, and where that is
// not as it was, the edits kept at once in the recovery copy it names as
// kept (none where that could not be made either).
struct SaveResult {
    SaveWarning warning;
    Outcome outcome;
};

// Saves the grid to the level file unless a warning comes first that the
// consent does not cover.
SaveResult save_level(SavePolicy *policy, const SaveConsent &consent);

// Writes the grid to the level file at path as a save does (see
// write_level_file). Where a write in place failed once begun and left the
// file changed, the level goes at once to a new "<path>.save" (see
// save_recovery_copy), named as the outcome's kept, which is "" where none
// could be made.
Outcome write_level_keeping_copy(const char *path, const Grid &grid);

// Writes the grid as a level file to a new "<path>.save" (or ".save.1",
// ...) and leaves the level file as it is: done with the copy's path as
// kept, or the failure.
Outcome save_recovery_copy();

// Whether a recovery copy of the level is newer than the level file (or
// there is no level file); *name is the newest one's file name.
bool find_newer_recovery_copy(std::string *name);

#endif
