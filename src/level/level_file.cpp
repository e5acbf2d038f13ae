#include "level/level_file.hpp"

#include "level/safe_write.hpp"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

char level_path[LEVEL_PATH_SIZE];

// ---- Reading -------------------------------------------------------------

static bool is_digit(int ch)
{
    return ch >= '0' && ch <= '9';
}

// What a read of a number met: the number, a sign alone, a character no
// number begins with, or the end of the input (or a failed read).
enum NumberRead { NUMBER, LONE_SIGN, NO_NUMBER, NO_MORE };

// The 32-bit value of a magnitude and sign: a number beyond 32 bits is
// clamped to the nearest 32-bit value.
static void store(std::int64_t magnitude, bool negative, std::int32_t *value, bool *clamped)
{
    const std::int64_t limit = std::int64_t{INT32_MAX} + 1;
    // A negative number has room for one more: -2147483648 is a 32-bit value.
    *clamped = magnitude > INT32_MAX + std::int64_t{negative};
    if (negative)
        *value = magnitude >= limit ? INT32_MIN : static_cast<std::int32_t>(-magnitude);
    else
        *value = magnitude > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(magnitude);
}

// The common case at the speed of memory: a number of at most ten digits
// that ends before the chunk in hand does. Takes it and returns true, or
// takes nothing and returns false.
static bool read_number_in_hand(Input *input, std::int32_t *value, bool *clamped)
{
    const char *at = input->next;
    const char *end = input->end;
    bool negative = at < end && *at == '-';
    const char *digits = at + (negative || (at < end && *at == '+'));
    const char *after = digits;
    while (after < end && after - digits <= 10 && is_digit(*after))
        after++;
    if (after == digits || after == end || after - digits > 10)
        return false;
    std::int64_t magnitude = 0;
    for (const char *digit = digits; digit < after; digit++)
        magnitude = magnitude * 10 + (*digit - '0');
    take_in_hand(input, static_cast<std::size_t>(after - at));
    store(magnitude, negative, value, clamped);
    return true;
}

// Reads one integer the way "%d" does: blanks skipped, an optional sign,
// then digits. The character that stops it is left unread, so after a
// failure on anything but a lone sign every later read fails as well. Unlike
// "%d", an out-of-range number saturates and is consumed whole (*clamped
// says so). *start is where the number, or what it failed on, begins.
static NumberRead read_number(Input *input, std::int32_t *value, Place *start, bool *clamped)
{
    skip_blanks(input);
    *start = place_of_next(input);
    if (read_number_in_hand(input, value, clamped))
        return NUMBER;
    int ch = take(input);
    if (ch == EOF)
        return NO_MORE;
    bool negative = false;
    bool signed_number = ch == '+' || ch == '-';
    if (signed_number) {
        negative = ch == '-';
        ch = take(input);
    }
    if (!is_digit(ch)) {
        put_back(input, ch);
        return signed_number ? LONE_SIGN : NO_NUMBER;
    }
    // Digits past this bound no longer change the outcome, so the
    // magnitude stops growing there and cannot overflow however many come.
    const std::int64_t limit = std::int64_t{INT32_MAX} + 1;
    std::int64_t magnitude = 0;
    for (; is_digit(ch); ch = take(input))
        if (magnitude <= limit)
            magnitude = magnitude * 10 + (ch - '0');
    put_back(input, ch);
    store(magnitude, negative, value, clamped);
    return NUMBER;
}

// Nothing met yet; the places of the cells only where asked, since the
// reader of a level in the editor's own form counts every one.
static void start_report(ReadReport *report, bool cells_too = true)
{
    if (cells_too)
        for (auto &row : report->cells)
            for (Place &cell : row)
                cell = NOWHERE;
    report->stuck = NOWHERE;
    report->stuck_byte = 0;
    report->stuck_cell = Position{0, 0};
    report->clamped.clear();
    report->lone_signs.clear();
    report->end = NOWHERE;
    report->error = 0;
    report->error_after_grid = 0;
    report->error_after_grid_at = NOWHERE;
    report->form_break = NOWHERE;
    report->form_found = EOF;
    report->form_wanted = EOF;
}

// The place of the byte so many bytes after the mark.
static Place place_in_marked(const Input *input, long count)
{
    Place place = input->marked_at;
    for (long at = 0; at < count; at++) {
        place.offset++;
        place.column++;
        if (input->marked[at] == '\n') {
            place.line++;
            place.column = 1;
        }
    }
    return place;
}

// What a save writes from the end of the number before a cell to the end
// of the cell's own.
struct CellForm {
    char bytes[16];
    long size;
};

static CellForm form_of_cell(int row, int col, std::int32_t value)
{
    CellForm form{};
    char *at = form.bytes;
    if (row != 0 || col != 0)
        *at++ = ' ';
    if (row != 0 && col == 0)
        *at++ = '\n';
    at = std::to_chars(at, form.bytes + sizeof form.bytes, value).ptr;
    form.size = at - form.bytes;
    return form;
}

// Compares what was taken since the mark with what a save writes there,
// as far as it has been the same. The bytes taken are never fewer than
// those wanted, short of the first difference (a number is never written
// shorter than it reads), so it is among the bytes kept.
static void check_form(Input *input, ReadReport *report, const CellForm &form)
{
    const char *wanted = form.bytes;
    long taken = taken_since_mark(input);
    long size = form.size;
    long same = 0;
    while (same < size && same < taken && input->marked[same] == wanted[same])
        same++;
    if (same == size && taken == size) {
        mark(input);
        return;
    }
    report->form_break = place_in_marked(input, same);
    report->form_found = static_cast<unsigned char>(input->marked[same]);
    // A save writes a space after every number.
    report->form_wanted = same < size ? static_cast<unsigned char>(wanted[same]) : ' ';
}

// The reader stops where no number can be read any more: at the end, a
// failed read, or a character no number begins with.
static void note_stop(const Input *input, ReadReport *report, NumberRead read, const Place &at, int row,
                      int col)
{
    if (input->error != 0) {
        report->error = input->error;
    } else if (read == NO_MORE) {
        report->end = at;
    } else {
        report->stuck = at;
        report->stuck_byte = static_cast<unsigned char>(input->next[0]);
        report->stuck_cell = Position{row, col};
    }
}

static void read_grid(Input *input, ReadReport *report, Grid &grid, Position *pieces)
{
    empty_grid(grid, pieces);
    start_report(report);
    mark(input);
    bool in_form = true;
    for (int row = 0; row < LEVEL_ROWS; row++) {
        for (int col = 0; col < LEVEL_COLS; col++) {
            std::int32_t value = 0;
            Place start = NOWHERE;
            bool clamped = false;
            NumberRead read = read_number(input, &value, &start, &clamped);
            if (read == NO_NUMBER || read == NO_MORE) {
                note_stop(input, report, read, start, row, col);
                return;
            }
            if (read == LONE_SIGN) {
                report->lone_signs.push_back(start);
                in_form = false;
                continue;
            }
            report->cells[row][col] = start;
            grid[row][col] = value;
            if (clamped) {
                report->clamped.push_back(Position{row, col});
                in_form = false;
            }
            if (is_piece(value) && pieces != nullptr)
                pieces[value - CELL_PIECE_5] = Position{row, col};
            if (in_form && report->form_break.offset < 0)
                check_form(input, report, form_of_cell(row, col, value));
        }
    }
}

static void read_to_the_end(Input *input, ReadReport *report)
{
    if (report->form_break.offset >= 0 || report->error != 0 || level_loses_text(*report))
        return;
    // After the last number: its space, the row's line end, and the '1'.
    const int wanted[] = {' ', '\n', '1', EOF};
    for (int ch : wanted) {
        Place at = place_of_next(input);
        int found = take(input);
        if (found == EOF && input->error != 0) {
            report->error_after_grid = input->error;
            report->error_after_grid_at = at;
            return;
        }
        if (found != ch) {
            report->form_break = at;
            report->form_found = found;
            report->form_wanted = ch;
            return;
        }
    }
}

bool level_loses_text(const ReadReport &report)
{
    return level_is_damaged(report) || report.end.offset >= 0 || !report.lone_signs.empty();
}

bool level_is_damaged(const ReadReport &report)
{
    return report.stuck.offset >= 0 || !report.clamped.empty();
}

static void build_default_level(Grid &grid, Position *pieces)
{
    empty_grid(grid, pieces);
    for (int row = 0; row < LEVEL_ROWS; row++) {
        grid[row][0] = CELL_WALL;
        grid[row][LEVEL_COLS - 1] = CELL_WALL;
    }
    for (int col = 0; col < LEVEL_COLS; col++) {
        grid[0][col] = CELL_WALL;
        grid[LEVEL_ROWS - 1][col] = CELL_WALL;
    }
    const Position defaults[PIECE_COUNT] = {{2, 2}, {2, 4}, {2, 6}, {2, 8}, {19, 19}};
    for (int piece = 0; piece < PIECE_COUNT; piece++) {
        pieces[piece] = defaults[piece];
        grid[defaults[piece].row][defaults[piece].col] = CELL_PIECE_5 + piece;
    }
}

bool set_level_path(const char *path)
{
    if (std::strlen(path) >= LEVEL_PATH_SIZE)
        return false;
    std::strcpy(level_path, path);
    return true;
}

int open_level_file(const char *path, int *fd, struct stat *info, FifoOpen fifo)
{
    int error = 0;
    if (fifo == FIFO_WAITS_FOR_WRITER) {
        *fd = open(path, O_RDONLY | O_CLOEXEC);
        error = *fd == -1 ? errno : 0;
    } else {
        error = open_without_fifo_wait(path, O_RDONLY, fd);
    }
    if (error != 0)
        return error;
    // Where standard input, output or error is closed, a file must not take
    // its place: "-" would read the file again, a message would go into it.
    if (*fd <= STDERR_FILENO) {
        int moved = fcntl(*fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        error = moved == -1 ? errno : 0;
        close(*fd);
        *fd = moved;
        if (error != 0)
            return error;
    }
    if (fstat(*fd, info) != 0)
        error = errno;
    else if (S_ISDIR(info->st_mode))
        error = EISDIR;
    if (error != 0) {
        close(*fd);
        *fd = -1;
    }
    return error;
}

// The editor's own form with codes 0 to 9: every cell a digit and a space,
// every row a line, then '1'.
constexpr long ROW_SIZE = LEVEL_COLS * 2 + 1;
constexpr long OWN_FORM_SIZE = LEVEL_ROWS * ROW_SIZE + 1;

static bool is_in_own_form(const char *text, long size)
{
    if (size != OWN_FORM_SIZE || text[size - 1] != '1')
        return false;
    for (long row = 0; row < LEVEL_ROWS; row++, text += ROW_SIZE) {
        for (long col = 0; col < LEVEL_COLS; col++)
            if (!is_digit(text[2 * col]) || text[2 * col + 1] != ' ')
                return false;
        if (text[ROW_SIZE - 1] != '\n')
            return false;
    }
    return true;
}

// What a judge needs most often, at the speed of memory: a level whose
// whole text is in hand and in the editor's own form is read straight from
// its bytes, each cell's place counted, not found; the report is what the
// byte-by-byte reader would give. Anything else is left to that reader,
// with nothing taken.
static bool read_own_form(Input *input, Grid &grid, Position *pieces, ReadReport *report)
{
    if (input->offset != 0 || !whole_in_hand(input) || !is_in_own_form(input->next, input->end - input->next))
        return false;
    empty_grid(grid, pieces);
    start_report(report, false);
    for (int row = 0; row < LEVEL_ROWS; row++)
        for (int col = 0; col < LEVEL_COLS; col++) {
            const long offset = row * ROW_SIZE + 2L * col;
            grid[row][col] = input->next[offset] - '0';
            report->cells[row][col] = Place{offset, row + 1, 2L * col + 1};
            if (is_piece(grid[row][col]) && pieces != nullptr)
                pieces[grid[row][col] - CELL_PIECE_5] = Position{row, col};
        }
    const char *text;
    std::size_t size;
    take_chunk(input, &text, &size);
    return true;
}

void read_level(Input *input, ReadExtent extent, Grid &grid, Position *pieces, ReadReport *report)
{
    if (extent == READ_TO_THE_END && read_own_form(input, grid, pieces, report))
        return;
    read_grid(input, report, grid, pieces);
    if (extent == READ_TO_THE_END)
        read_to_the_end(input, report);
}

int read_level_from_fd(int fd, ReadExtent extent, Grid &grid, Position *pieces, ReadReport *report)
{
    Input input;
    input_from_fd(&input, fd);
    read_level(&input, extent, grid, pieces, report);
    return report->error;
}

LevelLoad load_level()
{
    LevelLoad load{};
    int fd = -1;
    load.read_error = open_level_file(level_path, &fd, &load.info);
    if (load.read_error == 0) {
        ReadReport report;
        load.read_error = read_level_from_fd(fd, READ_GRID, level_grid, piece_positions, &report);
        close(fd);
        if (S_ISFIFO(load.info.st_mode) && report.end.offset == 0)
            load.read_error = ENODATA;
        load.regular = S_ISREG(load.info.st_mode);
        load.damaged = load.regular && level_is_damaged(report);
    }
    // What could not be read whole is no level the user has seen.
    if (load.read_error != 0)
        build_default_level(level_grid, piece_positions);
    mark_level_unedited();
    return load;
}

// ---- Writing -------------------------------------------------------------

std::string format_grid(const Grid &grid)
{
    std::string text;
    char number[16];
    for (const auto &row : grid) {
        for (std::int32_t cell : row) {
            std::snprintf(number, sizeof number, "%d ", static_cast<int>(cell));
            text += number;
        }
        text += '\n';
    }
    return text + '1';
}

int write_level_file(const char *path, const Grid &grid, FileLeft *left)
{
    return replace_file(path, format_grid(grid), left);
}
