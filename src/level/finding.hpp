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

// Findings about the whole file stand at its start.
constexpr Place WHOLE_FILE{-1, 1, 1};

enum Severity { SEVERITY_ERROR, SEVERITY_WARNING };

struct Finding {
    Severity severity;
    Place place;
    std::string message;
};

// How a finding names a byte of the text: "a space", "'x'", "byte 0x1B".
std::string describe_character(unsigned char ch);

// "1 cell", "2 cells": a count with its noun.
std::string count_of(long count, const std::string &noun);

#endif
