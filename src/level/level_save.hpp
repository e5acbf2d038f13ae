// The save policy: what a save of the level file does besides writing it,
// so that no version of the level is lost through it. It remembers which
// version of the file was loaded, to warn before overwriting one that
// another program has written since; keeps a damaged file's bytes before
// the first save overwrites them; and keeps the edits in a recovery copy
// when the editor has to end without saving.
#ifndef QUORVELLA_LEVEL_SAVE_HPP
#define QUORVELLA_LEVEL_SAVE_HPP

#include "level/safe_write.hpp"

#include <string>

// load_level, remembering what the policy needs of the file loaded.
void load_level_for_editing();

// The errno value that kept an existing level file from being read at
// load, so that the default level stands in for it; 0 when the file was
// read or did not exist.
int level_file_read_error();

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
    // left the level file changed (a write in place), as file_left_by_save()
    // says: the edits went at once to a recovery copy, named by
    // edits_kept_in().
    SAVE_FILE_CHANGED_EDITS_KEPT,
    // The same, and the recovery copy could not be made either.
    SAVE_FILE_CHANGED_EDITS_NOT_KEPT,
};

// Saves the grid to the level file unless a warning comes first that the
// consent does not cover. *error is the errno value behind a failure or an
// original not kept, and 0 after a save that is done; a warning of an
// unread file or of a change on disk leaves it as it was.
SaveOutcome save_level(const SaveConsent &consent, int *error);

// Where the damaged original was kept by a save; empty when it was not.
const std::string &kept_original();

// How the last save that failed once it had begun left the level file.
FileLeft file_left_by_save();

// Where the last save that left the level file changed kept the edits.
const std::string &edits_kept_in();

// Writes the grid as a level file to a new "<path>.save" (or ".save.1",
// ...) and leaves the level file as it is. Returns 0 and the copy's path in
// *copy_path, or an errno value.
int save_recovery_copy(std::string *copy_path);

// Whether a recovery copy of the level is newer than the level file (or
// there is no level file); *name is the newest one's file name.
bool find_newer_recovery_copy(std::string *name);

#endif
