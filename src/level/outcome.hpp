// What work on a file came to, in one form from the writer and the reader
// up to the commands and the editor: done, or the step that failed, on
// which file and why; for a write in place that failed once begun, how it
// left the file; and where the level was kept instead.
#ifndef QUORVELLA_LEVEL_OUTCOME_HPP
#define QUORVELLA_LEVEL_OUTCOME_HPP

#include <string>
#include <string_view>

// The step that failed.
enum Step {
    STEP_NONE,          // none: done
    STEP_OPEN,          // opening the file to read it
    STEP_READ,          // reading it
    STEP_WRITE,         // writing it, or a new file
    STEP_KEEP_ORIGINAL, // copying a damaged original before a save overwrites it
};

// How a write in place that failed once it had begun left the file: as it
// was (it never began), cut short (the new content only in part, the old
// after it), with the whole new content and old text after it (the old end
// could not be cut off), or with the whole new content not flushed to disk.
enum FileLeft { FILE_AS_IT_WAS, FILE_CUT_SHORT, FILE_LEFT_TOO_LONG, FILE_NOT_FLUSHED };

// "cut short", "left too long", "not flushed": what a message says of a
// file left so; "" for one as it was.
inline const char *words_for(FileLeft left)
{
    constexpr const char *WORDS[] = {"", "cut short", "left too long", "not flushed"};
    return WORDS[left];
}

struct Outcome {
    int error = 0; // the errno value of the failure; 0: done
    Step step = STEP_NONE;
    // The file the step failed on, as its caller named it: filled only on
    // a failure, so that work that is done allocates nothing.
    std::string where;
    FileLeft left = FILE_AS_IT_WAS;
    // The file made: a new file's path, or the copy that keeps the level
    // where a failed write left the file changed; "" for none.
    std::string kept;
};

// The failure of a step on a file; done where error is 0.
inline Outcome outcome_of(Step step, int error, std::string_view where)
{
    Outcome outcome;
    if (error != 0) {
        outcome.error = error;
        outcome.step = step;
        outcome.where = where;
    }
    return outcome;
}

#endif
