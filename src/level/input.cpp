#include "level/input.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <unistd.h>

static void start(Input *input, int fd, const char *text, std::size_t size)
{
    input->fd = fd;
    input->next = text;
    input->end = text + size;
    input->ended = false;
    input->error = 0;
    input->offset = 0;
    input->line = 1;
    input->line_start = 0;
    input->line_start_before = 0;
    input->size_known = -1;
    input->bytes_read = 0;
}

void input_from_fd(Input *input, int fd, long size_known)
{
    if (!input->chunk)
        input->chunk.reset(new char[CHUNK_SIZE]);
    start(input, fd, input->chunk.get(), 0);
    input->size_known = size_known;
}

void input_from_text(Input *input, const char *text, std::size_t size)
{
    start(input, -1, text, size);
}

// One read into the room given, again where a signal cut it short; at the
// end or a failure the input has ended, with the failure's errno. A read
// of a regular file comes short only at its end: where it comes short just
// at the size the file had, the end is known without a read more, which
// would cost as much as the read that brought the level.
static ssize_t read_into(Input *input, char *room, std::size_t size)
{
    ssize_t got;
    do
        got = read(input->fd, room, size);
    while (got < 0 && errno == EINTR);
    if (got <= 0) {
        input->ended = true;
        input->error = got < 0 ? errno : 0;
        return got;
    }
    input->bytes_read += got;
    input->ended = static_cast<std::size_t>(got) < size && input->bytes_read == input->size_known;
    return got;
}

// The next chunk from the descriptor, as much as one read gives. After the
// end or a failure there is none: a terminal answers a read after Ctrl-D
// by waiting for more.
static bool read_chunk(Input *input)
{
    if (input->fd < 0 || input->ended)
        return false;
    ssize_t got = read_into(input, input->chunk.get(), CHUNK_SIZE);
    if (got <= 0)
        return false;
    input->next = input->chunk.get();
    input->end = input->chunk.get() + got;
    return true;
}

bool whole_in_hand(Input *input)
{
    if (input->fd < 0)
        return true;
    char *const room_end = input->chunk.get() + CHUNK_SIZE;
    while (!input->ended && input->end < room_end) {
        char *const write_at = input->chunk.get() + (input->end - input->chunk.get());
        ssize_t got = read_into(input, write_at, static_cast<std::size_t>(room_end - write_at));
        if (got > 0)
            input->end += got;
    }
    return input->ended && input->error == 0;
}

void take_in_hand(Input *input, std::size_t count)
{
    input->next += count;
    input->offset += static_cast<long>(count);
}

int take(Input *input)
{
    if (input->next == input->end && !read_chunk(input))
        return EOF;
    int ch = static_cast<unsigned char>(*input->next++);
    input->offset++;
    if (ch == '\n') {
        input->line_start_before = input->line_start;
        input->line++;
        input->line_start = input->offset;
    }
    return ch;
}

// Only the byte just taken is ever put back, and it is still in memory.
void put_back(Input *input, int ch)
{
    if (ch == EOF)
        return;
    input->next--;
    input->offset--;
    if (ch == '\n') {
        input->line--;
        input->line_start = input->line_start_before;
    }
}

constexpr std::uint64_t EIGHT_SPACES = 0x2020202020202020;

// Space, tab, line end, vertical tab, form feed and carriage return, by
// byte.
static const bool BLANKS[256] = {
    false, false, false, false, false, false, false, false, false, true,  true,
    true,  true,  true,  false, false, false, false, false, false, false, false,
    false, false, false, false, false, false, false, false, false, false, true,
};

// Counts the lines that end between the next byte and before end.
static void count_lines(Input *input, const char *end)
{
    const char *at = input->next;
    while ((at = static_cast<const char *>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) !=
           nullptr) {
        at++;
        input->line++;
        input->line_start = input->offset + (at - input->next);
    }
}

// A file of little but blanks is read at the speed of the disk; the one
// space between two numbers, the common case, at once.
void skip_blanks(Input *input)
{
    if (input->end - input->next >= 2 && input->next[0] == ' ' &&
        !BLANKS[static_cast<unsigned char>(input->next[1])]) {
        input->next++;
        input->offset++;
        return;
    }
    for (;;) {
        const char *at = input->next;
        for (;;) {
            // Runs of spaces go eight at a time.
            std::uint64_t eight;
            while (input->end - at >= 8 && (std::memcpy(&eight, at, 8), eight == EIGHT_SPACES))
                at += 8;
            if (at == input->end || !BLANKS[static_cast<unsigned char>(*at)])
                break;
            at++;
        }
        count_lines(input, at);
        input->offset += at - input->next;
        input->next = at;
        if (input->next != input->end || !read_chunk(input))
            return;
    }
}

bool take_chunk(Input *input, const char **data, std::size_t *size)
{
    if (input->next == input->end && !read_chunk(input))
        return false;
    *data = input->next;
    *size = static_cast<std::size_t>(input->end - input->next);
    count_lines(input, input->end);
    input->offset += input->end - input->next;
    input->next = input->end;
    return true;
}
