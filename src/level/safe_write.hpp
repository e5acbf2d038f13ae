// Writing files so that no work is lost: a file is replaced whole or not at
// all where that can be done, and a new file is created complete or not at
// all, under a name nobody else has taken.
#ifndef QUORVELLA_LEVEL_SAFE_WRITE_HPP
#define QUORVELLA_LEVEL_SAFE_WRITE_HPP

#include <string>

#include <sys/types.h>

// Replaces the content of the file at path, following symbolic links to
// the file they name. A file the user may not write is not replaced
// (EACCES). Returns 0, or the errno value that says why nothing or not
// everything was written.
int replace_file(const std::string &path, const std::string &content);

// Creates base, or base.1, base.2 and so on, whichever name is free first,
// with the content and the permission bits given, flushed to disk. Never
// overwrites a file. Returns 0 and the name in *created, or an errno value.
int create_new_file(const std::string &base, const std::string &content, mode_t mode, std::string *created);

// The permission bits a new file gets from the umask.
mode_t permissions_for_new_file();

#endif
