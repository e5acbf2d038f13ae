#include "editor/draw.hpp"

#include "editor/screen.hpp"
#include "level/level_grid.hpp"
#include "looks/looks.hpp"

#include <cstring>
#include <cwchar>
#include <vector>

static chtype glyph_of(const CellLook &look)
{
    return look.line_drawing != 0 ? NCURSES_ACS(look.line_drawing) : look.glyph;
}

// Each legend swatch shows the look of one code.
struct Swatch {
    int line;
    int col;
    int code;
};

static const char *const LEGEND_LINE_1 = "0)     1)       2)     3)";
static const char *const LEGEND_LINE_2 = "4)     5-8)     9)     F/C/Q";

static const Swatch SWATCHES[] = {
    {1, 3, CELL_EMPTY}, {1, 10, CELL_WALL},    {1, 19, CELL_DOT},     {1, 26, CELL_STAR},
    {2, 3, CELL_BLOCK}, {2, 12, CELL_PIECE_5}, {2, 19, CELL_PIECE_9},
};

static void use_pair(WINDOW *window, short pair)
{
    // wattr_on with a colour pair replaces the window's colour.
    if (pair != KEEP_COLOUR)
        wattr_on(window, static_cast<attr_t>(COLOR_PAIR(pair)), nullptr);
}

static void put_glyph(WINDOW *window, int line, int col, chtype glyph)
{
    if (wmove(window, line, col) != ERR)
        waddch(window, glyph);
}

// A code without a look of its own keeps the glyph, attribute and colour
// of the cell drawn before it; the first cell keeps the colour the window
// was left with.
static void draw_grid()
{
    CellLook look = START_LOOK;
    for (int row = 0; row < LEVEL_ROWS; row++) {
        for (int col = 0; col < LEVEL_COLS; col++) {
            look = cell_look(looks_in_use, level_grid[row][col], look);
            use_pair(level_window, look.pair);
            put_glyph(level_window, row, col, glyph_of(look) | look.extra);
        }
    }
}

static void draw_cursor()
{
    const CellLook &look = looks_in_use.cursor;
    use_pair(level_window, look.pair);
    put_glyph(level_window, cursor.row, cursor.col, glyph_of(look) | look.extra);
}

static void clear_status_lines()
{
    for (int line = 1; line <= 2; line++) {
        wmove(status_window, line, 0);
        wclrtoeol(status_window);
    }
}

static void draw_legend()
{
    use_pair(status_window, looks_in_use.text_pair);
    mvwaddstr(status_window, 1, 0, LEGEND_LINE_1);
    mvwaddstr(status_window, 2, 0, LEGEND_LINE_2);
    for (const Swatch &swatch : SWATCHES) {
        const CellLook &look = looks_in_use.cells[swatch.code];
        use_pair(status_window, look.pair);
        put_glyph(status_window, swatch.line, swatch.col, glyph_of(look) | look.extra);
    }
}

// How many bytes the character at the text's offset takes, and how many
// columns the terminal gives it: a character of the locale's encoding
// (UTF-8, say) as itself, any other byte as curses shows it ("M-C").
struct Character {
    std::size_t bytes;
    std::size_t columns;
};

static Character character_at(const std::string &text, std::size_t at)
{
    std::mbstate_t state{};
    wchar_t wide = 0;
    std::size_t bytes = std::mbrtowc(&wide, text.data() + at, text.size() - at, &state);
    if (bytes != 0 && bytes <= text.size() - at) {
        int columns = wcwidth(wide);
        if (columns >= 0)
            return Character{bytes, static_cast<std::size_t>(columns)};
    }
    const char *shown = unctrl(static_cast<unsigned char>(text[at]));
    return Character{1, shown != nullptr ? std::strlen(shown) : 1};
}

// The offset of each character's start, and the text's end, with the
// columns taken up to there.
struct Boundary {
    std::size_t at;
    std::size_t columns;
};

static std::vector<Boundary> boundaries_of(const std::string &text)
{
    std::vector<Boundary> boundaries{{0, 0}};
    while (boundaries.back().at < text.size()) {
        Character next = character_at(text, boundaries.back().at);
        boundaries.push_back({boundaries.back().at + next.bytes, boundaries.back().columns + next.columns});
    }
    return boundaries;
}

// The longest start of the text that takes at most width columns; never a
// part of a character.
static std::string head_within(const std::string &text, std::size_t width)
{
    std::size_t end = 0;
    for (const Boundary &boundary : boundaries_of(text))
        if (boundary.columns <= width)
            end = boundary.at;
    return text.substr(0, end);
}

static std::size_t columns_of(const std::string &text)
{
    return boundaries_of(text).back().columns;
}

// The longest end of the text that takes at most width columns.
static std::string tail_within(const std::string &text, std::size_t width)
{
    std::vector<Boundary> boundaries = boundaries_of(text);
    std::size_t total = boundaries.back().columns;
    for (const Boundary &boundary : boundaries)
        if (total - boundary.columns <= width)
            return text.substr(boundary.at);
    return "";
}

// A line fitted to the width in columns: a name cut from its start (its end
// tells one copy from another), any other text at its end, each after or
// before a mark that says so.
static std::string fitted(const std::string &text, bool is_name, int width)
{
    const std::string mark = "...";
    std::size_t room = static_cast<std::size_t>(width);
    if (columns_of(text) <= room || room <= mark.size())
        return head_within(text, room);
    if (is_name)
        return mark + tail_within(text, room - mark.size());
    return head_within(text, room - mark.size()) + mark;
}

// Two lines from the given line on, each fitted to the window's width.
static void draw_notice(WINDOW *window, int line, const Notice &notice)
{
    int width = getmaxx(window);
    mvwaddstr(window, line, 0, fitted(notice.line_1, false, width).c_str());
    mvwaddstr(window, line + 1, 0, fitted(notice.line_2, notice.line_2_is_name, width).c_str());
}

// The screen lines of the legend's two lines.
static int legend_screen_line(int line)
{
    return GRID_TOP + LEVEL_ROWS - 1 + line;
}

// In the legend's place a notice may run on to the terminal's right edge,
// so that a reason or a name is read whole: what the legend's window has
// no room for goes on the standard screen beside it.
static void draw_notice_in_legend(const Notice &notice)
{
    int inside = getmaxx(status_window);
    int width = getmaxx(stdscr) - GRID_LEFT;
    const std::string lines[2] = {fitted(notice.line_1, false, width),
                                  fitted(notice.line_2, notice.line_2_is_name, width)};
    use_pair(status_window, looks_in_use.text_pair);
    use_pair(stdscr, looks_in_use.text_pair);
    for (int line = 1; line <= 2; line++) {
        const std::string &text = lines[line - 1];
        const std::string in_window = head_within(text, static_cast<std::size_t>(inside));
        mvwaddstr(status_window, line, 0, in_window.c_str());
        if (in_window.size() < text.size())
            mvwaddstr(stdscr, legend_screen_line(line), GRID_LEFT + static_cast<int>(columns_of(in_window)),
                      text.c_str() + in_window.size());
    }
}

static void clear_beside_legend()
{
    for (int line = 1; line <= 2; line++) {
        wmove(stdscr, legend_screen_line(line), GRID_LEFT + getmaxx(status_window));
        wclrtoeol(stdscr);
    }
}

static bool is_shown(const Notice &notice)
{
    return !notice.line_1.empty() || !notice.line_2.empty();
}

// Instead of the editor, while its windows do not fit the terminal; a
// notice still shows under it, so that nothing the legend area has to say
// goes unseen.
static void draw_too_small_notice(const Notice &notice)
{
    werase(stdscr);
    const std::string needs =
        "needs " + std::to_string(MIN_SCREEN_LINES) + " x " + std::to_string(MIN_SCREEN_COLS);
    draw_notice(stdscr, 0, Notice{"Window too small", needs});
    if (is_shown(notice))
        draw_notice(stdscr, 2, notice);
    wnoutrefresh(stdscr);
    doupdate();
}

bool notice_is_visible()
{
    return screen_is_big_enough() || getmaxy(stdscr) >= 4;
}

void draw_screen(const Notice &notice)
{
    if (!screen_is_big_enough()) {
        draw_too_small_notice(notice);
        return;
    }
    draw_grid();
    draw_cursor();
    clear_status_lines();
    clear_beside_legend();
    if (is_shown(notice))
        draw_notice_in_legend(notice);
    else
        draw_legend();
    // The standard screen goes first, so that it covers a notice shown
    // while the terminal was too small and nothing else. The level
    // window goes last, so that the screen line both windows share shows
    // the grid's last row, not the status window's blank line.
    wnoutrefresh(stdscr);
    wnoutrefresh(status_window);
    wnoutrefresh(level_window);
    doupdate();
}
