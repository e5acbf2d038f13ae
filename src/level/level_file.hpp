// The level file: 29 lines of 28 integers, each followed by one space, then
// a final '1' with no newline. One path serves for loading and saving.
#ifndef QUORVELLA_LEVEL_FILE_HPP
#define QUORVELLA_LEVEL_FILE_HPP

#include "level/level_grid.hpp"

#include <cstddef>
#include <string>
#include <vector>

#include <sys/stat.h>

// Room for 255 characters and the terminating NUL.
constexpr std::size_t LEVEL_PATH_SIZE = 256;

// The level file's path, set once at start-up from the command line.
extern char level_path[LEVEL_PATH_SIZE];

// Sets level_path; a path too long for it is refused, never cut short, since
// saving under a shortened name would write elsewhere.
bool set_level_path(const char *path);

// Where in the file the reader met what it did, as byte offsets from the
// start of the file.
struct ReadReport {
    // Where the number of each cell began; -1 for a cell left empty.
    long cell_offsets[LEVEL_ROWS][LEVEL_COLS];
    // The character no number begins with that stopped the reader before
    // the grid was full; -1 when it did not stop early.
    long stuck_offset;
    // Numbers beyond 32 bits, each clamped to the nearest 32-bit value.
    std::vector<long> clamped_offsets;
    // Signs with no digit after them; each costs its own cell.
    std::vector<long> lone_sign_offsets;
};

// What load_level found.
struct LevelLoad {
    // 0, or why the file could not be opened, so that the default level was
    // built instead.
    int open_error;
    bool regular; // a regular file, whose status is in info
    struct stat info;
    ReadReport report;
    // The reader lost part of a regular file: it stopped, before it had the
    // whole grid, at something no number begins with, or it clamped a
    // number. Saving over such a file loses that part.
    bool damaged;
};

// Opens a level file for reading without waiting for a FIFO's writer; a
// folder is no level file (EISDIR). Returns 0, with the descriptor in *fd
// and the file's status in *info, or an errno value.
int open_level_file(const char *path, int *fd, struct stat *info);

// Reads a level from the file as load_level does, from where the
// descriptor stands, into the grid and the PIECE_COUNT piece positions
// given: first emptied, then filled in reading order, so the last copy of
// a piece is its position.
void read_grid(int fd, ReadReport *report, Grid &grid, Position *pieces);
// The same from a file's text already in memory.
void read_grid_from_text(const std::string &text, ReadReport *report, Grid &grid, Position *pieces);

// Fills the grid and the piece positions from level_path; a file that cannot
// be opened gives the default level instead, silently. Never fails. What it
// found goes to *load when that is given.
void load_level(LevelLoad *load = nullptr);

// The file's text for the grid as it is now.
std::string format_level();
// The same for any grid.
std::string format_grid(const Grid &grid);

// Writes a level file for the grid as a save does, without ever leaving a
// half-written level behind. Returns 0, or an errno value.
int write_level_file(const char *path, const Grid &grid);

// Writes the grid to level_path without ever leaving a half-written level
// behind. Returns 0, or the errno value that says why the level was not
// saved.
int save_level();

#endif
