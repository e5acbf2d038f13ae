// Judging a level file for a level pack: what in it the editor would lose,
// keep against the rules of the game, or rewrite on a save.
#ifndef QUORVELLA_LEVEL_CHECK_HPP
#define QUORVELLA_LEVEL_CHECK_HPP

#include "level/finding.hpp"
#include "level/level_file.hpp"
#include "level/level_grid.hpp"

#include <string>
#include <vector>

// Judges a file read whole (no report.read_failed) from what the reader
// reported of it, read on to its end (READ_TO_THE_END), and the grid it read. The
// findings come by line, then column, those about the whole file last of
// those at 1:1.
std::vector<Finding> judge_level(const ReadReport &report, const Grid &grid);

#endif
