// Where terminal descriptions are looked for: the static program, which may
// run where the system has none, carries its own in the folder terminfo
// beside itself. The editor's screen and the commands that draw with the
// terminal's looks (--print, --check's colours) set it before they ask
// terminfo.
#ifndef QUORVELLA_LOOKS_TERMINFO_BESIDE_HPP
#define QUORVELLA_LOOKS_TERMINFO_BESIDE_HPP

// In the static program, TERMINFO_DIRS becomes the folders the system keeps
// them in (TERMINFO_DIRS where it is set) and then the folder terminfo
// beside the program; elsewhere nothing changes.
void look_for_terminfo_beside_program();

#endif
