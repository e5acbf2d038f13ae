// Keys that come as escape sequences curses did not decode, strings the
// terminal sends by itself, and the number pad.
//
// curses turns a sequence into a key only when the terminal description
// names it. Any other one (a Ctrl or Shift chord, Home on a terminal that
// sends another code for it, a mouse report, a paste marker) comes in as
// Escape followed by its bytes, and so does a terminal's answer to a query
// that the shell or the program before sent (a DCS, OSC, APC, PM or SOS
// string). Those bytes would act as keys: a digit would set a cell, a 'C'
// clear every dot, a 'Q' save and quit. The filter drops such a sequence or
// string whole. A lone Escape does nothing; any key after it that starts no
// sequence acts as itself, so Alt plus a key is the key.
//
// The number pad's digits act as the digit keys, whether curses decoded
// them into key codes of their own or they came undecoded.
#ifndef QUORVELLA_EDITOR_KEY_FILTER_HPP
#define QUORVELLA_EDITOR_KEY_FILTER_HPP

#include <vector>

// What the filter is in the middle of.
enum FilterState {
    PLAIN,
    AFTER_ESCAPE,
    IN_CONTROL_SEQUENCE,    // ESC [ parameters, intermediates, one final byte
    IN_SS3,                 // ESC O, parameters, one final byte
    IN_VT52_KEYPAD,         // ESC ? and one byte
    IN_STRING,              // ESC P, ], _, ^ or X, any bytes, ST (ESC \)
    IN_STRING_AFTER_ESCAPE, // an Escape within a string: ST, or a new sequence
    IN_RAW_BYTES,           // bytes that follow a sequence's start whatever they are
};

// The key codes curses gives the number pad's digits on this terminal.
struct NumberPadKey {
    int code;
    int digit;
};

// Everything the filter keeps: the sequence under way, and what it read
// from the terminal description.
struct KeyFilter {
    FilterState state = PLAIN;
    // When the sequence under way has had its time, counted from its start,
    // not from its last byte: after Alt-] a typist loses at most that first
    // second.
    long deadline_ms = 0;
    // Whether any byte of the sequence under way came after ESC [ or ESC O,
    // and whether all of them were digits, as in the parameters of a key.
    bool sequence_has_bytes = false;
    bool sequence_is_digits = false;
    // An OSC string may also end with BEL.
    bool string_ends_at_bell = false;
    int raw_bytes_left = 0;
    // Where the terminal description's mouse key is ESC [ M, the report's
    // three bytes follow it raw; where it is ESC [ <, parameters and a
    // final byte follow, as in any control sequence.
    bool mouse_report_is_raw = false;
    std::vector<NumberPadKey> number_pad_keys;
};

// How long a whole sequence or string may take to come, from its Escape
// on. Longer than curses waits after an Escape, so that a link too slow for
// curses cannot split a sequence into keys either; and a limit on the
// whole, not on the gap between bytes, so that a typist after Alt-] loses
// no more than that first second.
constexpr long SEQUENCE_WAIT_MS = 1000;

// Reads from the terminal description how the rest of a mouse report
// follows the key curses decodes from its start, and which key codes curses
// gives the number pad's digits. Called once curses runs, with keypad on.
void prepare_key_filter(KeyFilter *filter);

// Takes one key as curses read it, at now_ms on a monotonic clock. Returns
// the key to act on, or ERR when it belongs to a sequence.
int filter_key(KeyFilter *filter, int key, long now_ms);

// How long the loop may sleep before a sequence under way has waited long
// enough; -1 when none is waiting. Changes nothing: filter_key forgets a
// sequence whose time is up when the next key comes.
long key_wait_ms(const KeyFilter &filter, long now_ms);

#endif
