#include "level/level_file.hpp"

#include "level/level_grid.hpp"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

char level_path[LEVEL_PATH_SIZE];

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
// "%d", an out-of-range number saturates and is consumed whole.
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
        return false;
    }
    const std::int64_t limit = std::int64_t{INT32_MAX} + 1;
    std::int64_t magnitude = 0;
    for (; is_digit(ch); ch = getc(file))
        if (magnitude <= limit)
            magnitude = magnitude * 10 + (ch - '0');
    if (ch != EOF)
        ungetc(ch, file);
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
static FILE *open_for_reading(const char *path)
{
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info;
    FILE *file = nullptr;
    if (fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode) &&
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
        file = fdopen(fd, "r");
    if (!file)
        close(fd);
    return file;
}

void load_level()
{
    reset_level();
    FILE *file = open_for_reading(level_path);
    if (!file) {
        build_default_level();
        return;
    }
    read_grid(file);
    fclose(file);
}

// ---- Writing -------------------------------------------------------------

static int last_error()
{
    return errno != 0 ? errno : EIO;
}

// Writes the grid, flushes it to disk and closes the file; returns 0 or an
// errno value. The file is closed either way. With cut_to_length, what an
// older, longer level left past the new end is cut off, only once the new
// content is in, so a failed write spoils as little as it can.
static int write_grid_and_close(FILE *file, bool cut_to_length)
{
    int error = 0;
    errno = 0;
    for (const auto &row : level_grid) {
        for (std::int32_t cell : row)
            if (error == 0 && fprintf(file, "%d ", static_cast<int>(cell)) < 0)
                error = last_error();
        if (error == 0 && putc('\n', file) == EOF)
            error = last_error();
    }
    if (error == 0 && putc('1', file) == EOF)
        error = last_error();
    if (error == 0 && fflush(file) != 0)
        error = last_error();
    if (error == 0 && cut_to_length && ftruncate(fileno(file), ftell(file)) != 0)
        error = last_error();
    // fsync means nothing to a FIFO or a terminal, which answer EINVAL.
    if (error == 0 && fsync(fileno(file)) != 0 && errno != EINVAL)
        error = last_error();
    if (fclose(file) != 0 && error == 0)
        error = last_error();
    return error;
}

static std::string folder_of(const std::string &path)
{
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

static std::string name_of(const std::string &path)
{
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links to the file they finally name, which need not
// exist yet, so that the save replaces that file and leaves the links be.
static int resolve_links(const std::string &path, std::string *resolved)
{
    std::string current = path;
    for (int hops = 0; hops < 40; hops++) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            *resolved = current;
            return 0;
        }
        std::string target(static_cast<std::string::size_type>(info.st_size) + 1, '\0');
        ssize_t length = readlink(current.c_str(), &target[0], target.size());
        if (length < 0)
            return last_error();
        target.resize(static_cast<std::string::size_type>(length));
        if (target[0] != '/')
            target.insert(0, folder_of(current) + "/");
        current = target;
    }
    return ELOOP;
}

static mode_t permissions_for_new_file()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

static int sync_folder(const std::string &folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return last_error();
    int error = fsync(fd) != 0 && errno != EINVAL ? last_error() : 0;
    close(fd);
    return error;
}

// The new level goes to a temporary file beside the target, which only
// takes the target's name once it is complete and on disk: a crash or a
// failed write leaves the old level whole.
static int replace_atomically(const std::string &target, mode_t mode, bool *no_new_file_allowed)
{
    const std::string folder = folder_of(target);
    std::string temporary = folder + "/." + name_of(target).substr(0, 200) + ".XXXXXX";
    int fd = mkstemp(&temporary[0]);
    if (fd < 0) {
        int error = last_error();
        *no_new_file_allowed = error == EACCES || error == EPERM;
        return error;
    }
    FILE *file = nullptr;
    int error = fchmod(fd, mode) != 0 ? last_error() : 0;
    if (error == 0 && (file = fdopen(fd, "w")) == nullptr)
        error = last_error();
    if (file)
        error = write_grid_and_close(file, false);
    else
        close(fd);
    if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0)
        error = last_error();
    if (error != 0) {
        unlink(temporary.c_str());
        return error;
    }
    return sync_folder(folder);
}

// For what a rename would break: devices, FIFOs, files with several hard
// links, and files in a folder that takes no new file. A FIFO nobody reads
// fails at once (ENXIO) instead of hanging the editor.
static int write_in_place(const std::string &target, bool regular)
{
    int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return last_error();
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        int error = last_error();
        close(fd);
        return error;
    }
    FILE *file = fdopen(fd, "w");
    if (!file) {
        int error = last_error();
        close(fd);
        return error;
    }
    return write_grid_and_close(file, regular);
}

int save_level()
{
    std::string target;
    int error = resolve_links(level_path, &target);
    if (error != 0)
        return error;
    struct stat info;
    if (stat(target.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return last_error();
        bool no_new_file_allowed = false;
        return replace_atomically(target, permissions_for_new_file(), &no_new_file_allowed);
    }
    bool regular = S_ISREG(info.st_mode);
    if (!regular || info.st_nlink > 1)
        return write_in_place(target, regular);
    bool no_new_file_allowed = false;
    error = replace_atomically(target, info.st_mode & 07777, &no_new_file_allowed);
    if (error != 0 && no_new_file_allowed)
        return write_in_place(target, true);
    return error;
}
