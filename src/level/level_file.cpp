#include "level/level_file.hpp"

#include "level/safe_write.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

char level_path[LEVEL_PATH_SIZE];

// ---- Reading -------------------------------------------------------------

// Where the reader takes its bytes from: a text in memory, and after it,
// where fd is not -1, the file, a piece at a time as it comes (a FIFO's
// writer need not close it). offset counts the bytes taken.
struct Reader {
    int fd;
    const char *next;
    const char *end;
    long offset;
    char piece[65536];
};

static bool read_piece(Reader *reader)
{
    if (reader->fd < 0)
        return false;
    ssize_t got;
    do
        got = read(reader->fd, reader->piece, sizeof reader->piece);
    while (got < 0 && errno == EINTR);
    if (got <= 0)
        return false;
    reader->next = reader->piece;
    reader->end = reader->piece + got;
    return true;
}

static int take(Reader *reader)
{
    if (reader->next == reader->end && !read_piece(reader))
        return EOF;
    reader->offset++;
    return static_cast<unsigned char>(*reader->next++);
}

// Only the byte just taken is ever put back, and it is still in memory.
static void put_back(Reader *reader, int ch)
{
    if (ch == EOF)
        return;
    reader->next--;
    reader->offset--;
}

static bool is_blank(int ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// Blanks are skipped a piece at a time, so that a file of little else is
// read at the speed of the disk.
static int take_after_blanks(Reader *reader)
{
    for (;;) {
        const char *start = reader->next;
        // Every blank is at most ' ': one test rules most other bytes out.
        while (reader->next != reader->end && *reader->next <= ' ' && is_blank(*reader->next))
            reader->next++;
        reader->offset += reader->next - start;
        if (reader->next != reader->end)
            return take(reader);
        if (!read_piece(reader))
            return EOF;
    }
}

static bool is_digit(int ch)
{
    return ch >= '0' && ch <= '9';
}

// Reads one integer the way "%d" does: blanks skipped, an optional sign,
// then digits. The character that stops it is left unread, so after a
// failure on anything but a lone sign every later read fails as well. Unlike
// "%d", an out-of-range number saturates and is consumed whole. *start is
// where the number, or the sign or character it failed on, begins.
static bool read_number(Reader *reader, std::int32_t *value, long *start, ReadReport *report)
{
    int ch = take_after_blanks(reader);
    *start = reader->offset - 1;
    bool negative = false;
    bool signed_number = ch == '+' || ch == '-';
    if (signed_number) {
        negative = ch == '-';
        ch = take(reader);
    }
    if (!is_digit(ch)) {
        put_back(reader, ch);
        if (signed_number)
            report->lone_sign_offsets.push_back(*start);
        return false;
    }
    // Digits past this bound no longer change the outcome, so the
    // magnitude stops growing there and cannot overflow however many come.
    const std::int64_t limit = std::int64_t{INT32_MAX} + 1;
    std::int64_t magnitude = 0;
    for (; is_digit(ch); ch = take(reader))
        if (magnitude <= limit)
            magnitude = magnitude * 10 + (ch - '0');
    put_back(reader, ch);
    // A negative number has room for one more: -2147483648 is a 32-bit value.
    if (magnitude > INT32_MAX + std::int64_t{negative})
        report->clamped_offsets.push_back(*start);
    if (negative)
        *value = magnitude >= limit ? INT32_MIN : static_cast<std::int32_t>(-magnitude);
    else
        *value = magnitude > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(magnitude);
    return true;
}

// Where reading got stuck for good: on a character no number begins with.
static void note_where_stuck(Reader *reader, ReadReport *report)
{
    if (report->stuck_offset >= 0)
        return;
    int ch = take(reader);
    if (ch != EOF && !is_blank(ch) && ch != '+' && ch != '-')
        report->stuck_offset = reader->offset - 1;
    put_back(reader, ch);
}

// Every cell empty and every piece at (0, 0), as a level starts.
static void empty(Grid &grid, Position *pieces)
{
    for (auto &row : grid)
        for (auto &cell : row)
            cell = CELL_EMPTY;
    for (int piece = 0; piece < PIECE_COUNT; piece++)
        pieces[piece] = Position{0, 0};
}

// Only the first 812 numbers count: whatever follows them, the closing '1'
// included, is never read, so an endless file still loads at once.
static void read_grid_from(Reader *reader, ReadReport *report, Grid &grid, Position *pieces)
{
    empty(grid, pieces);
    report->stuck_offset = -1;
    report->clamped_offsets.clear();
    report->lone_sign_offsets.clear();
    for (int row = 0; row < LEVEL_ROWS; row++) {
        for (int col = 0; col < LEVEL_COLS; col++) {
            std::int32_t value;
            long start = -1;
            report->cell_offsets[row][col] = -1;
            if (!read_number(reader, &value, &start, report)) {
                note_where_stuck(reader, report);
                continue;
            }
            report->cell_offsets[row][col] = start;
            grid[row][col] = value;
            if (is_piece(value))
                pieces[value - CELL_PIECE_5] = Position{row, col};
        }
    }
}

// One reader serves every read: its piece is too large for the stack and
// needs no clearing.
static Reader reader;

static void read_grid(int fd, const char *text, std::size_t size, ReadReport *report, Grid &grid,
                      Position *pieces)
{
    reader.fd = fd;
    reader.next = text;
    reader.end = text + size;
    reader.offset = 0;
    read_grid_from(&reader, report, grid, pieces);
}

void read_grid(int fd, ReadReport *report, Grid &grid, Position *pieces)
{
    read_grid(fd, nullptr, 0, report, grid, pieces);
}

void read_grid_from_text(const std::string &text, ReadReport *report, Grid &grid, Position *pieces)
{
    read_grid(-1, text.data(), text.size(), report, grid, pieces);
}

static void build_default_level(Grid &grid, Position *pieces)
{
    empty(grid, pieces);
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

int open_level_file(const char *path, int *fd, struct stat *info)
{
    int error = open_without_fifo_wait(path, O_RDONLY, fd);
    if (error != 0)
        return error;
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

void load_level(LevelLoad *load)
{
    static LevelLoad unused;
    if (load == nullptr)
        load = &unused;
    *load = LevelLoad{};
    int fd = -1;
    load->open_error = open_level_file(level_path, &fd, &load->info);
    if (load->open_error == 0) {
        read_grid(fd, &load->report, level_grid, piece_positions);
        close(fd);
        load->regular = S_ISREG(load->info.st_mode);
        load->damaged =
            load->regular && (load->report.stuck_offset >= 0 || !load->report.clamped_offsets.empty());
    } else {
        build_default_level(level_grid, piece_positions);
    }
    mark_level_unedited();
}

// ---- Writing -------------------------------------------------------------

std::string format_level()
{
    return format_grid(level_grid);
}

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

int write_level_file(const char *path, const Grid &grid)
{
    return replace_file(path, format_grid(grid));
}

int save_level()
{
    return write_level_file(level_path, level_grid);
}
