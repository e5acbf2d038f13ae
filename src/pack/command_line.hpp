// The command line as data: each command is one row of a table (its name,
// options with their values, the files it names and the function that runs
// it), and the table drives dispatch, --help, the listing for shells
// (--commands) and every usage error. The table itself is main's; this is
// what a row is, how its arguments are read (as tmux reads its own,
// args_has and args_get answer what was given), how a command is run, and
// the commands that show the table: --help, --commands, --rules and
// --version.
#ifndef QUORVELLA_PACK_COMMAND_LINE_HPP
#define QUORVELLA_PACK_COMMAND_LINE_HPP

#include "pack/command_exit.hpp"
#include "pack/formats.hpp"

#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

// An option of a command: a flag, one that takes a value, the name of one
// of the rows of a table of formats (or of colour choices), or one that
// takes rules' names, RULE[,RULE...].
struct OptionEntry {
    const char *name;                         // "--strict"
    std::span<const FormatEntry> values = {}; // its values; none for a flag or rules
    bool takes_rules = false;
};

struct Arguments;

// Whether the option was given.
bool args_has(const Arguments &arguments, const char *option);
// The row of the value the option was given last; nullptr where it was not.
const FormatEntry *args_get(const Arguments &arguments, const char *option);
// Whether the option, given any number of times, named the rule.
bool args_names_rule(const Arguments &arguments, const char *option, Rule rule);

// How many files a command names: exactly so many, at least one, or any
// arguments at all, which it does not read (--help, --version).
constexpr int AT_LEAST_ONE_FILE = -1;
constexpr int ARGUMENTS_IGNORED = -2;

struct CommandEntry {
    const char *name;               // "--check"
    const char *alias = nullptr;    // "-h" for --help; nullptr for none
    const char *operands = nullptr; // "LEVEL_FILE...", as the usage names them; nullptr for none
    // Its options, as many as it has; the list lives as long as the row.
    std::initializer_list<OptionEntry> options = {};
    int files;
    CommandResult (*run)(const CommandEntry &command, const Arguments &arguments) = nullptr;
    // The editor's row (no name, no run): its keys and what they do, for
    // --help.
    std::string (*keys)() = nullptr;
};

// What a command was given: each option with its value's row (nullptr for
// a flag or rules), each rule named with its option, the files it names,
// and the table of commands it was found in.
struct Arguments {
    std::vector<std::pair<const OptionEntry *, const FormatEntry *>> options;
    std::vector<std::pair<const OptionEntry *, Rule>> rules;
    std::vector<std::string> files;
    std::span<const CommandEntry> commands;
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

// The row of the table named so (by its name or its alias); nullptr for
// none, and for the editor's row.
const CommandEntry *command_named(std::span<const CommandEntry> commands, const std::string &name);

// Runs the command of the table with the arguments after its name, once
// they are read (a usage error is its result); the terminal descriptions
// beside the program are looked for first, for the looks of --print and
// --check.
CommandResult run_command(std::span<const CommandEntry> commands, const CommandEntry &command, int count,
                          char **args);

// A first argument that names no command but looks like an option:
// "quorvella-edit: unknown option --x" and the editor's usage on standard
// error; COMMAND_FAILED.
CommandResult unknown_option(const CommandEntry &editor, const std::string &first);

// The commands that show the table: the usage lines, the editor's keys,
// what each command does and each option's values (--help); the commands,
// their options and values, a line each (--commands); the rules in the
// format chosen (--rules); the program's version (--version).
CommandResult print_help(const CommandEntry &command, const Arguments &arguments);
CommandResult print_commands(const CommandEntry &command, const Arguments &arguments);
CommandResult print_rules(const CommandEntry &command, const Arguments &arguments);
CommandResult print_version(const CommandEntry &command, const Arguments &arguments);

// Reads the command's options (anywhere before "--", a value after '=' or
// as the next argument, each as often as given) and files ("-" alone is
// standard input). Returns COMMAND_DONE, or COMMAND_FAILED once the usage
// error is said.
CommandResult parse_command(const CommandEntry &command, int count, char **args, Arguments *parsed);

#endif
