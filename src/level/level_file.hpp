// The level file: 29 lines of 28 integers, each followed by one space, then
// a final '1' with no newline. One path serves for loading and saving.
#ifndef QUORVELLA_LEVEL_FILE_HPP
#define QUORVELLA_LEVEL_FILE_HPP

#include "level/finding.hpp"
#include "level/input.hpp"
#include "level/level_grid.hpp"
#include "level/outcome.hpp"
#include "level/safe_write.hpp"

#include <cstddef>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

// Room for 255 characters and the terminating NUL.
constexpr std::size_t LEVEL_PATH_SIZE = 256;

// The level file's path, set once at start-up from the command line.
extern char level_path[LEVEL_PATH_SIZE];

// Sets level_path; a path too long for it is refused, never cut short, since
// saving under a shortened name would write elsewhere.
bool set_level_path(const char *path);

// What the reader met in a file, each at its place.
struct ReadReport {
    // Where the number of each cell began; offset -1 for a cell left empty.
    Place cells[LEVEL_ROWS][LEVEL_COLS];
    // The byte no number begins with that stopped the reader for good
    // before the grid was full, and the first cell left empty for it;
    // offset -1 when it did not stop there.
    Place stuck;
    unsigned char stuck_byte;
    Position stuck_cell;
    // The cells whose numbers were beyond 32 bits, each clamped to the
    // nearest 32-bit value.
    std::vector<Position> clamped;
    // Signs with no digit after them; each costs its own cell.
    std::vector<Place> lone_signs;
    // Where the input ended before the grid was full; offset -1 otherwise.
    Place end;
    // A read failed before the grid was whole (its errno is the outcome of
    // read_level_from_fd, and the input's). A failed read is no end of
    // file: what it would have given is unknown.
    bool read_failed;
    // Why a read failed once the grid was whole, reading on to the end
    // (READ_TO_THE_END), with all it gave as a save writes it, and where:
    // the editor, which reads no further, loads the level all the same. 0
    // when none did.
    int error_after_grid;
    Place error_after_grid_at;
    // Read to the end, a file that lost nothing: the first byte where it
    // differs from what a save would write (format_grid) for the grid read,
    // with the byte found and the one wanted (EOF for the end of the file);
    // offset -1 when it is in the editor's own form.
    Place form_break;
    int form_found;
    int form_wanted;
};

// What load_level found.
struct LevelLoad {
    // Done, or why the file could not be opened (STEP_OPEN) or read
    // (STEP_READ), so that the default level was built instead. A FIFO that
    // gives no byte at all (no writer had opened it) was not read
    // (fifo_gave_nothing): ENODATA.
    Outcome read;
    bool regular; // a regular file, whose status is in info
    struct stat info;
    // The reader lost part of a regular file (see level_is_damaged): saving
    // over it loses that part.
    bool damaged;
};

// Whether opening a FIFO waits for its writer, as cat does (the commands),
// or not (the editor, which must not hang before it can say anything).
enum FifoOpen { FIFO_OPENS_AT_ONCE, FIFO_WAITS_FOR_WRITER };

// Opens a level file for reading, on a descriptor above standard error; a
// folder is no level file (EISDIR). A relative path is taken from the
// folder whose descriptor is given, the working folder by default.
// Done, with the descriptor in *fd and the file's status in *info, or the
// failure (STEP_OPEN, where path) with *fd -1.
Outcome open_level_file(const char *path, int *fd, struct stat *info, FifoOpen fifo = FIFO_OPENS_AT_ONCE,
                        int folder = AT_FDCWD);

// Where standard input, output or error is closed, a file must not take
// its place: "-" would read the file again, a message would go into it. A
// descriptor that did is moved above them. Returns 0, or an errno value
// with the descriptor closed and *fd -1.
int keep_off_standard_streams(int *fd);

// Whether a FIFO has had nothing to read for a quarter of a second: its
// writer holds it open and says nothing, and whoever reads it says what
// it waits for. Any other file is never silent.
bool fifo_is_silent(int fd, const struct stat &info);

// Whether a FIFO gave no byte at all: no program wrote it, and what it
// holds is not known, so it was not read.
bool fifo_gave_nothing(const struct stat &info, const ReadReport &report);

// How far a level is read: the grid alone, as the editor loads it, or on
// as far as it takes to tell whether the file is in the editor's own form
// (into report->form_break), as a judge needs it.
enum ReadExtent { READ_GRID, READ_TO_THE_END };

// The longest text a save writes: every number as long as a 32-bit one can
// be, each with its space, a line end a row, and the '1'.
constexpr std::size_t LONGEST_FORM = LEVEL_ROWS * (LEVEL_COLS * sizeof "-2147483648" + 1) + 1;

// What reading keeps from one level to the next, so that a command that
// reads many (--check) allocates nothing for each: the input, whose chunk
// is allocated once, the text a save would write for the grid read, and the
// first bytes of a text longer than the chunk, to compare with it.
struct LevelReading {
    Input input;
    char form[LONGEST_FORM];
    char head[LONGEST_FORM + 1];
};

// Reads a level as load_level does, from reading->input, into the grid and
// the PIECE_COUNT piece positions given (none where pieces is nullptr):
// first emptied, then filled in reading order, so the last copy of a piece
// is its position. Only the first 812 numbers are read for the grid:
// whatever follows them, the closing '1' included, is not, so an endless
// file still loads at once.
void read_level(LevelReading *reading, ReadExtent extent, Grid &grid, Position *pieces, ReadReport *report);
// The same from a descriptor, through the reading given, or else one of its
// own; a regular file's status, where given, spares the read that would
// only find its end. Done, or the failure of a read that stopped the reader
// before the grid was whole (STEP_READ; where is for the caller to fill, who
// knows the descriptor's name).
Outcome read_level_from_fd(int fd, ReadExtent extent, Grid &grid, Position *pieces, ReadReport *report,
                           LevelReading *reading = nullptr, const struct stat *info = nullptr);

// Whether the reader lost part of the text: it stopped, before it had the
// whole grid, at something no number begins with, or it clamped a number.
bool level_is_damaged(const ReadReport &report);
// Whether any text of the file is left out of the grid: damaged, short, or
// with a lone sign, so that its form says nothing more.
bool level_loses_text(const ReadReport &report);

// Fills the grid and the piece positions from level_path; a file that cannot
// be opened gives the default level instead, silently. Never fails; says
// what it found.
LevelLoad load_level();

// The file's text for a grid, as a save writes it, into room for
// LONGEST_FORM bytes: the one definition of the editor's own form, which
// the reader judges a file by. Returns its size.
std::size_t format_grid_into(const Grid &grid, char *text);
// The same as a string.
std::string format_grid(const Grid &grid);

// Writes a level file for the grid as a save does (see replace_file):
// replaced whole by rename, or written in place once the room is reserved.
// Its outcome says how a write in place that failed once it had begun left
// the file.
Outcome write_level_file(const char *path, const Grid &grid);

#endif
