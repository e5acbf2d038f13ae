// The level file: 29 lines of 28 integers, each followed by one space, then
// a final '1' with no newline. One path serves for loading and saving.
#ifndef QUORVELLA_LEVEL_FILE_HPP
#define QUORVELLA_LEVEL_FILE_HPP

#include <cstddef>
#include <string>

// Room for 255 characters and the terminating NUL.
constexpr std::size_t LEVEL_PATH_SIZE = 256;

// The level file's path, set once at start-up from the command line.
extern char level_path[LEVEL_PATH_SIZE];

// Set by load_level when the reader lost part of a regular file: it stopped,
// before it had the whole grid, at something no number begins with, or it
// clamped a number beyond 32 bits. Saving over such a file loses that part.
extern bool level_damaged;

// Fills the grid and the piece positions from level_path; a file that cannot
// be opened gives the default level instead, silently. Never fails.
void load_level();

// The file's text for the grid as it is now.
std::string format_level();

// Writes the grid to level_path without ever leaving a half-written level
// behind where it can be avoided. Returns 0, or the errno value that says
// why the level was not saved.
int save_level();

#endif
