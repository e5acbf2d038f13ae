// Names as they may reach a terminal or a log: one line, no control byte.
#ifndef QUORVELLA_LOOKS_PRINTABLE_HPP
#define QUORVELLA_LOOKS_PRINTABLE_HPP

#include <cstddef>
#include <string>

// The text with each control byte written as a C escape ("\n", "\t",
// "\x1b", "\x9b"), each byte that is no part of a character in UTF-8 as
// "\xe9", and each backslash doubled; characters in UTF-8 as they are. The
// result is UTF-8 without a control character, and its escapes give back
// the bytes.
std::string printable(const std::string &text);

// Whether the byte at the offset is a control: below 0x20, 0x7F, or 0x80 to
// 0x9F where it is not part of a character in UTF-8 (a C1 control, such as
// 0x9B, which an 8-bit terminal takes for CSI).
bool is_control_byte(const std::string &text, std::size_t at);

// How many bytes the character in UTF-8 at the offset takes, where it is a
// character of text (a C1 control in UTF-8 is not); 0 where it is none.
std::size_t utf8_text_length(const std::string &text, std::size_t at);

#endif
