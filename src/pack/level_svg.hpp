// A level as an SVG picture in the editor's colours, for a pack's README:
// the grid alone, 28 by 29 square cells, scalable, the same bytes for the
// same level.
#ifndef QUORVELLA_PACK_LEVEL_SVG_HPP
#define QUORVELLA_PACK_LEVEL_SVG_HPP

#include "level/level_grid.hpp"

#include <string>

std::string svg_of(const Grid &grid);

#endif
