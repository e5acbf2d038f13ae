// The command line as data: each command is one row of a table (its name,
// options with their values, the files it names and the function that runs
// it), and the table drives dispatch, --help's usage lines and every usage
// error. The table itself is main's; this is what a row is and how its
// arguments are read.
#ifndef QUORVELLA_PACK_COMMAND_LINE_HPP
#define QUORVELLA_PACK_COMMAND_LINE_HPP

#include <cstddef>
#include <string>
#include <vector>

constexpr std::size_t MOST_OPTIONS = 2;

// An option of a command: a flag, or one that takes one of the values.
struct OptionEntry {
    const char *name;   // "--strict"; nullptr ends the options
    const char *values; // "gcc|github"; nullptr for a flag
};

// What a command was given: its flags and values, and the files it names.
struct Arguments {
    bool strict = false;
    std::string format; // empty where none was named
    std::vector<std::string> files;
};

// How many files a command names: exactly so many, at least one, or any
// arguments at all, which it does not read (--help, --version).
constexpr int AT_LEAST_ONE_FILE = -1;
constexpr int ARGUMENTS_IGNORED = -2;

struct CommandEntry {
    const char *name;     // "--check"
    const char *operands; // "LEVEL_FILE...", as the usage names them
    OptionEntry options[MOST_OPTIONS];
    int files;
    int (*run)(const CommandEntry &command, const Arguments &arguments);
};

// "--check [--strict] [--format=gcc|github] [--] LEVEL_FILE...": the
// usage line of the command, without the program's name.
std::string usage_of(const CommandEntry &command);

// "quorvella-edit: WHY" and the command's usage on standard error; the
// status of a usage error, 2.
int usage_error(const CommandEntry &command, const std::string &why);

// Reads the command's options (anywhere before "--", a value after '=' or
// as the next argument) and files ("-" alone is standard input). Returns 0,
// or the usage error's status once it is said.
int parse_command(const CommandEntry &command, int count, char **args, Arguments *parsed);

#endif
