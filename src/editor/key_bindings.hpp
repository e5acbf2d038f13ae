// The editor's keys as data: one table says which key does what, and the
// loop and --help both read it.
#ifndef QUORVELLA_EDITOR_KEY_BINDINGS_HPP
#define QUORVELLA_EDITOR_KEY_BINDINGS_HPP

#include <string>

enum KeyAction {
    NO_ACTION,
    EMPTY_CELL,
    SET_CELL_TO_DIGIT, // the key's digit is the code
    PLACE_PIECE_OF_DIGIT,
    MOVE_UP,
    MOVE_DOWN,
    MOVE_LEFT,
    MOVE_RIGHT,
    FILL_DOTS,
    CLEAR_DOTS,
    SAVE_AND_QUIT,
};

// What a key, as curses returns it, does; NO_ACTION for a key not bound.
KeyAction action_of_key(int key);

// The keys and what they do, a line or two each, as --help lists them.
std::string key_help();

#endif
