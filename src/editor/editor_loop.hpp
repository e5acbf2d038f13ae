// The editor loop: one key at a time, repainting when no key is waiting.
#ifndef QUORVELLA_EDITOR_LOOP_HPP
#define QUORVELLA_EDITOR_LOOP_HPP

// The editor's first frame, before any notice.
void draw_first_frame();

// What start-up has to say in the legend area, until the first key: a
// level file that could not be read, a recovery copy newer than it. The
// folder is searched for copies here, after the first frame is out.
void show_start_up_notices();

// Acts on one key at a time, repainting whenever no key is waiting.
[[noreturn]] void editor_loop();

#endif
