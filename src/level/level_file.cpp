#include "level/level_file.hpp"

#include "level/file_version.hpp"
#include "level/level_grid.hpp"
#include "level/safe_write.hpp"

#include <climits>
#include <cstdint>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

char level_path[LEVEL_PATH_SIZE];
bool level_damaged;

// ---- Reading -------------------------------------------------------------

static bool is_blank(int ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

static bool is_digit(int ch)
{
    return ch >= '0' && ch <= '9';
}

// Reads one integer the way "%d" does: blanks skipped, an optional sign,
// then digits. The character that stops it is left unread, so after a
// failure on anything but a lone sign every later read fails as well. Unlike
// "%d", an out-of-range number saturates and is consumed whole. Either way
// of losing what the file says marks the level damaged.
static bool read_number(FILE *file, std::int32_t *value)
{
    int ch = getc(file);
    while (is_blank(ch))
        ch = getc(file);
    bool negative = false;
    if (ch == '+' || ch == '-') {
        negative = ch == '-';
        ch = getc(file);
    }
    if (!is_digit(ch)) {
        if (ch != EOF)
            ungetc(ch, file);
        // Stuck on something no number begins with: the rest is lost.
        if (ch != EOF && !is_blank(ch) && ch != '+' && ch != '-')
            level_damaged = true;
        return false;
    }
    const std::int64_t limit = std::int64_t{INT32_MAX} + 1;
    std::int64_t magnitude = 0;
    for (; is_digit(ch); ch = getc(file))
        if (magnitude <= limit)
            magnitude = magnitude * 10 + (ch - '0');
    if (ch != EOF)
        ungetc(ch, file);
    if (magnitude > INT32_MAX + std::int64_t{negative})
        level_damaged = true;
    if (negative)
        *value = magnitude >= limit ? INT32_MIN : static_cast<std::int32_t>(-magnitude);
    else
        *value = magnitude > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(magnitude);
    return true;
}

// Only the first 812 numbers count: whatever follows them, the closing '1'
// included, is never read, so an endless file still loads at once.
static void read_grid(FILE *file)
{
    for (int row = 0; row < LEVEL_ROWS; row++) {
        for (int col = 0; col < LEVEL_COLS; col++) {
            std::int32_t value;
            if (!read_number(file, &value))
                continue;
            level_grid[row][col] = value;
            if (is_piece(value))
                piece_positions[value - CELL_PIECE_5] = Position{row, col};
        }
    }
}

static void build_default_level()
{
    for (int row = 0; row < LEVEL_ROWS; row++) {
        level_grid[row][0] = CELL_WALL;
        level_grid[row][LEVEL_COLS - 1] = CELL_WALL;
    }
    for (int col = 0; col < LEVEL_COLS; col++) {
        level_grid[0][col] = CELL_WALL;
        level_grid[LEVEL_ROWS - 1][col] = CELL_WALL;
    }
    const Position defaults[PIECE_COUNT] = {{2, 2}, {2, 4}, {2, 6}, {2, 8}, {19, 19}};
    for (int piece = 0; piece < PIECE_COUNT; piece++) {
        piece_positions[piece] = defaults[piece];
        level_grid[defaults[piece].row][defaults[piece].col] = CELL_PIECE_5 + piece;
    }
}

// O_NONBLOCK keeps a FIFO with no writer from holding up start-up; reads are
// made blocking again once it is open. A folder is no level file.
static FILE *open_for_reading(const char *path, struct stat *info)
{
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    FILE *file = nullptr;
    if (fstat(fd, info) == 0 && !S_ISDIR(info->st_mode) &&
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
        file = fdopen(fd, "r");
    if (!file)
        close(fd);
    return file;
}

void load_level()
{
    reset_level();
    level_damaged = false;
    struct stat info;
    FILE *file = open_for_reading(level_path, &info);
    if (file) {
        read_grid(file);
        fclose(file);
        // Only a regular file keeps what the reader could not take.
        level_damaged = level_damaged && S_ISREG(info.st_mode);
        remember_loaded_version(S_ISREG(info.st_mode) ? &info : nullptr);
    } else {
        build_default_level();
        remember_loaded_version(nullptr);
    }
    mark_level_unedited();
}

// ---- Writing -------------------------------------------------------------

std::string format_level()
{
    std::string text;
    char number[16];
    for (const auto &row : level_grid) {
        for (std::int32_t cell : row) {
            std::snprintf(number, sizeof number, "%d ", static_cast<int>(cell));
            text += number;
        }
        text += '\n';
    }
    return text + '1';
}

int save_level()
{
    return replace_file(level_path, format_level());
}
