// The editor loop: one key at a time, repainting when no key is waiting.
#ifndef QUORVELLA_EDITOR_LOOP_HPP
#define QUORVELLA_EDITOR_LOOP_HPP

#include "editor/draw.hpp"
#include "editor/key_filter.hpp"
#include "editor/screen.hpp"
#include "level/level_save.hpp"

#include <csignal>

// What the legend area shows instead of the legend, until the next key.
enum NoticeKind {
    NO_NOTICE,
    LEVEL_NOT_READ,
    NEWER_EDITS,
    UNREAD_FILE_WARNING,
    CHANGED_ON_DISK_WARNING,
    ORIGINAL_NOT_KEPT_WARNING,
    SAVE_FAILURE
};
// What the editor keeps while it runs, in one place, passed to what uses
// it: the save policy's memory of the level file, the notice in the
// legend area and what the user has agreed to, the
// terminal's looks and the windows' places, the frame on screen, the key
// filter's state and the signal mask of the wait.
struct Session {
    NoticeKind notice_kind = NO_NOTICE;
    Notice notice;
    // Whether the notice has been on screen: keys already waiting are acted
    // on before the screen catches up.
    bool notice_painted = false;
    // A second notice from start-up, shown once the first is dismissed.
    NoticeKind next_notice_kind = NO_NOTICE;
    Notice next_notice;
    // What the user has agreed to by answering a warning with 'q'; it holds
    // while only 'q' follows, so that a second warning after the first does
    // not bring the first back.
    SaveConsent consent{};
    SavePolicy policy;
    Screen screen;
    // What is on the screen, so that a frame draws only what changed.
    Frame frame;
    KeyFilter keys;
    // The signal mask the wait runs with: the one held back signals arrive
    // in (see hold_signals).
    sigset_t wait_mask;
};
// The editor's first frame, before any notice.
void draw_first_frame(Session *session);

// What start-up has to say in the legend area, until the first key: a
// level file that could not be read, a recovery copy newer than it. The
// folder is searched for copies here, after the first frame is out.
void show_start_up_notices(Session *session);

// Acts on one key at a time, repainting whenever no key is waiting.
[[noreturn]] void editor_loop(Session *session);

#endif
