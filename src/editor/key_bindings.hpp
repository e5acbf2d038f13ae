// The editor's keys as data: one table says which key does what, and the
// loop, --help and the legend all read it.
#ifndef QUORVELLA_EDITOR_KEY_BINDINGS_HPP
#define QUORVELLA_EDITOR_KEY_BINDINGS_HPP

#include <string>

// What a key did: nothing (a key not bound), acted (an edit or a move), or
// asked to save and quit, which the loop does.
enum KeyOutcome { KEY_DID_NOTHING, KEY_ACTED, KEY_QUITS };

// Acts on the key, as curses returns it, by its binding, and says what it
// did.
KeyOutcome act_on_key(int key);

// The keys and what they do, a line or two each, as --help lists them.
std::string key_help();

// The keys the legend names, in capitals: "F/C/Q".
std::string legend_keys();

#endif
