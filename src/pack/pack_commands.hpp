// The commands for level packs, which never start the editor: --check
// judges level files for continuous integration, --print draws one level,
// --diff compares two, --from-text writes one from a picture. Each runs on
// the arguments its row of main's table has read, and returns its exit
// status; main ends the program with it once the output is out.
#ifndef QUORVELLA_PACK_PACK_COMMANDS_HPP
#define QUORVELLA_PACK_PACK_COMMANDS_HPP

#include "pack/command_line.hpp"

// One line per finding in each file: 0 when no file has an error (with
// --strict, no finding at all), 1 when one has, 2 for a usage error. With
// --fix, a level whose findings are all own-form (all those found, whatever
// --ignore and --select keep) is first rewritten as a save does, and its
// findings are gone.
CommandResult run_check(const CommandEntry &command, const Arguments &arguments);

// The level as the editor would load it, with its looks on a terminal, as
// plain text elsewhere or with --format=text, as an SVG picture with
// --format=svg: 0, 1 when the file cannot be opened or read, 2 for a usage
// error.
CommandResult run_print(const CommandEntry &command, const Arguments &arguments);

// One line per cell that differs: 0 when none does, 1 when one does, 2 when
// a file cannot be read or for a usage error.
CommandResult run_diff(const CommandEntry &command, const Arguments &arguments);

// Writes a level file ("-": standard output) from a picture in --print's
// plain alphabet: 0, 1 for a picture with errors (nothing written), 2 when
// the picture cannot be read or the level written, or for a usage error.
CommandResult run_from_text(const CommandEntry &command, const Arguments &arguments);

#endif
