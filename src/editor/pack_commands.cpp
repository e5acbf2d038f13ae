#include "editor/pack_commands.hpp"

#include "editor/print_level.hpp"
#include "editor/printable.hpp"
#include "level/level_check.hpp"
#include "level/level_compare.hpp"
#include "level/level_file.hpp"
#include "level/level_grid.hpp"
#include "level/level_picture.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// More than any level needs: a file is judged on this much of its text.
constexpr std::size_t MOST_TEXT_READ = std::size_t{16} << 20;

// A command's arguments: its options, and the files it names.
struct Arguments {
    bool strict = false;
    bool github = false;
    std::vector<std::string> files;
};

// Which options a command takes besides "--".
enum OptionSet { NO_OPTIONS, CHECK_OPTIONS };

static int usage_error(const std::string &why, const char *usage)
{
    std::fprintf(stderr, "quorvella-edit: %s\nUsage: quorvella-edit %s\n", why.c_str(), usage);
    return 2;
}

// Options may come anywhere before "--"; "-" alone names standard input.
// Returns 0, or the usage error's status.
static int parse_arguments(int count, char **args, OptionSet options, const char *usage, Arguments *parsed)
{
    bool options_ended = false;
    for (int i = 0; i < count; i++) {
        const std::string arg = args[i];
        if (options_ended || arg == "-" || arg.empty() || arg[0] != '-')
            parsed->files.push_back(arg);
        else if (arg == "--")
            options_ended = true;
        else if (options == CHECK_OPTIONS && arg == "--strict")
            parsed->strict = true;
        else if (options == CHECK_OPTIONS && (arg == "--format=gcc" || arg == "--format=github"))
            parsed->github = arg == "--format=github";
        else if (options == CHECK_OPTIONS && arg.rfind("--format=", 0) == 0)
            return usage_error("unknown format " + printable(arg.substr(9)) + " (gcc or github)", usage);
        else
            return usage_error("unknown option " + printable(arg), usage);
    }
    return 0;
}

// A command's arguments, which must name the files it needs: exactly so
// many, or with files 0 at least one. Returns 0, or the usage error's
// status.
static int parse_command(int count, char **args, OptionSet options, const char *usage, std::size_t files,
                         Arguments *parsed)
{
    if (int status = parse_arguments(count, args, options, usage, parsed))
        return status;
    bool named = files == 0 ? !parsed->files.empty() : parsed->files.size() == files;
    return named ? 0 : usage_error("wrong number of files", usage);
}

// "quorvella-edit: cannot read FILE: REASON" on standard error.
static void say_cannot(const char *what, const std::string &path, int error)
{
    std::fprintf(stderr, "quorvella-edit: cannot %s %s: %s\n", what, printable(path).c_str(),
                 std::strerror(error));
}

// A level file, or standard input for "-", whole (up to a size).
static int read_text(const std::string &path, std::string *text)
{
    int fd = STDIN_FILENO;
    struct stat info;
    int error = path == "-" ? 0 : open_level_file(path.c_str(), &fd, &info);
    char buffer[65536];
    while (error == 0 && text->size() < MOST_TEXT_READ) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got > 0)
            text->append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            error = errno;
    }
    if (fd != STDIN_FILENO)
        close(fd);
    return error;
}

// A level file, or standard input, as the editor would load it: read as
// far as the editor reads, however long the file.
static int load_grid(const std::string &path, Grid *grid, ReadReport *report)
{
    int fd = STDIN_FILENO;
    struct stat info;
    if (path != "-")
        if (int error = open_level_file(path.c_str(), &fd, &info))
            return error;
    Position pieces[PIECE_COUNT];
    read_grid(fd, report, *grid, pieces);
    if (fd != STDIN_FILENO)
        close(fd);
    return 0;
}

// ---- --check ---------------------------------------------------------------

// GitHub's workflow commands take '%', CR and LF escaped, and in a
// property also ':' and ','.
static std::string for_github(const std::string &text, bool property)
{
    std::string escaped;
    for (char ch : text) {
        if (ch == '%' || ch == '\r' || ch == '\n' || (property && (ch == ':' || ch == ','))) {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned char>(ch));
            escaped += code;
        } else {
            escaped += ch;
        }
    }
    return escaped;
}

static void print_finding(const std::string &path, const std::string &text, const Finding &finding,
                          bool github)
{
    const char *severity = finding.severity == SEVERITY_ERROR ? "error" : "warning";
    int line = 0;
    int column = 0;
    locate(text, finding.offset, &line, &column);
    const std::string name = printable(path);
    if (github)
        std::printf("::%s file=%s,line=%d,col=%d::%s\n", severity, for_github(name, true).c_str(), line,
                    column, for_github(finding.message, false).c_str());
    else
        std::printf("%s:%d:%d: %s: %s\n", name.c_str(), line, column, severity, finding.message.c_str());
}

// The file is read whole first, then judged with the editor's own reader
// over the same bytes. Tells whether it has a finding that counts.
static bool check_file(const std::string &path, const Arguments &arguments)
{
    std::string text;
    int error = read_text(path, &text);
    if (error != 0) {
        print_finding(path, "",
                      {SEVERITY_ERROR, -1,
                       std::string("cannot be read: ") + std::strerror(error) +
                           "; the editor would start from the default level"},
                      arguments.github);
        return true;
    }
    ReadReport report;
    Grid grid;
    Position pieces[PIECE_COUNT];
    read_grid_from_text(text, &report, grid, pieces);
    bool counts = false;
    for (const Finding &finding : judge_level(text, report, grid)) {
        print_finding(path, text, finding, arguments.github);
        counts = counts || finding.severity == SEVERITY_ERROR || arguments.strict;
    }
    return counts;
}

int run_check(int count, char **args)
{
    const char *usage = "--check [--strict] [--format=gcc|github] [--] LEVEL_FILE...";
    Arguments arguments;
    if (int status = parse_command(count, args, CHECK_OPTIONS, usage, 0, &arguments))
        return status;
    bool counts = false;
    for (const std::string &path : arguments.files)
        counts = check_file(path, arguments) || counts;
    return counts ? 1 : 0;
}

// ---- --print ---------------------------------------------------------------

int run_print(int count, char **args)
{
    Arguments arguments;
    if (int status = parse_command(count, args, NO_OPTIONS, "--print [--] LEVEL_FILE", 1, &arguments))
        return status;
    Grid grid;
    ReadReport report;
    if (int error = load_grid(arguments.files[0], &grid, &report)) {
        say_cannot("open", arguments.files[0], error);
        return 1;
    }
    print_level(grid);
    return 0;
}

// ---- --diff ----------------------------------------------------------------

// Loads a level to compare; a damaged one is compared as loaded, and said
// to be damaged.
static bool load_to_compare(const std::string &path, Grid *grid)
{
    ReadReport report;
    if (int error = load_grid(path, grid, &report)) {
        say_cannot("read", path, error);
        return false;
    }
    if (report.stuck_offset >= 0 || !report.clamped_offsets.empty())
        std::fprintf(stderr, "quorvella-edit: %s is damaged: compared as the editor would load it\n",
                     printable(path).c_str());
    return true;
}

int run_diff(int count, char **args)
{
    Arguments arguments;
    if (int status = parse_command(count, args, NO_OPTIONS, "--diff [--] OLD_LEVEL NEW_LEVEL", 2, &arguments))
        return status;
    Grid old_grid;
    Grid new_grid;
    if (!load_to_compare(arguments.files[0], &old_grid) || !load_to_compare(arguments.files[1], &new_grid))
        return 2;
    std::vector<CellChange> changes = compare_grids(old_grid, new_grid);
    for (const CellChange &change : changes)
        std::printf("row %d, column %d: %d -> %d\n", change.row + 1, change.col + 1,
                    static_cast<int>(change.from), static_cast<int>(change.to));
    return changes.empty() ? 0 : 1;
}

// ---- --from-text -----------------------------------------------------------

int run_from_text(int count, char **args)
{
    Arguments arguments;
    if (int status =
            parse_command(count, args, NO_OPTIONS, "--from-text [--] PICTURE LEVEL_FILE", 2, &arguments))
        return status;
    const std::string &picture = arguments.files[0];
    const std::string &level = arguments.files[1];
    std::string text;
    if (int error = read_text(picture, &text)) {
        say_cannot("read", picture, error);
        return 2;
    }
    Grid grid;
    std::vector<Finding> errors = read_picture(text, &grid);
    for (const Finding &error : errors) {
        int line = 0;
        int column = 0;
        locate(text, error.offset, &line, &column);
        std::fprintf(stderr, "%s:%d:%d: error: %s\n", printable(picture).c_str(), line, column,
                     error.message.c_str());
    }
    if (!errors.empty())
        return 1;
    if (int error = write_level_file(level.c_str(), grid)) {
        say_cannot("write", level, error);
        return 2;
    }
    return 0;
}
