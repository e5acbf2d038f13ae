#include "pack/pack_commands.hpp"

#include "level/finding.hpp"
#include "level/input.hpp"
#include "level/level_check.hpp"
#include "level/level_compare.hpp"
#include "level/level_file.hpp"
#include "level/level_grid.hpp"
#include "level/level_picture.hpp"
#include "looks/printable.hpp"
#include "pack/command_exit.hpp"
#include "pack/level_svg.hpp"
#include "pack/print_level.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// A command's arguments: its options, and the files it names.
struct Arguments {
    bool strict = false;
    std::string format; // empty where none was named
    std::vector<std::string> files;
};

// Which options a command takes besides "--".
enum OptionSet { NO_OPTIONS, CHECK_OPTIONS, PRINT_OPTIONS };

// The formats a command takes, as its usage names them; none for the
// commands without --format.
static const char *formats_of(OptionSet options)
{
    return options == CHECK_OPTIONS ? "gcc|github" : options == PRINT_OPTIONS ? "svg|text" : "";
}

static bool is_format_of(OptionSet options, const std::string &format)
{
    const std::string formats = std::string("|") + formats_of(options) + "|";
    return !format.empty() && format.find('|') == std::string::npos &&
           formats.find("|" + format + "|") != std::string::npos;
}

static int usage_error(const std::string &why, const char *usage)
{
    std::fprintf(stderr, "quorvella-edit: %s\nUsage: quorvella-edit %s\n", why.c_str(), usage);
    return 2;
}

static int take_format(OptionSet options, const std::string &format, const char *usage, Arguments *parsed)
{
    const std::string formats = std::string(" (") + formats_of(options) + ")";
    if (format.empty())
        return usage_error("--format needs a format" + formats, usage);
    if (!is_format_of(options, format))
        return usage_error("unknown format " + printable(format) + formats, usage);
    parsed->format = format;
    return 0;
}

// Options may come anywhere before "--", an option's value after '=' or as
// the next argument; "-" alone names standard input. Returns 0, or the
// usage error's status.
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
        else if (options != NO_OPTIONS && arg.rfind("--format=", 0) == 0) {
            if (int status = take_format(options, arg.substr(9), usage, parsed))
                return status;
        } else if (options != NO_OPTIONS && arg == "--format") {
            if (int status = take_format(options, i + 1 < count ? args[++i] : "", usage, parsed))
                return status;
        } else
            return usage_error("unknown option " + printable(arg), usage);
    }
    return 0;
}

// Standard input can be read only once: "-" named twice would compare a
// level with what is left after it, nothing.
static bool names_standard_input_twice(const std::vector<std::string> &files)
{
    long named = 0;
    for (const std::string &file : files)
        named += file == "-";
    return named > 1;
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

// "quorvella-edit: cannot read FILE: REASON" on standard error: the same
// words whether the file could not be opened or not be read.
static void say_cannot(const char *what, const std::string &path, int error)
{
    std::fprintf(stderr, "quorvella-edit: cannot %s %s: %s\n", what, printable(path).c_str(),
                 std::strerror(error));
}

// ---- Reading ---------------------------------------------------------------

// One input serves every file a command reads: its piece is too large for
// the stack.
static Input input;

// Starts reading a level file, or standard input for "-", through input.
// A FIFO is waited for, as cat waits, until a writer comes. Returns 0, with
// the descriptor to close in *fd (-1 for standard input), or why the file
// cannot be opened.
static int open_input(const std::string &path, int *fd)
{
    *fd = -1;
    struct stat info;
    if (path != "-")
        if (int error = open_level_file(path.c_str(), fd, &info, FIFO_WAITS_FOR_WRITER))
            return error;
    input_from_fd(&input, *fd < 0 ? STDIN_FILENO : *fd);
    return 0;
}

static void close_input(int fd)
{
    if (fd >= 0)
        close(fd);
}

// A level file, or standard input, read as the editor reads it, and for a
// judge on to its end. Returns 0, or why it could not be opened or read
// whole.
static int read_level(const std::string &path, bool to_the_end, Grid *grid, ReadReport *report)
{
    int fd = -1;
    int error = open_input(path, &fd);
    if (error != 0)
        return error;
    Position pieces[PIECE_COUNT];
    read_grid(&input, report, *grid, pieces);
    if (to_the_end)
        read_to_the_end(&input, report);
    close_input(fd);
    return report->error;
}

// ---- --check ---------------------------------------------------------------

// GitHub's workflow commands take '%', CR and LF escaped, and in a
// property also ':' and ','. Other control bytes, C1 included, are escaped
// alike, so that none reaches a terminal raw; a backslash is a backslash.
static std::string for_github(const std::string &text, bool property)
{
    std::string escaped;
    for (std::size_t at = 0; at < text.size(); at++) {
        char ch = text[at];
        auto byte = static_cast<unsigned char>(ch);
        if (ch == '%' || is_control_byte(text, at) || (property && (ch == ':' || ch == ','))) {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", byte);
            escaped += code;
        } else {
            escaped += ch;
        }
    }
    return escaped;
}

static void print_finding(const std::string &path, const Finding &finding, bool github)
{
    const std::string severity = finding.severity == SEVERITY_ERROR ? "error" : "warning";
    const std::string line = std::to_string(finding.place.line);
    const std::string column = std::to_string(finding.place.column);
    if (github)
        write_output("::" + severity + " file=" + for_github(path, true) + ",line=" + line +
                     ",col=" + column + "::" + for_github(finding.message, false) + "\n");
    else
        write_output(printable(path) + ":" + line + ":" + column + ": " + severity + ": " + finding.message +
                     "\n");
}

// The file is judged in the one pass that reads it, however long it is.
// Tells whether it has a finding that counts.
static bool check_file(const std::string &path, const Arguments &arguments)
{
    static ReadReport report;
    Grid grid;
    if (int error = read_level(path, true, &grid, &report)) {
        print_finding(path,
                      {SEVERITY_ERROR, WHOLE_FILE,
                       std::string("cannot be read: ") + std::strerror(error) +
                           "; the editor would start from the default level"},
                      arguments.format == "github");
        return true;
    }
    bool counts = false;
    for (const Finding &finding : judge_level(report, grid)) {
        print_finding(path, finding, arguments.format == "github");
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
    if (names_standard_input_twice(arguments.files))
        return usage_error("standard input (-) named twice", usage);
    bool counts = false;
    for (const std::string &path : arguments.files)
        counts = check_file(path, arguments) || counts;
    return counts ? 1 : 0;
}

// ---- --print ---------------------------------------------------------------

int run_print(int count, char **args)
{
    Arguments arguments;
    if (int status = parse_command(count, args, PRINT_OPTIONS, "--print [--format=svg|text] [--] LEVEL_FILE",
                                   1, &arguments))
        return status;
    static ReadReport report;
    Grid grid;
    if (int error = read_level(arguments.files[0], false, &grid, &report)) {
        say_cannot("read", arguments.files[0], error);
        return 1;
    }
    if (arguments.format == "svg")
        write_output(svg_of(grid));
    else if (arguments.format == "text")
        write_output(picture_of(grid));
    else
        print_level(grid);
    return 0;
}

// ---- --diff ----------------------------------------------------------------

// Loads a level to compare; a damaged one is compared as loaded, and said
// to be damaged.
static bool load_to_compare(const std::string &path, Grid *grid)
{
    static ReadReport report;
    if (int error = read_level(path, false, grid, &report)) {
        say_cannot("read", path, error);
        return false;
    }
    if (level_is_damaged(report))
        std::fprintf(stderr, "quorvella-edit: %s is damaged: compared as the editor would load it\n",
                     printable(path).c_str());
    return true;
}

int run_diff(int count, char **args)
{
    const char *usage = "--diff [--] OLD_LEVEL NEW_LEVEL";
    Arguments arguments;
    if (int status = parse_command(count, args, NO_OPTIONS, usage, 2, &arguments))
        return status;
    if (names_standard_input_twice(arguments.files))
        return usage_error("standard input (-) named twice", usage);
    Grid old_grid;
    Grid new_grid;
    if (!load_to_compare(arguments.files[0], &old_grid) || !load_to_compare(arguments.files[1], &new_grid))
        return 2;
    std::vector<CellChange> changes = compare_grids(old_grid, new_grid);
    for (const CellChange &change : changes)
        write_output("row " + std::to_string(change.row + 1) + ", column " + std::to_string(change.col + 1) +
                     ": " + std::to_string(change.from) + " -> " + std::to_string(change.to) + "\n");
    return changes.empty() ? 0 : 1;
}

// ---- --from-text -----------------------------------------------------------

// A picture, or standard input, into the grid. Returns 0, 1 for a picture
// with errors (said on standard error), or 2 when it cannot be read.
static int read_picture_file(const std::string &path, Grid *grid)
{
    int fd = -1;
    int error = open_input(path, &fd);
    std::vector<Finding> errors;
    if (error == 0) {
        errors = read_picture(&input, grid);
        error = input.error;
        close_input(fd);
    }
    if (error != 0) {
        say_cannot("read", path, error);
        return 2;
    }
    for (const Finding &finding : errors)
        std::fprintf(stderr, "%s:%ld:%ld: error: %s\n", printable(path).c_str(), finding.place.line,
                     finding.place.column, finding.message.c_str());
    return errors.empty() ? 0 : 1;
}

int run_from_text(int count, char **args)
{
    Arguments arguments;
    if (int status =
            parse_command(count, args, NO_OPTIONS, "--from-text [--] PICTURE LEVEL_FILE", 2, &arguments))
        return status;
    const std::string &level = arguments.files[1];
    Grid grid;
    if (int status = read_picture_file(arguments.files[0], &grid))
        return status;
    // "-" is standard output, byte for byte what a save would write.
    if (level == "-") {
        write_output(format_grid(grid));
        return 0;
    }
    bool cut_short = false;
    if (int error = write_level_file(level.c_str(), grid, &cut_short)) {
        say_cannot("write", level, error);
        if (cut_short)
            std::fprintf(stderr, "quorvella-edit: %s is cut short: write it again\n",
                         printable(level).c_str());
        return 2;
    }
    return 0;
}
