// The editor's own entry: start-up, in the order the editor needs, and the
// loop.
#ifndef QUORVELLA_EDITOR_EDITOR_HPP
#define QUORVELLA_EDITOR_EDITOR_HPP

// Edits the level at path (nullptr when the command line named none) and
// never returns: the program ends through the editor's one way out.
[[noreturn]] void run_editor(const char *path);

#endif
