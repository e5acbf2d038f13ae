// Copies that keep work the level file itself cannot: the edits when the
// editor has to end without saving, and a damaged level file before the
// first save overwrites it. Each takes the first free name of
// "<path>.save", "<path>.save.1", ... (or ".orig") beside the level file,
// never overwrites a file, and is complete and on disk or not there at all.
#ifndef QUORVELLA_LEVEL_COPIES_HPP
#define QUORVELLA_LEVEL_COPIES_HPP

#include <string>

// Writes the grid as a level file to a new "<path>.save". Returns 0 and the
// copy's name in *copy_path, or an errno value. The level file is left be.
int save_recovery_copy(std::string *copy_path);

// Where the damaged original was kept; empty while it has not been.
extern std::string kept_original_path;

// Called before each save: the first time, if the level was loaded from a
// damaged file, keeps that file's bytes in a new "<path>.orig". Returns 0
// when that is done or not needed, otherwise an errno value.
int keep_damaged_original();

#endif
