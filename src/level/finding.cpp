#include "level/finding.hpp"

#include <cstdio>

// The bytes with a name of their own. A table, not a switch: the compiler
// then keeps each name whole in the program, where a packager's spelling
// check reads it, instead of building it from pieces.
static const struct {
    unsigned char byte;
    const char *name;
} NAMED_BYTES[] = {{' ', "a space"}, {'\t', "a tab"}, {'\n', "a line end"}, {'\r', "a carriage return"}};

std::string describe_character(unsigned char ch)
{
    for (const auto &named : NAMED_BYTES)
        if (named.byte == ch)
            return named.name;
    char described[16];
    if (ch >= 0x21 && ch <= 0x7E)
        std::snprintf(described, sizeof described, "'%c'", ch);
    else
        std::snprintf(described, sizeof described, "byte 0x%02X", ch);
    return described;
}

std::string count_of(long count, const std::string &noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

const RuleEntry RULES[RULE_COUNT] = {
    {"unreadable", SEVERITY_ERROR, "The file cannot be opened or read whole."},
    {"no-writer", SEVERITY_ERROR, "A FIFO no program writes: nothing to read."},
    {"unreadable-folder", SEVERITY_ERROR, "A folder whose levels cannot be reached: they are not checked."},
    {"read-failed", SEVERITY_ERROR, "A read failed after the whole level."},
    {"not-a-number", SEVERITY_ERROR, "Reading stops at something no number begins with."},
    {"beyond-32-bits", SEVERITY_ERROR, "A number beyond 32 bits, clamped."},
    {"piece-twice", SEVERITY_ERROR, "A unique piece stands more than once."},
    {"pieces-missing", SEVERITY_ERROR, "A unique piece is missing."},
    {"lone-sign", SEVERITY_WARNING, "A sign with no digit after it."},
    {"unknown-code", SEVERITY_WARNING, "A code with no meaning in the game."},
    {"short-file", SEVERITY_WARNING, "The file ends before the last cell."},
    {"own-form", SEVERITY_WARNING, "Not in the editor's own form: a save would rewrite it."},
    {"fix-failed", SEVERITY_ERROR, "A level --fix could not rewrite in the editor's own form."},
    {"not-a-cell", SEVERITY_ERROR, "A character of a picture that stands for no cell."},
    {"line-too-long", SEVERITY_ERROR, "A line of a picture with more than 28 cells."},
    {"lines-missing", SEVERITY_ERROR, "A picture with fewer than 29 lines."},
    {"line-too-many", SEVERITY_ERROR, "A picture with more than 29 lines."},
};

Severity severity_of(const Finding &finding)
{
    return RULES[finding.rule].severity;
}

const char *severity_name(Severity severity)
{
    return severity == SEVERITY_ERROR ? "error" : "warning";
}

std::string placed(const Finding &finding)
{
    return std::to_string(finding.place.line) + ":" + std::to_string(finding.place.column) + ": " +
           severity_name(severity_of(finding)) + ": " + finding.message + " [" + RULES[finding.rule].name +
           "]";
}
