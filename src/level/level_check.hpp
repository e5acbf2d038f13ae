// Judging a level file for a level pack: what in it the editor would lose,
// keep against the rules of the game, or rewrite on a save.
#ifndef QUORVELLA_LEVEL_CHECK_HPP
#define QUORVELLA_LEVEL_CHECK_HPP

#include "level/level_file.hpp"
#include "level/level_grid.hpp"

#include <cstdint>
#include <string>
#include <vector>

enum Severity { SEVERITY_ERROR, SEVERITY_WARNING };

struct Finding {
    Severity severity;
    // Where in the file's text, from its start; -1 for the whole file.
    long offset;
    std::string message;
};

// Judges a file from its text, what the reader reported of it and the grid
// it read. The findings come in the order of their places in the file,
// those about the whole file last.
std::vector<Finding> judge_level(const std::string &text, const ReadReport &report, const Grid &grid);

// How a finding names a byte of the text: "a space", "'x'", "byte 0x1B".
std::string describe_character(unsigned char ch);

// The 1-based line and column (in bytes) of an offset in the text; the
// whole file (offset -1) is at line 1, column 1.
void locate(const std::string &text, long offset, int *line, int *column);

#endif
