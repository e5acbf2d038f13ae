// The command line as data: each command is one row of a table (its name,
// options with their values, the files it names and the function that runs
// it), and the table drives dispatch, --help's usage lines, the listing
// for shells (--commands) and every usage error. The table itself is
// main's; this is what a row is and how its arguments are read, and, as
// tmux reads its own, args_has and args_get answer what was given.
#ifndef QUORVELLA_PACK_COMMAND_LINE_HPP
#define QUORVELLA_PACK_COMMAND_LINE_HPP

#include "pack/formats.hpp"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

constexpr std::size_t MOST_OPTIONS = 6;

// An option of a command: a flag, one that takes a value, the name of one
// of the rows of a table of formats (or of colour choices), or one that
// takes rules' names, RULE[,RULE...].
struct OptionEntry {
    const char *name;          // "--strict"; nullptr ends the options
    const FormatEntry *values; // its values; nullptr for a flag or rules
    bool takes_rules;
};

// What a command was given: each option with its value's row (nullptr for
// a flag or rules), each rule named with its option, and the files it
// names.
struct Arguments {
    std::vector<std::pair<const OptionEntry *, const FormatEntry *>> options;
    std::vector<std::pair<const OptionEntry *, Rule>> rules;
    std::vector<std::string> files;
};

// Whether the option was given.
bool args_has(const Arguments &arguments, const char *option);
// The row of the value the option was given last; nullptr where it was not.
const FormatEntry *args_get(const Arguments &arguments, const char *option);
// Whether the option, given any number of times, named the rule.
bool args_names_rule(const Arguments &arguments, const char *option, Rule rule);

// What a command came to, which is its exit status: done; found what the
// user is to be told of (an error in a level, levels that differ, a picture
// with errors, a level that cannot be printed); or failed (a usage error, a
// file the command cannot read or write, output that cannot be written).
enum CommandResult { COMMAND_DONE = 0, COMMAND_FOUND = 1, COMMAND_FAILED = 2 };

// How many files a command names: exactly so many, at least one, or any
// arguments at all, which it does not read (--help, --version).
constexpr int AT_LEAST_ONE_FILE = -1;
constexpr int ARGUMENTS_IGNORED = -2;

struct CommandEntry {
    const char *name;     // "--check"
    const char *alias;    // "-h" for --help; nullptr for none
    const char *operands; // "LEVEL_FILE...", as the usage names them
    OptionEntry options[MOST_OPTIONS];
    int files;
    CommandResult (*run)(const CommandEntry &command, const Arguments &arguments);
};

// "gcc|github|json": the names of an option's values.
std::string values_of(const OptionEntry &option);

// "--check [--strict] [--format=gcc|github|json] [--ignore=RULE,...] [--]
// LEVEL_FILE...": the usage line of the command, without the program's
// name.
std::string usage_of(const CommandEntry &command);

// The command, each option and each value (each rule for an option that
// takes rules), a line each, for shells' completion and other programs:
// "--check", "--check --strict", "--check --format gcc",
// "--check --ignore own-form".
std::string listing_of(const CommandEntry &command);

// "quorvella-edit: WHY" and the command's usage on standard error;
// COMMAND_FAILED.
CommandResult usage_error(const CommandEntry &command, const std::string &why);

// Reads the command's options (anywhere before "--", a value after '=' or
// as the next argument, each as often as given) and files ("-" alone is
// standard input). Returns COMMAND_DONE, or COMMAND_FAILED once the usage
// error is said.
CommandResult parse_command(const CommandEntry &command, int count, char **args, Arguments *parsed);

#endif
