// The formats the commands write, a row each: --check's forms of its
// findings, --print's pictures and --rules' lists of the rules.
// The option --format takes a row's name; a new format is one row and its
// writer, and --help, the usage lines, --commands and the shells'
// completion learn it from the row. --check's choices of colour are rows
// too, with no writer: the option --color takes their names.
#ifndef QUORVELLA_PACK_FORMATS_HPP
#define QUORVELLA_PACK_FORMATS_HPP

#include "level/finding.hpp"
#include "level/level_grid.hpp"

#include <span>
#include <string>

struct FormatEntry {
    const char *name;  // "gcc"
    const char *about; // what it writes, for --help
    // --check's formats: what comes before the findings (nullptr: nothing),
    // a finding in the file at the path (first: the first finding of all),
    // and what comes after them (any: there was a finding; nullptr:
    // nothing).
    std::string (*opening)() = nullptr;
    std::string (*finding)(const std::string &path, const Finding &finding, bool first) = nullptr;
    // The finding in colour, for a terminal; nullptr: never in colour.
    std::string (*coloured)(const std::string &path, const Finding &finding) = nullptr;
    std::string (*closing)(bool any) = nullptr;
    // --print's: the level's picture.
    std::string (*picture)(const Grid &grid, const std::string &path) = nullptr;
    // --rules': every rule.
    std::string (*rule_list)() = nullptr;
};

// The first row of CHECK_FORMATS is --check's default, the first of
// RULES_FORMATS --rules'.
extern const std::span<const FormatEntry> CHECK_FORMATS;
extern const std::span<const FormatEntry> PRINT_FORMATS;
extern const std::span<const FormatEntry> RULES_FORMATS;
// auto (the default), always, never: whether the findings are written in
// colour, where their form has it.
extern const std::span<const FormatEntry> COLOUR_CHOICES;

// The text as a JSON string, quotes included: characters in UTF-8 as they
// are, control characters escaped, and each byte that is not part of a
// character in UTF-8 as the lone surrogate U+DC80 to U+DCFF, as Python's
// surrogateescape reads a file name (os.fsencode gives the bytes back).
std::string json_string(const std::string &text);

#endif
