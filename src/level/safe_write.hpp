// Writing files so that no work is lost: a file is replaced whole or not at
// all where that can be done, and otherwise written in place only once the
// room for it is reserved; a new file is created complete or not at all,
// under a name nobody else has taken. An interrupt that comes during any of
// it waits until it is over, so that no temporary file is left behind.
#ifndef QUORVELLA_LEVEL_SAFE_WRITE_HPP
#define QUORVELLA_LEVEL_SAFE_WRITE_HPP

#include "level/outcome.hpp"

#include <string>

#include <sys/statvfs.h>
#include <sys/types.h>

// Replaces the content of the file at path, following symbolic links to
// the file they name. A file the user may not write is not replaced
// (EACCES). Done, or the failure (STEP_WRITE, where path) that says why
// the content is not there. A file replaced by rename is then as it was; so
// is a file written in place where the write failed before it began (a
// full disk, found out first). The outcome's left says how a failed write
// in place left it.
Outcome replace_file(const std::string &path, const std::string &content);

// Creates a new file beside the one at path, named as that one with the
// suffix, or the suffix and .1, .2 and so on, whichever name is free first
// (see copy_name), with the content and the permission bits given, flushed
// to disk. Never overwrites a file. Done with the new file's path as kept,
// or the failure (STEP_WRITE, where the first name tried).
Outcome create_new_file(const std::string &beside, const std::string &suffix, const std::string &content,
                        mode_t mode);

// The same, with what is left to read from source_fd as content, copied a
// piece at a time whatever its size.
Outcome copy_to_new_file(const std::string &beside, const std::string &suffix, int source_fd, mode_t mode);

// The path of a file beside the one at path, named as that one with the
// suffix; where that name would be too long for the folder, the first
// name is cut so that the suffix fits.
std::string copy_name(const std::string &path, const std::string &suffix);

// The folder of a path ("." for a bare name), and its last component.
std::string folder_of(const std::string &path);
std::string name_of(const std::string &path);

// The permission bits a new file gets from the umask.
mode_t permissions_for_new_file();

// Opens without waiting (a FIFO with no writer, or no reader, would hold the
// editor up), then makes reads and writes on it wait as usual. Done with
// the descriptor in *fd, or the failure (STEP_OPEN to read, STEP_WRITE to
// write) with *fd -1.
Outcome open_without_fifo_wait(const char *path, int flags, int *fd);

// Whether a file system with the space given has room for a file of
// old_size bytes to grow to length: 0, or ENOSPC. The blocks kept for the
// superuser count when the writer is root. A file system that counts no
// blocks cannot tell, and the answer is 0.
int check_room(off_t length, off_t old_size, const struct statvfs &space, uid_t writer);

#endif
