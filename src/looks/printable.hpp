// Names as they may reach a terminal or a log: one line, no control byte.
#ifndef QUORVELLA_LOOKS_PRINTABLE_HPP
#define QUORVELLA_LOOKS_PRINTABLE_HPP

#include <string>

// The text with each byte below 0x20 and 0x7F written as a C escape ("\n",
// "\t", "\x1b") and each backslash doubled; other bytes as they are.
std::string printable(const std::string &text);

#endif
