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

// A code without a key of its own: no key sets it, NUL (Ctrl-Space) no
// more than any key that nothing binds.
constexpr char NO_KEY = '\0';

// A row of the table. A field left out of a row means none: no piece, no
// key, no bold, no mark, no shape, no label.
struct CellCode {
    std::int32_t code; // by its name above: each row in the place of its code
    // A unique piece: it stands in one cell, at its place in the default
    // level at first (row, col; -1 for a code that is no piece).
    bool unique = false;
    int default_row = -1, default_col = -1;
    // Its key, and, for a code that is no piece, what the key makes the
    // cell in --help's list of keys ("a wall"); none where a key of the
    // editor's own is named with the code's key (space, with the empty
    // cell's).
    char key = NO_KEY;
    const char *noun = nullptr;
    // Its character in text pictures (--print, --from-text).
    char letter;
    // In colour: the glyph, its colours and bold, and its pair of the
    // game's palette.
    char glyph;
    TerminalColour foreground, background;
    bool bold = false;
    short pair;
    // Without colour: the glyph, or else a line-drawing character as
    // curses names it, and its mark.
    char plain_glyph = '\0';
    char plain_line_drawing = '\0';
    PlainMark plain_mark = MARK_NONE;
    // In SVG pictures: the glyph's shape and the shape's name; none for a
    // blank glyph.
    const char *shape = nullptr;
    const char *shape_name = nullptr;
    // In the legend: a label at line 1 or 2, column col, with a swatch of
    // the look after it; none where the code's label is the one before.
    const char *legend_label = nullptr;
    int legend_line = 0, legend_col = 0;
};

inline constexpr CellCode CELL_CODES[] = {
    {.code = CELL_EMPTY,
     .key = '0',
     .letter = ' ',
     .glyph = ' ',
     .foreground = WHITE,
     .background = BLACK,
     .pair = 2,
     .plain_glyph = ' ',
     .legend_label = "0)",
     .legend_line = 1,
     .legend_col = 0},
    {.code = CELL_WALL,
     .key = '1',
     .noun = "a wall",
     .letter = '#',
     .glyph = ' ',
     .foreground = WHITE,
     .background = WHITE,
     .pair = 1,
     .plain_glyph = ' ',
     .plain_mark = MARK_REVERSE,
     .legend_label = "1)",
     .legend_line = 1,
     .legend_col = 7},
    {.code = CELL_DOT,
     .key = '2',
     .noun = "a dot",
     .letter = '.',
     .glyph = '.',
     .foreground = WHITE,
     .background = BLACK,
     .pair = 3,
     .plain_glyph = '.',
     .shape = SHAPE_DOT,
     .shape_name = "dot",
     .legend_label = "2)",
     .legend_line = 1,
     .legend_col = 16},
    {.code = CELL_STAR,
     .key = '3',
     .noun = "a star",
     .letter = '*',
     .glyph = '*',
     .foreground = BLUE,
     .background = BLACK,
     .bold = true,
     .pair = 4,
     .plain_glyph = '*',
     .plain_mark = MARK_BOLD,
     .shape = SHAPE_STAR,
     .shape_name = "star",
     .legend_label = "3)",
     .legend_line = 1,
     .legend_col = 23},
    {.code = CELL_BLOCK,
     .key = '4',
     .noun = "a block",
     .letter = '=',
     .glyph = ' ',
     .foreground = WHITE,
     .background = CYAN,
     .pair = 5,
     .plain_line_drawing = 'a',
     .legend_label = "4)",
     .legend_line = 2,
     .legend_col = 0},
    {.code = CELL_PIECE_5,
     .unique = true,
     .default_row = 2,
     .default_col = 2,
     .key = '5',
     .letter = '5',
     .glyph = '&',
     .foreground = RED,
     .background = BLACK,
     .pair = 6,
     .plain_glyph = '5',
     .plain_mark = MARK_BOLD,
     .shape = SHAPE_GHOST,
     .shape_name = "ghost",
     .legend_label = "5-8)",
     .legend_line = 2,
     .legend_col = 7},
    {.code = CELL_PIECE_6,
     .unique = true,
     .default_row = 2,
     .default_col = 4,
     .key = '6',
     .letter = '6',
     .glyph = '&',
     .foreground = CYAN,
     .background = BLACK,
     .pair = 7,
     .plain_glyph = '6',
     .plain_mark = MARK_BOLD,
     .shape = SHAPE_GHOST,
     .shape_name = "ghost"},
    {.code = CELL_PIECE_7,
     .unique = true,
     .default_row = 2,
     .default_col = 6,
     .key = '7',
     .letter = '7',
     .glyph = '&',
     .foreground = MAGENTA,
     .background = BLACK,
     .pair = 8,
     .plain_glyph = '7',
     .plain_mark = MARK_BOLD,
     .shape = SHAPE_GHOST,
     .shape_name = "ghost"},
    {.code = CELL_PIECE_8,
     .unique = true,
     .default_row = 2,
     .default_col = 8,
     .key = '8',
     .letter = '8',
     .glyph = '&',
     .foreground = YELLOW,
     .background = BLACK,
     .pair = 9,
     .plain_glyph = '8',
     .plain_mark = MARK_BOLD,
     .shape = SHAPE_GHOST,
     .shape_name = "ghost"},
    {.code = CELL_PIECE_9,
     .unique = true,
     .default_row = 19,
     .default_col = 19,
     .key = '9',
     .letter = 'C',
     .glyph = 'C',
     .foreground = YELLOW,
     .background = BLACK,
     .pair = 11,
     .plain_glyph = 'C',
     .plain_mark = MARK_BOLD,
     .shape = SHAPE_MOUTH,
     .shape_name = "mouth",
     .legend_label = "9)",
     .legend_line = 2,
     .legend_col = 16},
};

// The codes are 0 to CODE_COUNT - 1, a row each.
constexpr int CODE_COUNT = static_cast<int>(std::size(CELL_CODES));

constexpr bool rows_in_order_of_codes()
{
    for (int code = 0; code < CODE_COUNT; code++)
        if (CELL_CODES[code].code != code)
            return false;
    return true;
}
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

// Without colour, every code is drawn with a glyph or a line-drawing
// character, one of them.
constexpr bool every_code_has_a_plain_glyph()
{
    for (const CellCode &row : CELL_CODES)
        if ((row.plain_glyph == '\0') == (row.plain_line_drawing == '\0'))
            return false;
    return true;
}
static_assert(every_code_has_a_plain_glyph(), "a glyph or a line-drawing character without colour");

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
