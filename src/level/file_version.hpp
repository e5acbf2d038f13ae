// Which version of the level file the editor loaded, so that a save does
// not silently overwrite one that another program has written since.
#ifndef QUORVELLA_LEVEL_FILE_VERSION_HPP
#define QUORVELLA_LEVEL_FILE_VERSION_HPP

#include <sys/stat.h>

// info is the loaded regular file's, or nullptr when no regular file was
// loaded (none existed, or it could not be read).
void remember_loaded_version(const struct stat *info);

// After a save of the editor's own that failed, perhaps half way: whatever
// is at the path now counts as the version loaded.
void remember_version_on_disk();

// Whether a regular file now at the level path is not the version loaded.
// A file deleted since, and anything that is not a regular file, is no
// change.
bool level_file_changed_on_disk();

#endif
