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
    {"unreadable", SEVERITY_ERROR, "The file cannot be opened or read whole.",
     "The file cannot be opened or read whole (it does not exist, you may not read it, a read fails); the "
     "editor would start from the default level.",
     "Mend the name or the permissions."},
    {"no-writer", SEVERITY_ERROR, "A FIFO no program writes: nothing to read.",
     "A FIFO that no program writes, which `--check` does not wait for: it gives nothing, and the editor "
     "would start from the default level.",
     "Start its writer first, or give the level on standard input."},
    {"unreadable-folder", SEVERITY_ERROR, "A folder whose levels cannot be reached: they are not checked.",
     "A folder under a folder named, or the folder named, cannot be opened or listed (you may not read it, "
     "you have too many files open), or was moved while it was walked: its levels, or those not yet "
     "reached, were not checked.",
     "Mend the permissions, or check the pack again."},
    {"read-failed", SEVERITY_ERROR, "A read failed after the whole level.",
     "The whole level was read, then a read failed (a disk error, say), so whether the file ends where a "
     "save would end it is not known; the editor, which reads no further, loads the level.",
     "Mend the disk, or copy the level elsewhere with the editor."},
    {"not-a-number", SEVERITY_ERROR, "Reading stops at something no number begins with.",
     "Reading stops at a character no number begins with, before the grid is full; the editor leaves the "
     "cells from there on empty.",
     "Remove or replace the character, or draw the level again in the editor."},
    {"beyond-32-bits", SEVERITY_ERROR, "A number beyond 32 bits, clamped.",
     "A number too large for 32 bits, which the editor clamps.", "Write the code meant, 0 to 9."},
    {"piece-twice", SEVERITY_ERROR, "A unique piece stands more than once.",
     "A unique piece (5 to 9) stands more than once; the last copy counts as the piece, each earlier "
     "one is found.",
     "Remove the copies."},
    {"pieces-missing", SEVERITY_ERROR, "A unique piece is missing.",
     "One or more unique pieces are missing, named in one finding.",
     "Place them with their keys in the editor."},
    {"lone-sign", SEVERITY_WARNING, "A sign with no digit after it.",
     "A sign with no digit after it; its cell is left empty.", "Remove the sign or write the number."},
    {"unknown-code", SEVERITY_WARNING, "A code with no meaning in the game.",
     "A code outside 0 to 9, which has no meaning in the game.",
     "Replace it with a code from 0 to 9; for a game that gives it a meaning, leave the rule out with "
     "`--ignore=unknown-code`."},
    {"short-file", SEVERITY_WARNING, "The file ends before the last cell.",
     "The file ends before the last cell; the rest are left empty.",
     "Open and save it in the editor, which writes every cell."},
    {"own-form", SEVERITY_WARNING, "Not in the editor's own form: a save would rewrite it.",
     "The file is not in the editor's own form (other line ends or spacing, no closing `1`, or text after "
     "it), so a save would rewrite it.",
     "Run `quorvella-edit --check --fix` on it, which rewrites it as a save would, or open and save it in "
     "the editor, or `quorvella-edit --print` it and `--from-text` it back."},
    {"fix-failed", SEVERITY_ERROR, "A level --fix could not rewrite in the editor's own form.",
     "A level whose only finding is own-form, which `--check --fix` could not rewrite (you may not write "
     "it or its folder, the disk is full); the file is as it was, or, where a write in place failed once "
     "begun, its level is kept in a recovery copy beside it, named in the finding.",
     "Mend the permissions or make room, and run `--check --fix` again."},
    {"not-a-cell", SEVERITY_ERROR, "A character of a picture that stands for no cell.",
     "A character of a picture for `--from-text` that stands for no cell.",
     "Draw the cell with a character of the plain text of `--print`."},
    {"line-too-long", SEVERITY_ERROR, "A line of a picture with more than 28 cells.",
     "A line of a picture for `--from-text` with more than 28 cells.", "Cut the line to 28 cells."},
    {"lines-missing", SEVERITY_ERROR, "A picture with fewer than 29 lines.",
     "A picture for `--from-text` with fewer than 29 lines.",
     "Add the rows missing; an empty line is a row of empty cells."},
    {"line-too-many", SEVERITY_ERROR, "A picture with more than 29 lines.",
     "A picture for `--from-text` with more than 29 lines.", "Remove the lines after the 29th."},
};

Rule rule_named(const std::string &name)
{
    int rule = 0;
    while (rule < RULE_COUNT && name != RULES[rule].name)
        rule++;
    return static_cast<Rule>(rule);
}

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
