// The terminal's eight colours as pictures show them.
#ifndef QUORVELLA_LOOKS_RGB_HPP
#define QUORVELLA_LOOKS_RGB_HPP

// The eight colour indexes as xterm shows them by default, as "#rrggbb".
extern const char *const TERMINAL_RGB[8];

#endif
