// The editor loop: one key at a time, repainting while it waits.
#ifndef QUORVELLA_EDITOR_LOOP_HPP
#define QUORVELLA_EDITOR_LOOP_HPP

[[noreturn]] void editor_loop();

// Waits for one key, repainting before every poll, and acts on it. Returns
// after the key has been acted on; a successful quit does not return.
void handle_key();

#endif
