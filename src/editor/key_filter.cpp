#include "editor/key_filter.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include <curses.h>
#include <term.h>

constexpr int ESCAPE = 27;
constexpr int BELL = 7;
// What continue_sequence answers for a key that is no part of the
// sequence under way; never a key code, nor ERR.
constexpr int NOT_PART = -2;

// In application mode the number pad sends ESC O p to ESC O y for 0 to 9
// (ESC ? p to ESC ? y on a VT52); ESC O or ESC ? with another letter is
// one of its other keys.
static bool is_number_pad_string(const char *string)
{
    return std::strlen(string) == 3 && string[0] == ESCAPE && (string[1] == 'O' || string[1] == '?');
}

static int number_pad_digit_of(int final_byte)
{
    return final_byte >= 'p' && final_byte <= 'y' ? '0' + (final_byte - 'p') : ERR;
}

static void note_number_pad_key(KeyFilter *filter, const char *string, int digit)
{
    int code = key_defined(string);
    if (code > 0)
        filter->number_pad_keys.push_back(NumberPadKey{code, digit});
}

// Whatever names the description gives the pad's own strings (vt100's ka1
// is ESC O q, the 1; vt52's kf0 is ESC ? y, the 9), curses decodes them,
// and the string tells the digit. A key named for a place on the pad that
// sends some other string (the Linux console's kb2) is the digit in that
// place.
static void prepare_number_pad(KeyFilter *filter)
{
    static const struct {
        const char *name;
        int digit;
    } pad_keys[] = {{.name = "ka1", .digit = '7'}, {.name = "ka2", .digit = '8'},
                    {.name = "ka3", .digit = '9'}, {.name = "kb1", .digit = '4'},
                    {.name = "kb2", .digit = '5'}, {.name = "kb3", .digit = '6'},
                    {.name = "kc1", .digit = '1'}, {.name = "kc2", .digit = '2'},
                    {.name = "kc3", .digit = '3'}, {.name = "kpZRO", .digit = '0'}};
    filter->number_pad_keys.clear();
    for (char introducer : {'O', '?'})
        for (int final_byte = 'p'; final_byte <= 'y'; final_byte++) {
            const char string[] = {ESCAPE, introducer, static_cast<char>(final_byte), '\0'};
            note_number_pad_key(filter, string, number_pad_digit_of(final_byte));
        }
    for (const auto &key : pad_keys) {
        // An extended name the description lacks is no string capability.
        const char *string = tigetstr(key.name);
        if (string != nullptr && reinterpret_cast<std::intptr_t>(string) != -1 &&
            !is_number_pad_string(string))
            note_number_pad_key(filter, string, key.digit);
    }
}

void prepare_key_filter(KeyFilter *filter)
{
    // kmous is a string capability, so the answer is never (char *)-1.
    const char *mouse_key = tigetstr("kmous");
    filter->mouse_report_is_raw = mouse_key != nullptr && std::strcmp(mouse_key, "\033[M") == 0;
    prepare_number_pad(filter);
}

// The key is swallowed; the sequence goes on in the state given.
static int swallow(KeyFilter *filter, FilterState next)
{
    filter->state = next;
    return ERR;
}

static int expect_raw_bytes(KeyFilter *filter, int count)
{
    filter->raw_bytes_left = count;
    return swallow(filter, IN_RAW_BYTES);
}

static int expect_control_sequence(KeyFilter *filter, FilterState kind)
{
    filter->sequence_has_bytes = false;
    filter->sequence_is_digits = true;
    return swallow(filter, kind);
}

static int expect_string(KeyFilter *filter, bool ends_at_bell)
{
    filter->string_ends_at_bell = ends_at_bell;
    return swallow(filter, IN_STRING);
}

// The sequence is over: it stands for the key given, or for none (ERR).
static int end_sequence(KeyFilter *filter, int key)
{
    filter->state = PLAIN;
    return key;
}

static bool is_byte(int key)
{
    return key >= 0 && key <= 0xFF;
}

static bool is_parameter_or_intermediate(int key)
{
    return key >= 0x20 && key <= 0x3F;
}

static bool is_final_byte(int key)
{
    return key >= 0x40 && key <= 0x7E;
}

static int number_pad_digit_for_code(KeyFilter *filter, int key)
{
    auto found = std::find_if(filter->number_pad_keys.begin(), filter->number_pad_keys.end(),
                              [key](const NumberPadKey &pad_key) { return pad_key.code == key; });
    return found != filter->number_pad_keys.end() ? found->digit : ERR;
}

static int take_plain_key(KeyFilter *filter, int key)
{
    if (key == ESCAPE)
        return swallow(filter, AFTER_ESCAPE);
    if (key == KEY_MOUSE)
        return filter->mouse_report_is_raw ? expect_raw_bytes(filter, 3)
                                           : expect_control_sequence(filter, IN_CONTROL_SEQUENCE);
    int digit = number_pad_digit_for_code(filter, key);
    return digit != ERR ? digit : key;
}

static int after_escape(KeyFilter *filter, int key)
{
    switch (key) {
    case '[':
        return expect_control_sequence(filter, IN_CONTROL_SEQUENCE);
    case 'O':
        return expect_control_sequence(filter, IN_SS3);
    case '?':
        return swallow(filter, IN_VT52_KEYPAD);
    case ']':
        return expect_string(filter, true);
    case 'P':
    case '_':
    case '^':
    case 'X':
        return expect_string(filter, false);
    default:
        return NOT_PART;
    }
}

static int in_control_sequence(KeyFilter *filter, int key)
{
    bool first = !filter->sequence_has_bytes;
    filter->sequence_has_bytes = true;
    // rxvt ends its Shift keys with '$' right after the parameters, as in
    // ESC [ 2 $ (where '$' would otherwise start the intermediates).
    if (key == '$' && !first && filter->sequence_is_digits)
        return end_sequence(filter, ERR);
    // The Linux console's F1 to F5 are ESC [ [ and a letter.
    if (is_parameter_or_intermediate(key) || (key == '[' && first)) {
        filter->sequence_is_digits = filter->sequence_is_digits && key >= '0' && key <= '9';
        return swallow(filter, IN_CONTROL_SEQUENCE);
    }
    // ESC [ M is no key any terminal sends: an old-style mouse report that
    // curses did not decode.
    if (key == 'M' && first)
        return expect_raw_bytes(filter, 3);
    return is_final_byte(key) ? end_sequence(filter, ERR) : NOT_PART;
}

// A number pad digit comes without parameters; with them (a modifier) it
// is a chord, which acts as nothing.
static int in_ss3(KeyFilter *filter, int key)
{
    if (is_parameter_or_intermediate(key)) {
        filter->sequence_has_bytes = true;
        return swallow(filter, IN_SS3);
    }
    if (!is_final_byte(key))
        return NOT_PART;
    return end_sequence(filter, filter->sequence_has_bytes ? ERR : number_pad_digit_of(key));
}

// A VT52's number pad in application mode: a digit, '.' (n) or Enter (M).
static int in_vt52_keypad(KeyFilter *filter, int key)
{
    int digit = number_pad_digit_of(key);
    if (digit != ERR || key == 'n' || key == 'M')
        return end_sequence(filter, digit);
    return NOT_PART;
}

static int in_string(KeyFilter *filter, int key)
{
    if (key == ESCAPE)
        return swallow(filter, IN_STRING_AFTER_ESCAPE);
    if (key == BELL && filter->string_ends_at_bell)
        return end_sequence(filter, ERR);
    return is_byte(key) ? swallow(filter, IN_STRING) : NOT_PART;
}

// Whether the key ends or continues the sequence under way: ERR when it is
// swallowed, the key the sequence stands for when it ends as one, NOT_PART
// when it cannot be part of it.
static int continue_sequence(KeyFilter *filter, int key)
{
    switch (filter->state) {
    case PLAIN:
        return NOT_PART;
    case AFTER_ESCAPE:
        return after_escape(filter, key);
    case IN_CONTROL_SEQUENCE:
        return in_control_sequence(filter, key);
    case IN_SS3:
        return in_ss3(filter, key);
    case IN_VT52_KEYPAD:
        return in_vt52_keypad(filter, key);
    case IN_STRING:
        return in_string(filter, key);
    case IN_STRING_AFTER_ESCAPE:
        // Anything but ST after an Escape breaks the string off, and the
        // Escape begins whatever comes next, as a terminal takes it.
        return key == '\\' ? end_sequence(filter, ERR) : after_escape(filter, key);
    case IN_RAW_BYTES:
        break;
    }
    if (!is_byte(key))
        return NOT_PART;
    return --filter->raw_bytes_left > 0 ? swallow(filter, IN_RAW_BYTES) : end_sequence(filter, ERR);
}

static void forget_expired_sequence(KeyFilter *filter, long now_ms)
{
    if (filter->state != PLAIN && now_ms >= filter->deadline_ms)
        filter->state = PLAIN;
}

int filter_key(KeyFilter *filter, int key, long now_ms)
{
    forget_expired_sequence(filter, now_ms);
    int result = continue_sequence(filter, key);
    if (result != NOT_PART)
        return result;
    // Not part of a sequence after all: the key stands for itself.
    filter->state = PLAIN;
    result = take_plain_key(filter, key);
    if (filter->state != PLAIN)
        filter->deadline_ms = now_ms + SEQUENCE_WAIT_MS;
    return result;
}

long key_wait_ms(const KeyFilter &filter, long now_ms)
{
    if (filter.state == PLAIN || now_ms >= filter.deadline_ms)
        return -1;
    return filter.deadline_ms - now_ms;
}
