// What a reader or a judge says about a place in a file: an error or a
// warning, where, and why; and how it names what it found there.
#ifndef QUORVELLA_LEVEL_FINDING_HPP
#define QUORVELLA_LEVEL_FINDING_HPP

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

struct Finding {
    Severity severity;
    Place place;
    std::string message;
};

// "error" or "warning".
const char *severity_name(Severity severity);

// "LINE:COLUMN: error: MESSAGE": a finding where it stands, as the gcc
// form of every message gives it after the file's name.
std::string placed(const Finding &finding);

// How a finding names a byte of the text: "a space", "'x'", "byte 0x1B".
std::string describe_character(unsigned char ch);

// "1 cell", "2 cells": a count with its noun.
std::string count_of(long count, const std::string &noun);

#endif
