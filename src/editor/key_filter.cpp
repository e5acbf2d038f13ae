#include "editor/key_filter.hpp"

#include <cstring>

#include <curses.h>
#include <term.h>

constexpr int ESCAPE = 27;

enum FilterState {
    PLAIN,
    AFTER_ESCAPE,
    IN_CONTROL_SEQUENCE, // ESC [ parameters, intermediates, one final byte
    IN_SS3,              // ESC O, parameters, one final byte
    IN_RAW_BYTES,        // bytes that follow a sequence's start whatever they are
};

static FilterState state = PLAIN;
static long deadline_ms;
static bool sequence_has_parameters;
static int raw_bytes_left;
// Where the terminal description's mouse key is ESC [ M, the report's
// three bytes follow it raw; where it is ESC [ <, parameters and a final
// byte follow, as in any control sequence.
static bool mouse_report_is_raw;

void prepare_key_filter()
{
    // kmous is a string capability, so the answer is never (char *)-1.
    const char *mouse_key = tigetstr("kmous");
    if (mouse_key == nullptr)
        return;
    std::size_t length = std::strlen(mouse_key);
    mouse_report_is_raw = length > 0 && mouse_key[length - 1] == 'M';
}

static int expect(FilterState next, long now_ms)
{
    state = next;
    deadline_ms = now_ms + SEQUENCE_WAIT_MS;
    return ERR;
}

static int expect_raw_bytes(int count, long now_ms)
{
    raw_bytes_left = count;
    return expect(IN_RAW_BYTES, now_ms);
}

static int expect_control_sequence(long now_ms)
{
    sequence_has_parameters = false;
    return expect(IN_CONTROL_SEQUENCE, now_ms);
}

static int finish()
{
    state = PLAIN;
    return ERR;
}

static int take_plain_key(int key, long now_ms)
{
    if (key == ESCAPE)
        return expect(AFTER_ESCAPE, now_ms);
    if (key == KEY_MOUSE)
        return mouse_report_is_raw ? expect_raw_bytes(3, now_ms) : expect_control_sequence(now_ms);
    return key;
}

static bool is_parameter_or_intermediate(int key)
{
    return key >= 0x20 && key <= 0x3F;
}

static bool is_final_byte(int key)
{
    return key >= 0x40 && key <= 0x7E;
}

// Whether the key ends or continues the sequence under way; false when it
// cannot be part of it.
static bool take_sequence_key(int key, long now_ms, int *result)
{
    switch (state) {
    case PLAIN:
        return false;
    case AFTER_ESCAPE:
        if (key == '[')
            *result = expect_control_sequence(now_ms);
        else if (key == 'O')
            *result = expect(IN_SS3, now_ms);
        else
            return false;
        return true;
    case IN_CONTROL_SEQUENCE:
        if (is_parameter_or_intermediate(key)) {
            sequence_has_parameters = true;
            *result = expect(IN_CONTROL_SEQUENCE, now_ms);
        } else if (key == 'M' && !sequence_has_parameters) {
            // ESC [ M is no key any terminal sends: an old-style mouse
            // report that curses did not decode.
            *result = expect_raw_bytes(3, now_ms);
        } else if (key == '[' && !sequence_has_parameters) {
            // The Linux console's F1 to F5: ESC [ [ and a letter.
            *result = expect_raw_bytes(1, now_ms);
        } else if (is_final_byte(key)) {
            *result = finish();
        } else {
            return false;
        }
        return true;
    case IN_SS3:
        if (key >= '0' && key <= '?')
            *result = expect(IN_SS3, now_ms);
        else if (is_final_byte(key))
            *result = finish();
        else
            return false;
        return true;
    case IN_RAW_BYTES:
        if (key < 0 || key > 0xFF)
            return false;
        *result = --raw_bytes_left > 0 ? expect(IN_RAW_BYTES, now_ms) : finish();
        return true;
    }
    return false;
}

int filter_key(int key, long now_ms)
{
    key_wait_ms(now_ms);
    int result = ERR;
    if (take_sequence_key(key, now_ms, &result))
        return result;
    // Not part of a sequence after all: the key stands for itself.
    state = PLAIN;
    return take_plain_key(key, now_ms);
}

long key_wait_ms(long now_ms)
{
    if (state == PLAIN)
        return -1;
    if (now_ms >= deadline_ms) {
        state = PLAIN;
        return -1;
    }
    return deadline_ms - now_ms;
}
