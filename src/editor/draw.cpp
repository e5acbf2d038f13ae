#include "editor/draw.hpp"

#include "editor/key_bindings.hpp"
#include "editor/screen.hpp"
#include "level/level_grid.hpp"
#include "looks/looks.hpp"
#include "looks/printable.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cuchar>
#include <cwchar>
#include <string>
#include <vector>

static chtype glyph_of(const CellLook &look)
{
    return look.line_drawing != 0 ? NCURSES_ACS(look.line_drawing) : look.glyph;
}

// Where the legend's text ends with the keys that act on all cells.
constexpr int LEGEND_KEYS_LINE = 2;
constexpr int LEGEND_KEYS_COL = 23;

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

// A cell as the window shows it: glyph, attributes and colour.
static chtype shown(const CellLook &look, short pair)
{
    return glyph_of(look) | look.extra | static_cast<chtype>(COLOR_PAIR(pair));
}

// curses ends every update in pair 0, which is white on black: the cell
// the cursor left, drawn alone, in those colours and in pair 0, costs no
// change of colour to it or back. Among the cells of a whole frame pair 0
// costs more than a pair of its own: curses enters it by first resetting
// the colours.
static short pair_for_a_lone_cell(short pair)
{
    return white_on_black(pair) ? short{0} : pair;
}

static void put_cell(int row, int col, chtype cell, chtype *drawn, bool all, bool alone = false)
{
    if (!all && *drawn == cell)
        return;
    const auto pair = static_cast<short>(PAIR_NUMBER(cell));
    wcolor_set(level_window, alone ? pair_for_a_lone_cell(pair) : pair, nullptr);
    put_glyph(level_window, row, col, cell & ~A_COLOR);
    *drawn = cell;
}

// The cursor over its cell, where the frame before did not show it so.
static void draw_cursor(const Looks &looks, Frame *frame, bool all)
{
    put_cell(cursor.row, cursor.col, shown(looks.cursor, frame->pair_left),
             &frame->cells[cursor.row][cursor.col], all);
    frame->cursor = cursor;
}

// A code without a look of its own keeps the glyph, attribute and colour
// of the cell drawn before it; the first cell keeps the colour the window
// was left with by the frame before, the cursor's. A look without a colour
// of its own (none, or 0 where there is no colour) leaves the colour as it
// was. The cursor is drawn over its cell last. Each cell is drawn only
// where it changed, in the colour the whole repaint would give it; while
// only the cursor moves, that is its old cell and its new one.
static void draw_grid(const Looks &looks, Frame *frame)
{
    if (frame->drawn && frame->under_from_pair == frame->pair_left &&
        std::memcmp(frame->grid, level_grid, sizeof frame->grid) == 0) {
        const Position was = frame->cursor;
        if (was.row != cursor.row || was.col != cursor.col)
            put_cell(was.row, was.col, frame->under[was.row][was.col], &frame->cells[was.row][was.col], false,
                     true);
        draw_cursor(looks, frame, false);
        return;
    }
    std::memcpy(frame->grid, level_grid, sizeof frame->grid);
    frame->under_from_pair = frame->pair_left;
    chtype glyphs[CODE_COUNT];
    short pairs[CODE_COUNT];
    for (int code = 0; code < CODE_COUNT; code++) {
        glyphs[code] = glyph_of(looks.cells[code]) | looks.cells[code].extra;
        pairs[code] = looks.cells[code].pair;
    }
    chtype glyph = glyph_of(START_LOOK) | START_LOOK.extra;
    short pair = frame->pair_left;
    const bool all = !frame->drawn;
    for (int row = 0; row < LEVEL_ROWS; row++) {
        for (int col = 0; col < LEVEL_COLS; col++) {
            const std::int32_t code = level_grid[row][col];
            if (is_known_code(code)) {
                glyph = glyphs[code];
                pair = pairs[code] > 0 ? pairs[code] : pair;
            }
            const chtype cell = glyph | static_cast<chtype>(COLOR_PAIR(pair));
            frame->under[row][col] = cell;
            if ((row != cursor.row || col != cursor.col) && (all || cell != frame->cells[row][col]))
                put_cell(row, col, cell, &frame->cells[row][col], true);
        }
    }
    const CellLook &cursor_look = looks.cursor;
    frame->pair_left = cursor_look.pair > 0 ? cursor_look.pair : pair;
    draw_cursor(looks, frame, all);
}

// The text at the column given, after blanks; the columns before it are
// in the line already.
static void put_text(std::string *line, int col, const char *text)
{
    line->resize(static_cast<std::size_t>(col), ' ');
    line->append(text);
}

// Each code's label where the table of codes puts it, the look of the
// code after it, and the keys that act on all cells last.
static void draw_legend(const Looks &looks)
{
    std::string lines[2];
    for (const CellCode &code : CELL_CODES)
        if (code.legend_label != nullptr)
            put_text(&lines[code.legend_line - 1], code.legend_col, code.legend_label);
    put_text(&lines[LEGEND_KEYS_LINE - 1], LEGEND_KEYS_COL, legend_keys().c_str());
    use_pair(status_window, looks.text_pair);
    mvwaddstr(status_window, 1, 0, lines[0].c_str());
    mvwaddstr(status_window, 2, 0, lines[1].c_str());
    for (int code = 0; code < CODE_COUNT; code++) {
        const CellCode &row = CELL_CODES[code];
        if (row.legend_label == nullptr)
            continue;
        const CellLook &look = looks.cells[code];
        use_pair(status_window, look.pair);
        put_glyph(status_window, row.legend_line,
                  row.legend_col + static_cast<int>(std::strlen(row.legend_label)) + 1,
                  glyph_of(look) | look.extra);
    }
}

// How many bytes the character at the text's offset takes, and how many
// columns the terminal gives it: a character of the locale's encoding
// (UTF-8, say) as itself; a byte that is none, one.
struct Character {
    std::size_t bytes;
    std::size_t columns;
    bool measured; // false: a character the C library cannot measure, or no character
};

static Character character_at(const std::string &text, std::size_t at)
{
    std::mbstate_t state{};
    wchar_t wide = 0;
    std::size_t bytes = std::mbrtowc(&wide, text.data() + at, text.size() - at, &state);
    if (bytes != 0 && bytes <= text.size() - at) {
        int columns = wcwidth(wide);
        return Character{bytes, static_cast<std::size_t>(columns < 0 ? 0 : columns), columns >= 0};
    }
    return Character{1, 1, false};
}

// The text with each character that the C library cannot measure (an emoji
// newer than its tables, U+2028) written as "\u2028" or "\U0001fa77", and
// each byte that is no character of the locale's encoding (UTF-8 in the C
// locale) as printable writes it, "\xc3", so that no column is guessed, no
// character split and no name shown as another.
static std::string measurable(const std::string &text)
{
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        Character next = character_at(text, at);
        std::mbstate_t state{};
        char32_t character = 0;
        if (next.measured) {
            shown.append(text, at, next.bytes);
        } else if (std::mbrtoc32(&character, text.data() + at, next.bytes, &state) > next.bytes) {
            shown += printable(text.substr(at, 1));
        } else {
            char escape[16];
            auto code = static_cast<unsigned long>(character);
            std::snprintf(escape, sizeof escape, code > 0xFFFF ? "\\U%08lx" : "\\u%04lx", code);
            shown += escape;
        }
        at += next.bytes;
    }
    return shown;
}

// An escape that stands for a byte or a character of a name ("\xe9",
// "\u2028", a backslash's "\\"), whole: a cut inside it would name
// another file.
static Character escape_at(const std::string &text, std::size_t at)
{
    const char kind = at + 1 < text.size() ? text[at + 1] : '\\';
    const std::size_t length = kind == 'x' ? 4 : kind == 'u' ? 6 : kind == 'U' ? 10 : 2;
    const std::size_t bytes = std::min(length, text.size() - at);
    return Character{bytes, bytes, true};
}

// The offset of each character's start, and the text's end, with the
// columns taken up to there. A mark of no width (a combining accent) stays
// with the character before it, so that no cut parts them, and an escape
// is one piece.
struct Boundary {
    std::size_t at;
    std::size_t columns;
};

static std::vector<Boundary> boundaries_of(const std::string &text)
{
    std::vector<Boundary> boundaries{{0, 0}};
    std::size_t at = 0;
    std::size_t columns = 0;
    while (at < text.size()) {
        Character next = text[at] == '\\' ? escape_at(text, at) : character_at(text, at);
        at += next.bytes;
        columns += next.columns;
        for (Character mark; at < text.size() && (mark = character_at(text, at)).columns == 0;)
            at += mark.bytes;
        boundaries.push_back({at, columns});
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
static std::string fitted(const std::string &line, bool is_name, int width)
{
    const std::string text = measurable(line);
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

// The legend's place on the standard screen, from the legend's first
// column to the terminal's right edge, made blank.
static void clear_legend_place()
{
    for (int line = 1; line <= 2; line++) {
        wmove(stdscr, legend_screen_line(line), GRID_LEFT);
        wclrtoeol(stdscr);
    }
}

static void clear_status_lines()
{
    for (int line = 1; line <= 2; line++) {
        wmove(status_window, line, 0);
        wclrtoeol(status_window);
    }
}

// In the legend's place a notice may run on to the terminal's right edge,
// so that a reason or a name is read whole. It is drawn on the standard
// screen alone, whole, and the legend's window is not painted over it
// while it shows: no character is split between the two, nor a letter
// from its accents.
static void draw_notice_in_legend(const Looks &looks, const Notice &notice)
{
    int width = getmaxx(stdscr) - GRID_LEFT;
    use_pair(stdscr, looks.text_pair);
    clear_legend_place();
    mvwaddstr(stdscr, legend_screen_line(1), GRID_LEFT, fitted(notice.line_1, false, width).c_str());
    mvwaddstr(stdscr, legend_screen_line(2), GRID_LEFT,
              fitted(notice.line_2, notice.line_2_is_name, width).c_str());
}

// The legend in its window, over the legend's place on the standard
// screen made blank, where a notice stood.
static void draw_legend_again(const Looks &looks)
{
    clear_legend_place();
    clear_status_lines();
    draw_legend(looks);
    touchwin(status_window);
}

static bool is_shown(const Notice &notice)
{
    return !notice.line_1.empty() || !notice.line_2.empty();
}

static bool same_notice(const Notice &a, const Notice &b)
{
    return a.line_1 == b.line_1 && a.line_2 == b.line_2 && a.line_2_is_name == b.line_2_is_name;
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

// curses looks, on every update, for blank lines at the bottom of the
// terminal that it could clear in one go, comparing each of their cells
// with the terminal's last cell. Where that cell is in a pair of its own,
// white on black as its neighbours, the search ends at the first cell
// compared, and a key costs what it changes, whatever the terminal's size.
static void end_search_for_blank_lines(const Looks &looks)
{
    const int last_line = getmaxy(stdscr) - 1;
    const int last_col = getmaxx(stdscr) - 1;
    if (looks.text_pair == 0 ||
        (mvwinch(stdscr, last_line, last_col) & A_COLOR) == COLOR_PAIR(looks.text_pair))
        return;
    mvwchgat(stdscr, last_line, last_col, 1, A_NORMAL, looks.text_pair, nullptr);
}

void draw_screen(const Looks &looks, const Notice &notice, Frame *frame)
{
    if (!screen_is_big_enough()) {
        draw_too_small_notice(notice);
        frame->drawn = false;
        return;
    }
    draw_grid(looks, frame);
    const bool notice_wanted = is_shown(notice);
    if (!frame->drawn || notice_wanted != frame->notice_shown ||
        (notice_wanted && !same_notice(notice, frame->notice))) {
        if (notice_wanted)
            draw_notice_in_legend(looks, notice);
        else
            draw_legend_again(looks);
        frame->notice_shown = notice_wanted;
        frame->notice = notice;
    }
    frame->drawn = true;
    end_search_for_blank_lines(looks);
    // The standard screen goes first, so that it covers a notice shown
    // while the terminal was too small and nothing else. The level
    // window goes last, so that the screen line both windows share shows
    // the grid's last row, not the status window's blank line. The
    // legend's window is left out while a notice stands in its place.
    wnoutrefresh(stdscr);
    if (!frame->notice_shown) {
        // The legend window's first line lies under the grid's last row:
        // it never goes to the screen, whatever marked it (the window's
        // making, or the touch that brings the legend back after a notice).
        wtouchln(status_window, 0, 1, 0);
        wnoutrefresh(status_window);
    }
    wnoutrefresh(level_window);
    doupdate();
}
