// The editor's keys as data: one table says which key does what, and the
// loop and --help both read it.
#ifndef QUORVELLA_EDITOR_KEY_BINDINGS_HPP
#define QUORVELLA_EDITOR_KEY_BINDINGS_HPP

#include <string>

// Acts on the key, as curses returns it, by its binding: a key not bound
// does nothing.
void act_on_key(int key);

// Whether the key saves and quits.
bool is_quit_key(int key);

// The keys and what they do, a line or two each, as --help lists them.
std::string key_help();

#endif
