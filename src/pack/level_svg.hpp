// A level as an SVG picture in the editor's colours, for a pack's README:
// the grid, 28 by 29 square cells, in a grey frame half a cell wide that
// shows on white and dark pages alike; scalable, titled with the level
// file's name for readers that cannot see it (role img), the same bytes
// for the same level.
#ifndef QUORVELLA_PACK_LEVEL_SVG_HPP
#define QUORVELLA_PACK_LEVEL_SVG_HPP

#include "level/level_grid.hpp"

#include <string>

std::string svg_of(const Grid &grid, const std::string &title);

#endif
