// What a reader or a judge says about a place in a file: an error or a
// warning, where, and why; and how it names what it found there.
#ifndef QUORVELLA_LEVEL_FINDING_HPP
#define QUORVELLA_LEVEL_FINDING_HPP

#include <array>
#include <string>

// A byte of a file: its offset from the start, and its line and column
// (in bytes), both counted from 1.
struct Place {
    long offset;
    long line;
    long column;
};

// No place in particular (offset -1): what a reader did not meet, and where
// a finding about the whole file stands, at the file's start.
constexpr Place NOWHERE{-1, 1, 1};

enum Severity { SEVERITY_ERROR, SEVERITY_WARNING };

// Each kind of finding. One kind of fault always has the same rule, and so
// the same name and severity: RULES has a row for each, in this order.
enum Rule {
    RULE_UNREADABLE,
    RULE_NO_WRITER,
    RULE_UNREADABLE_FOLDER,
    RULE_READ_FAILED,
    RULE_NOT_A_NUMBER,
    RULE_BEYOND_32_BITS,
    RULE_PIECE_TWICE,
    RULE_PIECES_MISSING,
    RULE_LONE_SIGN,
    RULE_UNKNOWN_CODE,
    RULE_SHORT_FILE,
    RULE_OWN_FORM,
    RULE_FIX_FAILED,
    RULE_NOT_A_CELL,
    RULE_LINE_TOO_LONG,
    RULE_LINES_MISSING,
    RULE_LINE_TOO_MANY,
    RULE_COUNT
};

struct RuleEntry {
    const char *name; // "not-a-number": short, stable, lower case and hyphens
    Severity severity;
    const char *about; // one sentence: what it means
    // The manual's words under FINDINGS: what it means, and what to do
    // about it. What is typed as it stands (a command, an option, a code)
    // is in backquotes, as Markdown writes code.
    const char *meaning;
    const char *remedy;
};
extern const std::array<RuleEntry, RULE_COUNT> RULES;

// The rule of that name; RULE_COUNT where none has it.
Rule rule_named(const std::string &name);

struct Finding {
    Rule rule;
    Place place;
    std::string message;
};

Severity severity_of(const Finding &finding);
// "error" or "warning".
const char *severity_name(Severity severity);

// "LINE:COLUMN: error: MESSAGE [rule]": a finding where it stands, as the
// gcc form of every message gives it after the file's name.
std::string placed(const Finding &finding);

// How a finding names a byte of the text: "a space", "'x'", "byte 0x1B".
std::string describe_character(unsigned char ch);

// "1 cell", "2 cells": a count with its noun.
std::string count_of(long count, const std::string &noun);

#endif
