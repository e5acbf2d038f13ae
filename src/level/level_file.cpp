#include "level/level_file.hpp"

#include "level/safe_write.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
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

// Nothing met yet. The cells' places are written as the cells are read,
// NOWHERE for those left empty, so that each is written once.
static void start_report(ReadReport *report)
{
    report->stuck = NOWHERE;
    report->stuck_byte = 0;
    report->stuck_cell = Position{0, 0};
    report->clamped.clear();
    report->lone_signs.clear();
    report->end = NOWHERE;
    report->read_failed = false;
    report->error_after_grid = 0;
    report->error_after_grid_at = NOWHERE;
    report->form_break = NOWHERE;
    report->form_found = EOF;
    report->form_wanted = EOF;
}

// The reader stops where no number can be read any more: at the end, a
// failed read, or a character no number begins with.
static void note_stop(const Input *input, ReadReport *report, NumberRead read, const Place &at, int row,
                      int col)
{
    if (input->error != 0) {
        report->read_failed = true;
    } else if (read == NO_MORE) {
        report->end = at;
    } else {
        report->stuck = at;
        report->stuck_byte = static_cast<unsigned char>(input->next[0]);
        report->stuck_cell = Position{row, col};
    }
}

// The cells from the one given on are left empty: no number stands there.
static void leave_empty(ReadReport *report, int row, int col)
{
    for (; row < LEVEL_ROWS; row++, col = 0)
        for (; col < LEVEL_COLS; col++)
            report->cells[row][col] = NOWHERE;
}

// The common text at the speed of memory, straight from the chunk in hand:
// the cells of a row each after a space, a line end, both or neither, with
// a number of at most nine digits (none clamped). A run of cells that are
// each a space and a digit alone, by far the commonest, is found first,
// then noted, so that no cell waits for the one before it. Reads from the
// column given on, and returns the first column it left, none of whose text
// it took, to read_number, which reads any text; LEVEL_COLS once the row is
// read.
static int read_row_in_hand(Input *input, Place *places, std::int32_t *codes, int col)
{
    const char *const first = input->next;
    const char *const end = input->end;
    const long first_offset = input->offset;
    const char *at = first;
    long line = input->line;
    long line_start = input->line_start;
    for (;;) {
        // Where each digit ends is known only where its next byte is in hand.
        const char *const last = at + std::max(0L, std::min(end - at - 2, 2L * (LEVEL_COLS - col)));
        const char *next = at;
        while (next < last && next[0] == ' ' && is_digit(next[1]))
            next += 2;
        // The last digit is no number alone where another follows it.
        if (next > at && is_digit(next[0]))
            next -= 2;
        Place digit = {first_offset + (at - first) + 1, line, first_offset + (at - first) - line_start + 2};
        for (; at < next; at += 2, col++) {
            places[col] = digit;
            codes[col] = at[1] - '0';
            digit.offset += 2;
            digit.column += 2;
        }
        // Room to look without a bound: two blanks, a sign, ten digits.
        if (col == LEVEL_COLS || end - at < 16)
            break;
        const char *number = at + (*at == ' ');
        const bool line_end = *number == '\n';
        number += line_end;
        const bool negative = *number == '-';
        const char *digits = number + (negative || *number == '+');
        const char *after = digits;
        // Ten digits are looked at to tell a long number, which the slow
        // way reads; they do not fit 32 bits.
        std::int64_t magnitude = 0;
        for (; after - digits < 10 && is_digit(*after); after++)
            magnitude = magnitude * 10 + (*after - '0');
        if (after == digits || after - digits > 9)
            break;
        const long offset = first_offset + (number - first);
        if (line_end) {
            line++;
            line_start = offset;
        }
        places[col] = Place{offset, line, offset - line_start + 1};
        codes[col] = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
        at = after;
        col++;
    }
    input->offset = first_offset + (at - first);
    input->next = at;
    input->line = line;
    input->line_start = line_start;
    return col;
}

// The cells in reading order, each with its place, until the grid is full
// or reading stops; a cell not read is left empty.
static void read_cells(Input *input, ReadReport *report, Grid &grid)
{
    for (int row = 0; row < LEVEL_ROWS; row++) {
        for (int col = 0; col < LEVEL_COLS; col++) {
            col = read_row_in_hand(input, report->cells[row], grid[row], col);
            if (col == LEVEL_COLS)
                break;
            std::int32_t value = 0;
            Place start = NOWHERE;
            bool clamped = false;
            NumberRead read = read_number(input, &value, &start, &clamped);
            if (read == NO_NUMBER || read == NO_MORE) {
                note_stop(input, report, read, start, row, col);
                leave_empty(report, row, col);
                return;
            }
            if (read == LONE_SIGN) {
                report->lone_signs.push_back(start);
                report->cells[row][col] = NOWHERE;
                continue;
            }
            report->cells[row][col] = start;
            grid[row][col] = value;
            if (clamped)
                report->clamped.push_back(Position{row, col});
        }
    }
}

static void read_grid(Input *input, ReadReport *report, Grid &grid, Position *pieces)
{
    empty_grid(grid, pieces);
    start_report(report);
    read_cells(input, report, grid);
    // Each piece where it was read last: the last in reading order, which
    // is the grid's; a piece not read stays where empty_grid put it.
    for (int row = 0; pieces != nullptr && row < LEVEL_ROWS; row++)
        for (int col = 0; col < LEVEL_COLS; col++)
            if (is_piece(grid[row][col]))
                pieces[grid[row][col] - CELL_PIECE_5] = Position{row, col};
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
    for (int piece = 0; piece < PIECE_COUNT; piece++) {
        const CellCode &row = CELL_CODES[CELL_PIECE_5 + piece];
        pieces[piece] = Position{row.default_row, row.default_col};
        grid[row.default_row][row.default_col] = CELL_PIECE_5 + piece;
    }
}

bool set_level_path(const char *path)
{
    if (std::strlen(path) >= LEVEL_PATH_SIZE)
        return false;
    std::strcpy(level_path, path);
    return true;
}

int keep_off_standard_streams(int *fd)
{
    if (*fd > STDERR_FILENO)
        return 0;
    int moved = fcntl(*fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    int error = moved == -1 ? errno : 0;
    close(*fd);
    *fd = moved;
    return error;
}

static int open_now(const char *path, int *fd, struct stat *info, FifoOpen fifo, int folder)
{
    // Opened without waiting, a FIFO is then read as any file is: reads
    // wait. O_NONBLOCK changes nothing for a regular file.
    const int no_wait = fifo == FIFO_WAITS_FOR_WRITER ? 0 : O_NONBLOCK;
    *fd = openat(folder, path, O_RDONLY | O_CLOEXEC | no_wait);
    int error = *fd == -1 ? errno : keep_off_standard_streams(fd);
    if (error != 0)
        return error;
    if (fstat(*fd, info) != 0 ||
        (no_wait != 0 && !S_ISREG(info->st_mode) && fcntl(*fd, F_SETFL, O_RDONLY) == -1))
        error = errno;
    else if (S_ISDIR(info->st_mode))
        error = EISDIR;
    if (error != 0) {
        close(*fd);
        *fd = -1;
    }
    return error;
}

Outcome open_level_file(const char *path, int *fd, struct stat *info, FifoOpen fifo, int folder)
{
    return outcome_of(STEP_OPEN, open_now(path, fd, info, fifo, folder), path);
}

bool fifo_is_silent(int fd, const struct stat &info)
{
    if (!S_ISFIFO(info.st_mode))
        return false;
    // tee copies from the FIFO without taking anything from it, and tells
    // what a read would meet: no writer (0), a byte, or a writer with
    // nothing to say (EAGAIN).
    int probe[2];
    if (pipe2(probe, O_CLOEXEC) != 0)
        return false;
    const bool writer_silent = tee(fd, probe[1], 1, SPLICE_F_NONBLOCK) == -1 && errno == EAGAIN;
    close(probe[0]);
    close(probe[1]);
    struct pollfd ready = {fd, POLLIN, 0};
    return writer_silent && poll(&ready, 1, 250) == 0;
}

bool fifo_gave_nothing(const struct stat &info, const ReadReport &report)
{
    return S_ISFIFO(info.st_mode) && report.end.offset == 0;
}

// The place of the byte so many bytes into the text, which begins at start.
static Place place_in(const char *text, std::size_t count, Place start)
{
    const char *line_end = static_cast<const char *>(memrchr(text, '\n', count));
    start.offset += static_cast<long>(count);
    if (line_end == nullptr) {
        start.column += static_cast<long>(count);
        return start;
    }
    start.line += std::count(text, line_end + 1, '\n');
    start.column = text + count - line_end;
    return start;
}

// Compares the text with what a save writes for the grid read from it,
// formatted into the room given, and notes the first byte where they
// differ. A text cut short by a failed read, the same as far as it goes,
// is no break of the form: what followed it is unknown.
static void judge_form(const char *text, std::size_t size, int read_error, const Grid &grid, Place start,
                       char *form, ReadReport *report)
{
    const std::size_t form_size = format_grid_into(grid, form);
    const std::size_t common = std::min(size, form_size);
    // The commonest case, the same throughout, at the speed of memcmp.
    const std::size_t same =
        std::memcmp(text, form, common) == 0
            ? common
            : static_cast<std::size_t>(std::mismatch(text, text + common, form).first - text);
    if (same == size && read_error != 0) {
        report->error_after_grid = read_error;
        report->error_after_grid_at = place_in(text, same, start);
        return;
    }
    if (same == size && size == form_size)
        return;
    report->form_break = place_in(text, same, start);
    report->form_found = same < size ? static_cast<unsigned char>(text[same]) : EOF;
    report->form_wanted = same < form_size ? static_cast<unsigned char>(form[same]) : EOF;
}

// The text from where reading starts is in hand once read as far as the
// chunk has room. A longer file is in no form a save writes, and its first
// bytes are kept, since reading on replaces the chunk.
void read_level(LevelReading *reading, ReadExtent extent, Grid &grid, Position *pieces, ReadReport *report)
{
    Input *input = &reading->input;
    if (extent == READ_GRID) {
        read_grid(input, report, grid, pieces);
        return;
    }
    const Place start = place_of_next(input);
    const bool whole = whole_in_hand(input);
    const char *text = input->next;
    std::size_t size = static_cast<std::size_t>(input->end - input->next);
    if (!whole) {
        size = std::min(size, sizeof reading->head);
        std::memcpy(reading->head, text, size);
        text = reading->head;
    }
    read_grid(input, report, grid, pieces);
    if (!report->read_failed && !level_loses_text(*report))
        judge_form(text, size, input->error, grid, start, reading->form, report);
}

Outcome read_level_from_fd(int fd, ReadExtent extent, Grid &grid, Position *pieces, ReadReport *report,
                           LevelReading *reading, const struct stat *info)
{
    if (reading == nullptr) {
        LevelReading own;
        return read_level_from_fd(fd, extent, grid, pieces, report, &own, info);
    }
    input_from_fd(&reading->input, fd, info != nullptr && S_ISREG(info->st_mode) ? info->st_size : -1);
    read_level(reading, extent, grid, pieces, report);
    return outcome_of(STEP_READ, report->read_failed ? reading->input.error : 0, "");
}

LevelLoad load_level()
{
    LevelLoad load{};
    int fd = -1;
    load.read = open_level_file(level_path, &fd, &load.info);
    if (load.read.error == 0) {
        ReadReport report;
        load.read =
            read_level_from_fd(fd, READ_GRID, level_grid, piece_positions, &report, nullptr, &load.info);
        close(fd);
        if (fifo_gave_nothing(load.info, report))
            load.read = outcome_of(STEP_READ, ENODATA, level_path);
        else if (load.read.error != 0)
            load.read.where = level_path;
        load.regular = S_ISREG(load.info.st_mode);
        load.damaged = load.regular && level_is_damaged(report);
    }
    // What could not be read whole is no level the user has seen.
    if (load.read.error != 0)
        build_default_level(level_grid, piece_positions);
    return load;
}

// ---- Writing -------------------------------------------------------------

// A code's number in decimal and the space after it, as a save writes
// them: a cell of a known code costs a copy of four bytes.
struct CodeText {
    char bytes[4];
    int size;
};
static_assert(CODE_COUNT <= 1000, "a code's digits and its space fit four bytes");

struct CodeTexts {
    CodeText of[CODE_COUNT];
};

static constexpr CodeTexts make_code_texts()
{
    CodeTexts texts{};
    for (int code = 0; code < CODE_COUNT; code++) {
        CodeText &text = texts.of[code];
        for (int power = code >= 100 ? 100 : code >= 10 ? 10 : 1; power > 0; power /= 10)
            text.bytes[text.size++] = static_cast<char>('0' + code / power % 10);
        text.bytes[text.size++] = ' ';
    }
    return texts;
}

static constexpr CodeTexts CODE_TEXTS = make_code_texts();

std::size_t format_grid_into(const Grid &grid, char *text)
{
    char *at = text;
    for (const auto &row : grid) {
        for (std::int32_t cell : row) {
            if (is_known_code(cell)) {
                // Four bytes whatever the code's size: the room has twelve a cell.
                std::memcpy(at, CODE_TEXTS.of[cell].bytes, sizeof CODE_TEXTS.of[cell].bytes);
                at += CODE_TEXTS.of[cell].size;
            } else {
                at = std::to_chars(at, text + LONGEST_FORM, cell).ptr;
                *at++ = ' ';
            }
        }
        *at++ = '\n';
    }
    *at++ = '1';
    return static_cast<std::size_t>(at - text);
}

std::string format_grid(const Grid &grid)
{
    char text[LONGEST_FORM];
    return std::string(text, format_grid_into(grid, text));
}

Outcome write_level_file(const char *path, const Grid &grid)
{
    return replace_file(path, format_grid(grid));
}
