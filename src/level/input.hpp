// Where a level or a picture is read from: a descriptor (standard input, a
// FIFO or a terminal included) or a text in memory, a chunk at a time, with
// the place of every byte. The end of the input and a failed read are
// remembered: nothing is read after either, so a terminal's Ctrl-D ends the
// input once and for all.
#ifndef QUORVELLA_LEVEL_INPUT_HPP
#define QUORVELLA_LEVEL_INPUT_HPP

#include "level/finding.hpp"

#include <cstddef>
#include <memory>

struct Input {
    int fd = -1; // -1: the text in memory alone
    const char *next;
    const char *end;
    bool ended;  // the descriptor is read to its end, or failed
    int error;   // why a read failed; 0 while none has
    long offset; // of the next byte
    long line;   // of the next byte
    long line_start;
    long line_start_before; // before the last line end taken, to put it back
    // A regular file's size when opened (-1 where unknown), and how much of
    // it the reads have given.
    long size_known;
    long bytes_read;
    // Where the reads from the descriptor go: allocated by input_from_fd,
    // the first time, so that an Input is a local like any other.
    std::unique_ptr<char[]> chunk;
};

constexpr std::size_t CHUNK_SIZE = 65536;

// Starts reading what is left to read from a descriptor: a regular file,
// whose size is given, ends at a read that comes short at that size, with
// no read more to confirm it.
void input_from_fd(Input *input, int fd, long size_known = -1);
// Starts reading a text in memory, which must outlive the reading.
void input_from_text(Input *input, const char *text, std::size_t size);

// The next byte, or EOF at the end of the input or after a failed read.
int take(Input *input);
// Puts back the byte just taken (EOF puts back nothing).
void put_back(Input *input, int ch);
// Takes the blanks (space, tab, line end, vertical tab, form feed,
// carriage return) up to the next byte that is none, or the end; a chunk
// at a time.
void skip_blanks(Input *input);

// What has not been taken yet of the chunk in hand, or else the next chunk,
// taken whole, its lines counted: false at the end of the input or after a
// failed read.
bool take_chunk(Input *input, const char **data, std::size_t *size);

// Reads on, as long as the chunk has room, until the input ends: true when
// all that is left of it is then in hand (next to end), none of it taken.
// Only at the start of a descriptor's input, before anything is taken; a
// text in memory is always whole in hand.
bool whole_in_hand(Input *input);

// Takes the next count bytes, which are in hand (input->next on) and hold
// no line end: a number read straight from memory.
void take_in_hand(Input *input, std::size_t count);

// The place of the next byte; inline, since the reader asks it for every
// number.
inline Place place_of_next(const Input *input)
{
    return Place{input->offset, input->line, input->offset - input->line_start + 1};
}

#endif
