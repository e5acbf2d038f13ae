// The commands for level packs, which never start the editor: --check
// judges level files for continuous integration, --print draws one level.
#ifndef QUORVELLA_EDITOR_PACK_COMMANDS_HPP
#define QUORVELLA_EDITOR_PACK_COMMANDS_HPP

// Prints one line per finding in each file; ends with status 0 when no file
// has an error, 1 when one has, 2 when no file is named.
[[noreturn]] void run_check(int count, char **paths);

// Prints the level in the one file named, as the editor would load it;
// ends with status 0, 1 when the file cannot be opened, 2 for a usage error.
[[noreturn]] void run_print(int count, char **paths);

#endif
