#include "pack/level_svg.hpp"

#include "looks/looks.hpp"
#include "looks/printable.hpp"

#include <map>
#include <utility>

// Each glyph is a pattern of one cell, so that a run of cells alike is one
// rectangle of the path that the pattern fills; its shape is its code's.
static std::string drawn(const CellCode &shaped, const std::string &colour)
{
    std::string shape = shaped.shape;
    for (std::size_t at = shape.find("FILL"); at != std::string::npos;
         at = shape.find("FILL", at + colour.size()))
        shape.replace(at, 4, colour);
    return shape;
}

static const char *rgb(short colour)
{
    return TERMINAL_COLOURS[colour & 7].rgb;
}

// A pattern's name, as a glyph's shape and its colour: "ghost-red".
static std::string pattern_name(const CellCode &shaped, short colour)
{
    return std::string(shaped.shape_name) + "-" + TERMINAL_COLOURS[colour & 7].name;
}

// A row's run of cells from col, count long, as part of a path.
static std::string run(int row, int col, int count)
{
    return "M" + std::to_string(col) + " " + std::to_string(row) + "h" + std::to_string(count) + "v1h-" +
           std::to_string(count) + "z";
}

// What a cell shows: its background colour, and its glyph in its colour,
// with the code whose shape the glyph has (none for a blank).
struct Ink {
    short background;
    chtype glyph;
    short foreground;
    const CellCode *shaped;
};

// Before any code with a look, the terminal's own white on black, as
// --print shows it there.
static Ink ink_of(const CellLook &look)
{
    if (look.code == nullptr)
        return Ink{BLACK, ' ', WHITE, nullptr};
    const CellCode &code = *look.code;
    return Ink{code.background, look.glyph, code.foreground, code.shape == nullptr ? nullptr : &code};
}

// The cells that show a glyph in a colour, as a path, and the code whose
// shape the glyph has.
struct GlyphPath {
    const CellCode *shaped;
    std::string path;
};

// The runs of one row that share a background, and those that share a
// glyph and its colour, each added to the path of its kind.
static void add_row(const Grid &grid, int row, CellLook *look, std::map<short, std::string> *backgrounds,
                    std::map<std::pair<chtype, short>, GlyphPath> *glyphs)
{
    Ink inks[LEVEL_COLS];
    for (int col = 0; col < LEVEL_COLS; col++) {
        *look = cell_look(COLOUR_LOOKS, grid[row][col], *look);
        inks[col] = ink_of(*look);
    }
    for (int col = 0, end; col < LEVEL_COLS; col = end) {
        for (end = col + 1; end < LEVEL_COLS && inks[end].background == inks[col].background;)
            end++;
        if (inks[col].background != COLOR_BLACK)
            (*backgrounds)[inks[col].background] += run(row, col, end - col);
    }
    for (int col = 0, end; col < LEVEL_COLS; col = end) {
        for (end = col + 1; end < LEVEL_COLS && inks[end].glyph == inks[col].glyph &&
                            inks[end].foreground == inks[col].foreground;)
            end++;
        if (inks[col].shaped != nullptr) {
            GlyphPath &glyph = (*glyphs)[{inks[col].glyph, inks[col].foreground}];
            glyph.shaped = inks[col].shaped;
            glyph.path += run(row, col, end - col);
        }
    }
}

// A file's name as XML 1.0 takes it in an element, well-formed for any
// name: as printable writes it, with '&', '<' and '>' as entities, and
// U+FFFE and U+FFFF, which XML forbids, as \xNN.
static std::string for_xml(const std::string &name)
{
    const std::string shown = printable(name);
    std::string escaped;
    for (std::size_t at = 0; at < shown.size(); at++) {
        const char ch = shown[at];
        if (shown.compare(at, 2, "\xEF\xBF") == 0 && static_cast<unsigned char>(shown[at + 2]) >= 0xBE) {
            escaped += shown[at + 2] == '\xBE' ? "\\xef\\xbf\\xbe" : "\\xef\\xbf\\xbf";
            at += 2;
        } else {
            escaped += ch == '&' ? "&amp;" : ch == '<' ? "&lt;" : ch == '>' ? "&gt;" : std::string(1, ch);
        }
    }
    return escaped;
}

std::string svg_of(const Grid &grid, const std::string &title)
{
    std::map<short, std::string> backgrounds;
    std::map<std::pair<chtype, short>, GlyphPath> glyphs;
    CellLook look = START_LOOK;
    for (int row = 0; row < LEVEL_ROWS; row++)
        add_row(grid, row, &look, &backgrounds, &glyphs);
    // Ten pixels a cell where the picture is shown at its own size, and a
    // grey frame half a cell wide, which shows the white outer walls on a
    // white page as on a dark one.
    const std::string width = std::to_string(LEVEL_COLS);
    const std::string height = std::to_string(LEVEL_ROWS);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" viewBox=\"-.5 -.5 " +
                      std::to_string(LEVEL_COLS + 1) + " " + std::to_string(LEVEL_ROWS + 1) + "\" width=\"" +
                      std::to_string((LEVEL_COLS + 1) * 10) + "\" height=\"" +
                      std::to_string((LEVEL_ROWS + 1) * 10) + "\">\n<title>" + for_xml(title) +
                      "</title>\n<defs>\n";
    for (const auto &[ink, glyph] : glyphs)
        svg += "<pattern id=\"" + pattern_name(*glyph.shaped, ink.second) +
               "\" width=\"1\" height=\"1\" patternUnits=\"userSpaceOnUse\">" +
               drawn(*glyph.shaped, rgb(ink.second)) + "</pattern>\n";
    svg += "</defs>\n<rect x=\"-.5\" y=\"-.5\" width=\"" + std::to_string(LEVEL_COLS + 1) + "\" height=\"" +
           std::to_string(LEVEL_ROWS + 1) + "\" fill=\"#808080\"/>\n<rect width=\"" + width + "\" height=\"" +
           height + "\" fill=\"" + rgb(COLOR_BLACK) + "\"/>\n";
    for (const auto &[colour, path] : backgrounds)
        svg += "<path shape-rendering=\"crispEdges\" fill=\"" + std::string(rgb(colour)) + "\" d=\"" + path +
               "\"/>\n";
    for (const auto &[ink, glyph] : glyphs)
        svg += "<path fill=\"url(#" + pattern_name(*glyph.shaped, ink.second) + ")\" d=\"" + glyph.path +
               "\"/>\n";
    return svg + "</svg>\n";
}
