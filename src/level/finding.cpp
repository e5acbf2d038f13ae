/*
 * Turns level-check results into text: it names bytes, spells counts with a plural noun, and reads
 * each rule's name, severity and wording from the RULES table, whose rows are indexed by the Rule
 * value. rule_named maps a name back to its Rule, severity_of and severity_name turn a finding's
 * rule into the word shown, and placed joins these into the one line a finding is printed as,
 * "line:column: severity: message [rule]". Every lookup indexes RULES directly, so a finding's
 * rule must be below RULE_COUNT.
 */
#include "level/finding.hpp"

#include <cstdio>

// The bytes with a name of their own. A table, not a switch: the compiler
// then keeps each name whole in the program, where a packager's spelling
// check reads it, instead of building it from pieces.
static const struct {
    // The byte compared against, exactly; a byte not listed falls through to the generic forms
    // below.
    unsigned char byte;
    const char *name;
} NAMED_BYTES[] = {{' ', "a space"}, {'\t', "a tab"}, {'\n', "a line end"}, {'\r', "a carriage return"}};

// The named bytes win first, so a space is "a space", not a quoted blank; then any printable ASCII
// byte from 0x21 to 0x7E is quoted, as 'x' gives "'x'", and every other byte, a control byte or
// one above 0x7E, is written in two-digit hex, as 0x7F gives "byte 0x7F".
std::string describe_character(unsigned char ch)
{
    for (const auto &named : NAMED_BYTES)
        if (named.byte == ch)
            return named.name;
    // Sixteen bytes hold the longest result, "byte 0xFF" with its terminating NUL, ten bytes in
    // all.
    char described[16];
    if (ch >= 0x21 && ch <= 0x7E)
        std::snprintf(described, sizeof described, "'%c'", ch);
    else
        std::snprintf(described, sizeof described, "byte 0x%02X", ch);
    return described;
}

// Adds "s" for every count but exactly 1, so 0 gives "0 cells", 1 gives "1 cell", 3 gives "3
// cells" and -1 gives "-1 cells"; the noun must be one whose plural is that single added letter.
std::string count_of(long count, const std::string &noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// A rule without its row, or a row too many, does not compile.
const std::array<RuleEntry, RULE_COUNT> RULES = std::to_array<RuleEntry>({
    {.name = "unreadable",
     .severity = SEVERITY_ERROR,
     .about = "The file cannot be opened or read whole.",
     .meaning = "The file cannot be opened or read whole (it does not exist, you may not read it, a read "
                "fails); the editor would start from the default level.",
     .remedy = "Mend the name or the permissions."},
    {.name = "no-writer",
     .severity = SEVERITY_ERROR,
     .about = "A FIFO no program writes: nothing to read.",
     .meaning = "A FIFO that no program writes, which `--check` does not wait for: it gives nothing, and the "
                "editor would start from the default level.",
     .remedy = "Start its writer first, or give the level on standard input."},
    {.name = "unreadable-folder",
     .severity = SEVERITY_ERROR,
     .about = "A folder whose levels cannot be reached: they are not checked.",
     .meaning = "A folder under a folder named, or the folder named, cannot be opened or listed (you may not "
                "read it, you have too many files open), or was moved while it was walked: its levels, or "
                "those not yet reached, were not checked.",
     .remedy = "Mend the permissions, or check the pack again."},
    {.name = "read-failed",
     .severity = SEVERITY_ERROR,
     .about = "A read failed after the whole level.",
     .meaning =
         "The whole level was read, then a read failed (a disk error, say), so whether the file ends where a "
         "save would end it is not known; the editor, which reads no further, loads the level.",
     .remedy = "Mend the disk, or copy the level elsewhere with the editor."},
    {.name = "not-a-number",
     .severity = SEVERITY_ERROR,
     .about = "Reading stops at something no number begins with.",
     .meaning = "Reading stops at a character no number begins with, before the grid is full; the editor "
                "leaves the cells from there on empty.",
     .remedy = "Remove or replace the character, or draw the level again in the editor."},
    {.name = "beyond-32-bits",
     .severity = SEVERITY_ERROR,
     .about = "A number beyond 32 bits, clamped.",
     .meaning = "A number too large for 32 bits, which the editor clamps.",
     .remedy = "Write the code meant, 0 to 9."},
    {.name = "piece-twice",
     .severity = SEVERITY_ERROR,
     .about = "A unique piece stands more than once.",
     .meaning = "A unique piece (5 to 9) stands more than once; the last copy counts as the piece, each "
                "earlier one is found.",
     .remedy = "Remove the copies."},
    {.name = "pieces-missing",
     .severity = SEVERITY_ERROR,
     .about = "A unique piece is missing.",
     .meaning = "One or more unique pieces are missing, named in one finding.",
     .remedy = "Place them with their keys in the editor."},
    {.name = "lone-sign",
     .severity = SEVERITY_WARNING,
     .about = "A sign with no digit after it.",
     .meaning = "A sign with no digit after it; its cell is left empty.",
     .remedy = "Remove the sign or write the number."},
    {.name = "unknown-code",
     .severity = SEVERITY_WARNING,
     .about = "A code with no meaning in the game.",
     .meaning = "A code outside 0 to 9, which has no meaning in the game.",
     .remedy = "Replace it with a code from 0 to 9; for a game that gives it a meaning, leave the rule out "
               "with `--ignore=unknown-code`."},
    {.name = "short-file",
     .severity = SEVERITY_WARNING,
     .about = "The file ends before the last cell.",
     .meaning = "The file ends before the last cell; the rest are left empty.",
     .remedy = "Open and save it in the editor, which writes every cell."},
    {.name = "own-form",
     .severity = SEVERITY_WARNING,
     .about = "Not in the editor's own form: a save would rewrite it.",
     .meaning = "The file is not in the editor's own form (other line ends or spacing, no closing `1`, or "
                "text after it), so a save would rewrite it.",
     .remedy = "Run `quorvella-edit --check --fix` on it, which rewrites it as a save would, or open and "
               "save it in the editor, or `quorvella-edit --print` it and `--from-text` it back."},
    {.name = "fix-failed",
     .severity = SEVERITY_ERROR,
     .about = "A level --fix could not rewrite in the editor's own form.",
     .meaning =
         "A level whose only finding is own-form, which `--check --fix` could not rewrite (you may not write "
         "it or its folder, the disk is full); the file is as it was, or, where a write in place failed once "
         "begun, its level is kept in a recovery copy beside it, named in the finding.",
     .remedy = "Mend the permissions or make room, and run `--check --fix` again."},
    {.name = "not-a-cell",
     .severity = SEVERITY_ERROR,
     .about = "A character of a picture that stands for no cell.",
     .meaning = "A character of a picture for `--from-text` that stands for no cell.",
     .remedy = "Draw the cell with a character of the plain text of `--print`."},
    {.name = "line-too-long",
     .severity = SEVERITY_ERROR,
     .about = "A line of a picture with more than 28 cells.",
     .meaning = "A line of a picture for `--from-text` with more than 28 cells.",
     .remedy = "Cut the line to 28 cells."},
    {.name = "lines-missing",
     .severity = SEVERITY_ERROR,
     .about = "A picture with fewer than 29 lines.",
     .meaning = "A picture for `--from-text` with fewer than 29 lines.",
     .remedy = "Add the rows missing; an empty line is a row of empty cells."},
    {.name = "line-too-many",
     .severity = SEVERITY_ERROR,
     .about = "A picture with more than 29 lines.",
     .meaning = "A picture for `--from-text` with more than 29 lines.",
     .remedy = "Remove the lines after the 29th."},
});

Rule rule_named(const std::string &name)
{
    // A linear, case-sensitive scan in table order; a name matching no row leaves rule at
    // RULE_COUNT, one past the last rule, which the caller has to recognise as unknown before
    // using it to index RULES.
    int rule = 0;
    while (rule < RULE_COUNT && name != RULES[rule].name)
        rule++;
    return static_cast<Rule>(rule);
}

Severity severity_of(const Finding &finding)
{
    // A rule's severity is fixed by its row, not by the finding: a piece-twice finding is always
    // an error, a short-file one always a warning.
    return RULES[finding.rule].severity;
}

const char *severity_name(Severity severity)
{
    // Any value other than SEVERITY_ERROR is printed as "warning".
    return severity == SEVERITY_ERROR ? "error" : "warning";
}

std::string placed(const Finding &finding)
{
    return std::to_string(finding.place.line) + ":" + std::to_string(finding.place.column) + ": " +
           severity_name(severity_of(finding)) + ": " + finding.message + " [" + RULES[finding.rule].name +
           "]";
}
