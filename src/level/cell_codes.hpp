// The cell codes: what each means and how every part of the program shows
// it. The editor's looks with colour and without, the palette, the legend
// and the digit keys, the text and SVG pictures, the default level and the
// messages all come from this one table, a row a code in the order of the
// codes. A new code is a row here.
#ifndef QUORVELLA_LEVEL_CELL_CODES_HPP
#define QUORVELLA_LEVEL_CELL_CODES_HPP

#include <cstdint>
#include <iterator>

// The terminal's eight colours, numbered as ANSI terminals and curses
// number them.
enum TerminalColour : short { BLACK, RED, GREEN, YELLOW, BLUE, MAGENTA, CYAN, WHITE };

// What tells a code apart without colour, beside its glyph.
enum PlainMark { MARK_NONE, MARK_BOLD, MARK_REVERSE };

// The shapes of glyphs in SVG pictures, in a cell of side 1, FILL standing
// for the glyph's colour; each fills the cell's middle, so that a picture
// scaled down still shows its colour there.
constexpr const char *SHAPE_DOT = "<circle cx=\".5\" cy=\".5\" r=\".13\" fill=\"FILL\"/>";
constexpr const char *SHAPE_STAR =
    "<path d=\"M.5 .1 .6 .382 .899 .39 .662 .573 .747 .86 .5 .69 .253 .86 .338 .573 .101 .39 .4 "
    ".382Z\" fill=\"FILL\"/>";
constexpr const char *SHAPE_GHOST =
    "<path d=\"M.12 .92V.5a.38 .38 0 0 1 .76 0V.92L.753 .82 .627 .92 .5 .82 .373 .92 .247 .82Z\" "
    "fill=\"FILL\"/><circle cx=\".36\" cy=\".46\" r=\".09\" fill=\"#ffffff\"/>"
    "<circle cx=\".64\" cy=\".46\" r=\".09\" fill=\"#ffffff\"/>";
constexpr const char *SHAPE_MOUTH = "<path d=\"M.62 .5 .828 .271A.4 .4 0 1 0 .828 .729Z\" fill=\"FILL\"/>";

// The codes by name.
constexpr std::int32_t CELL_EMPTY = 0;
constexpr std::int32_t CELL_WALL = 1;
constexpr std::int32_t CELL_DOT = 2;
constexpr std::int32_t CELL_STAR = 3;
constexpr std::int32_t CELL_BLOCK = 4;
constexpr std::int32_t CELL_PIECE_5 = 5;
constexpr std::int32_t CELL_PIECE_6 = 6;
constexpr std::int32_t CELL_PIECE_7 = 7;
constexpr std::int32_t CELL_PIECE_8 = 8;
constexpr std::int32_t CELL_PIECE_9 = 9;
constexpr int CODE_COUNT = 10;

struct CellCode {
    std::int32_t code; // by its name above: each row in the place of its code
    // A unique piece: it stands in one cell, at its place in the default
    // level at first (row, col; -1 for a code that is no piece).
    bool unique;
    int default_row, default_col;
    // Its key, and its character in text pictures (--print, --from-text).
    char key;
    char letter;
    // In colour: the glyph, its colours and bold, and its pair of the
    // game's palette.
    char glyph;
    TerminalColour foreground, background;
    bool bold;
    short pair;
    // Without colour: the glyph, or a line-drawing character as curses
    // names it (0 for none), and its mark.
    char plain_glyph;
    char plain_line_drawing;
    PlainMark plain_mark;
    // In SVG pictures: the glyph's shape and the shape's name; none for a
    // blank glyph.
    const char *shape;
    const char *shape_name;
    // In the legend: a label at line 1 or 2, column col, with a swatch of
    // the look after it; none where the code's label is the one before.
    const char *legend_label;
    int legend_line, legend_col;
};

inline constexpr CellCode CELL_CODES[] = {
    {CELL_EMPTY, false, -1, -1, '0', ' ', ' ', WHITE, BLACK, false, 2, ' ', 0, MARK_NONE, nullptr, nullptr,
     "0)", 1, 0},
    {CELL_WALL, false, -1, -1, '1', '#', ' ', WHITE, WHITE, false, 1, ' ', 0, MARK_REVERSE, nullptr, nullptr,
     "1)", 1, 7},
    {CELL_DOT, false, -1, -1, '2', '.', '.', WHITE, BLACK, false, 3, '.', 0, MARK_NONE, SHAPE_DOT, "dot",
     "2)", 1, 16},
    {CELL_STAR, false, -1, -1, '3', '*', '*', BLUE, BLACK, true, 4, '*', 0, MARK_BOLD, SHAPE_STAR, "star",
     "3)", 1, 23},
    {CELL_BLOCK, false, -1, -1, '4', '=', ' ', WHITE, CYAN, false, 5, 0, 'a', MARK_NONE, nullptr, nullptr,
     "4)", 2, 0},
    {CELL_PIECE_5, true, 2, 2, '5', '5', '&', RED, BLACK, false, 6, '5', 0, MARK_BOLD, SHAPE_GHOST, "ghost",
     "5-8)", 2, 7},
    {CELL_PIECE_6, true, 2, 4, '6', '6', '&', CYAN, BLACK, false, 7, '6', 0, MARK_BOLD, SHAPE_GHOST, "ghost",
     nullptr, 0, 0},
    {CELL_PIECE_7, true, 2, 6, '7', '7', '&', MAGENTA, BLACK, false, 8, '7', 0, MARK_BOLD, SHAPE_GHOST,
     "ghost", nullptr, 0, 0},
    {CELL_PIECE_8, true, 2, 8, '8', '8', '&', YELLOW, BLACK, false, 9, '8', 0, MARK_BOLD, SHAPE_GHOST,
     "ghost", nullptr, 0, 0},
    {CELL_PIECE_9, true, 19, 19, '9', 'C', 'C', YELLOW, BLACK, false, 11, 'C', 0, MARK_BOLD, SHAPE_MOUTH,
     "mouth", "9)", 2, 16},
};

constexpr bool rows_in_order_of_codes()
{
    for (int code = 0; code < CODE_COUNT; code++)
        if (CELL_CODES[code].code != code)
            return false;
    return true;
}
static_assert(std::size(CELL_CODES) == CODE_COUNT, "a row for every code, and no more");
static_assert(rows_in_order_of_codes(), "each code's row in its place");

// The unique pieces are the codes from CELL_PIECE_5 on, one after another.
constexpr int count_pieces()
{
    int count = 0;
    for (const CellCode &row : CELL_CODES)
        count += row.unique;
    return count;
}
constexpr int PIECE_COUNT = count_pieces();

constexpr bool pieces_follow_each_other()
{
    for (int code = 0; code < CODE_COUNT; code++)
        if (CELL_CODES[code].unique != (code >= CELL_PIECE_5 && code < CELL_PIECE_5 + PIECE_COUNT))
            return false;
    return CELL_PIECE_9 == CELL_PIECE_5 + PIECE_COUNT - 1;
}
static_assert(pieces_follow_each_other(), "the pieces are the codes from CELL_PIECE_5 to CELL_PIECE_9");

// Every glyph but the blank has its shape in pictures.
constexpr bool every_glyph_has_a_shape()
{
    for (const CellCode &row : CELL_CODES)
        if ((row.glyph == ' ') != (row.shape == nullptr))
            return false;
    return true;
}
static_assert(every_glyph_has_a_shape(), "a shape for every glyph but the blank");

// Whether the code has a meaning: a row of CELL_CODES.
constexpr bool is_known_code(std::int32_t code)
{
    return code >= 0 && code < CODE_COUNT;
}

// The codes from CELL_PIECE_5 on, one after another, as the table's
// unique rows are.
constexpr bool is_piece(std::int32_t code)
{
    return code >= CELL_PIECE_5 && code < CELL_PIECE_5 + PIECE_COUNT;
}

#endif
