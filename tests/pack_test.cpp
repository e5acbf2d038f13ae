// The commands for level packs, as a CI job and a person at a terminal use
// them: through pipes, and standard input on a terminal.
#include "pack/formats.hpp"
#include "terminal.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class PackCommands : public TempFolderTest {
  protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        enter_folder();
    }
};

// Runs the editor with no terminal and no TERM, through the shell, so that
// the arguments may redirect; its exit status, standard output and error.
int run_without_terminal(const std::string &arguments, std::string *output, std::string *errors)
{
    std::FILE *pipe = popen(("env -u TERM " QUORVELLA_EDIT " </dev/null 2>errors " + arguments).c_str(), "r");
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output->append(buffer, got);
    int status = pclose(pipe);
    *errors = read_file("errors");
    unlink("errors");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// "gcc|github|json|sarif": a table's names, as usage errors list them.
std::string names_of(std::span<const FormatEntry> table)
{
    std::string names;
    for (const FormatEntry &row : table)
        names += (names.empty() ? "" : "|") + std::string(row.name);
    return names;
}

// The commands for level packs: their options, formats, statuses, names
// that would break a line, and output that cannot be written.
TEST_F(PackCommands, WithoutATerminal)
{
    const std::string sound = default_level_text();
    write_file("sound", sound);
    write_file("short", "1 5 6 7 8 9 12");
    write_file("changed", with_line(sound, 14, "1 0 0 0 0 0 0 0 0 0 0 0 0 3 0 0 0 0 0 0 0 0 0 0 0 0 0 1 "));
    write_file("spaced", "  " + sound.substr(0, 200) + "\r\n" + sound.substr(200));
    write_file("damaged", with_line(sound, 29, "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 x "));
    write_file("bad", "?");
    write_file("late", std::string(14, '\n') + "  x");
    ASSERT_EQ(mkdir("pack", 0700) | mkdir("pack/sub", 0700) | mkdir("pack/sub/empty", 0700), 0);
    write_file("pack/x.lvl", "1 5 6 7 8 9 12");
    write_file("pack/sub/y.lvl", "1 5 6 7 8 9 12");
    write_file("pack/notes.txt", "?");
    ASSERT_EQ(symlink("..", "pack/sub/up.lvl") | symlink("spaced", "s"), 0);
    std::vector<int> codes(812);
    for (int cell = 0; cell < 812; cell++)
        codes[cell] = cell * 7 % 10;
    write_file("busy", level_text(codes));
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    const std::string warnings = "1:13: warning: code 12 has no meaning (0 to 9) [unknown-code]\n";
    const std::string ends =
        "1:15: warning: the file ends after 7 numbers: the last 805 cells are left empty [short-file]\n";
    const auto unread_for = [](const std::string &why) {
        return "1:1: error: cannot be read: " + why +
               "; the editor would start from the default level [unreadable]\n";
    };
    const std::string unread = unread_for("No such file or directory");
    const std::string no_writer = ":1:1: error: a FIFO no program writes: nothing to read, and the editor "
                                  "would start from the default level [no-writer]\n";
    // 40 folders deep, 120 bytes a name: a path longer than the system
    // takes. Past the 16 deepest, the walk goes back up through "..", first
    // from the 25th, which is moved away while the walk is held there.
    std::string deep = "deep";
    std::string moved;
    for (int depth = 1; depth <= 40; depth++) {
        deep += "/" + std::string(120, 'n');
        moved = depth == 25 ? deep : moved;
    }
    const std::string make_deep = "bash -c 'mkdir deep && cd deep && for i in $(seq 40); do mkdir $0 && "
                                  "cd $0; done && echo 1 x >bad.lvl' " +
                                  std::string(120, 'n') + "; cp short deep/z.lvl";
    const std::string moved_on_the_way_up =
        "ASAN_OPTIONS=detect_leaks=0 strace -o /dev/null -P .. -e "
        "trace=openat -e inject=openat:delay_enter=1500000:when=1 " QUORVELLA_EDIT
        " --check deep 2>/dev/null & sleep 0.5; mv " +
        moved + " deep/m; wait $!";
    const std::string bad = deep + "/bad.lvl:1:";
    const std::string deep_damaged =
        bad + "1: error: pieces 5, 6, 7, 8 and 9 are missing [pieces-missing]\n" + bad +
        "3: error: no number begins with 'x': reading stops, and the cells "
        "from row 1, column 2 on are left empty [not-a-number]\n";
    std::string empty_rows;
    for (int row = 1; row < 29; row++)
        empty_rows += std::string(28, ' ') + "\n";
    write_file("blank", std::string(28, ' ') + "\n" + empty_rows);
    const std::string short_picture = "#5678C?" + std::string(21, ' ') + "\n" + empty_rows;
    const struct {
        std::string arguments;
        int status;
        std::string output;
        std::string errors; // what standard error holds, in part; "": nothing
    } runs[] = {
        {"--check sound - <sound", 0, "", ""},
        {"--check", 2, "",
         "Usage: quorvella-edit --check [--strict] [--format=" + names_of(CHECK_FORMATS) +
             "] [--color=" + names_of(COLOUR_CHOICES) +
             "] [--ignore=RULE,...] [--select=RULE,...] [--fix] [--] LEVEL_FILE|FOLDER..."},
        // The findings on standard output; last on standard error, what
        // they come to.
        {"--check short sound", 0, "short:" + warnings + "short:" + ends,
         "quorvella-edit: 2 warnings in 1 of 2 files\n"},
        {"--check --strict short sound", 1, "short:" + warnings + "short:" + ends,
         "2 warnings in 1 of 2 files"},
        {"--check sound missing", 1, "missing:" + unread, "quorvella-edit: 1 error in 1 of 2 files\n"},
        {"--check - <short", 0, "-:" + warnings + "-:" + ends, "quorvella-edit: 2 warnings in 1 file\n"},
        {"--check -- --strict", 1, "--strict:" + unread, "quorvella-edit: 1 error in 1 file\n"},
        // Rules chosen by name: those ignored neither written nor counted.
        {"--check --strict --ignore=unknown-code --ignore short-file short", 0, "", ""},
        {"--check --select=short-file,unreadable --select=unknown-code --ignore=unknown-code short missing",
         1, "short:" + ends + "missing:" + unread, "quorvella-edit: 1 error and 1 warning in 2 files\n"},
        {"--check --ignore=own-form,nope sound", 2, "", "unknown rule nope (unreadable|no-writer|"},
        {"--check --select=own-form, sound", 2, "", "--select needs a rule (unreadable|"},
        {"--rules | sed -n 1p; " QUORVELLA_EDIT " --rules --format=json | sed -n 13p", 0,
         "unreadable         error    The file cannot be opened or read whole.\n"
         "  {\"rule\": \"own-form\", \"severity\": \"warning\", \"description\": "
         "\"Not in the editor's own form: a save would rewrite it.\"},\n",
         ""},
        {"--rules x", 2, "",
         "wrong number of files\nUsage: quorvella-edit --rules [--format=" + names_of(RULES_FORMATS) + "]\n"},
        {"--check short 2>&1", 0,
         "short:" + warnings + "short:" + ends + "quorvella-edit: 2 warnings in 1 file\n", ""},
        // Each file's findings by line and column, those about the whole
        // file at 1:1; the files in the order named, each judged once
        // however often it is reached: by its name, another name, its
        // folder.
        {"--check late short ./short pack/x.lvl pack missing missing", 1,
         "late:1:1: error: pieces 5, 6, 7, 8 and 9 are missing [pieces-missing]\nlate:15:3: error: no number "
         "begins with 'x': reading stops, and the cells from row 1, column 1 on are left empty "
         "[not-a-number]\nshort:" +
             warnings + "short:" + ends + "pack/x.lvl:" + warnings + "pack/x.lvl:" + ends +
             "pack/sub/y.lvl:" + warnings + "pack/sub/y.lvl:" + ends + "missing:" + unread,
         "quorvella-edit: 3 errors and 6 warnings in 5 files\n"},
        // gcc's colours where asked for, and only in gcc's form.
        {"--check --color=always short missing", 1,
         "\033[1mshort:1:13:\033[m \033[1;35mwarning:\033[m code 12 has no meaning (0 to 9) [unknown-code]\n"
         "\033[1mshort:1:15:\033[m \033[1;35mwarning:\033[m the file ends after 7 numbers: the last 805 "
         "cells are left empty [short-file]\n\033[1mmissing:1:1:\033[m \033[1;31merror:\033[m " +
             unread.substr(12),
         "1 error and 2 warnings in 2 files"},
        {"--check sound; mkdir many; yes 1 5 6 7 8 9 12 | head -n 100 | split -l 1 "
         "--additional-suffix=.lvl - many/; " QUORVELLA_EDIT
         " --check many many/aa.lvl many 2>errors >/dev/null; s=$?; rm -r many; exit $s",
         0, "", "quorvella-edit: 200 warnings in 100 files\n"},
        {"--check --color=red short", 2, "", "unknown color red (" + names_of(COLOUR_CHOICES) + ")"},
        {"--check --format github --color=always short", 0,
         "::warning file=short,line=1,col=13,title=unknown-code::code 12 has no meaning (0 to 9)\n"
         "::warning file=short,line=1,col=15,title=short-file::the file ends after 7 numbers: the last 805 "
         "cells are left empty\n",
         "2 warnings in 1 file"},
        {"--check - - <sound", 2, "", "standard input (-) named twice"},
        // Standard input closed is "-" closed, whatever else is open; a read
        // that fails once the whole level is in is no level unread.
        {"--check sound - <&-", 1, "-:" + unread_for("Bad file descriptor"), "1 error in 1 of 2 files"},
        {"--diff sound - <&-", 2, "", "cannot read -: Bad file descriptor"},
        {"--check sound; cat sound >fifo & ASAN_OPTIONS=detect_leaks=0 strace -o /dev/null -P "
         "fifo -e trace=read -e inject=read:error=EIO:when=2 " QUORVELLA_EDIT " --check - <fifo 2>/dev/null",
         1,
         "-:30:2: error: the level was read whole, then a read failed: Input/output error; the editor, "
         "which reads no further, would load the level [read-failed]\n",
         ""},
        {"--check - <.", 1, "-:" + unread_for("Is a directory"), "1 error in 1 file"},
        // Operands told from folders by their folder's listing; a file since
        // turned into a FIFO is judged as what it is when read.
        {"--check sound; mkdir in in/sub; for i in $(seq 70); do cp sound in/$i.lvl; done; cp sound t; "
         "cp short in/sub/z.lvl; ln -s sub in/link; (sleep 0.2; rm t; mkfifo t; cat short) >fifo "
         "& " QUORVELLA_EDIT
         " --check fifo in/*.lvl in/sub in/link in/no t 2>/dev/null; s=$?; rm -r in t; exit $s",
         1,
         "fifo:" + warnings + "fifo:" + ends + "in/sub/z.lvl:" + warnings + "in/sub/z.lvl:" + ends +
             "in/no:" + unread_for("No such file or directory") + "t" + no_writer,
         ""},
        {"--check --bogus sound", 2, "", "unknown option --bogus"},
        {"--print short", 0, short_picture, ""},
        {"--print missing", 1, "", "cannot read missing: No such file or directory"},
        {"--print fifo & sleep 0.3; timeout 3 sh -c 'cat short >fifo'; wait $!", 0, short_picture, ""},
        // A number cut by the end of a read is read on from the next.
        {"--check sound; (printf '0 0 0 0 0 0 0 0 0 0 '; sleep 0.3; printf '0 1'; sleep 0.3; printf 2) "
         "| " QUORVELLA_EDIT " --print -",
         0, std::string(11, ' ') + "?" + std::string(16, ' ') + "\n" + empty_rows, ""},
        {"--print --format= short", 2, "", "--format needs a format (" + names_of(PRINT_FORMATS) + ")"},
        {"--print short --format", 2, "", "--format needs a format (" + names_of(PRINT_FORMATS) + ")"},
        {"--print --x short", 2, "", "unknown option --x"},
        {"--print - <.", 1, "", "cannot read -: Is a directory"},
        {"--print --format=text - <short", 0, short_picture, ""},
        {"--print --format=png short", 2, "", "unknown format png (" + names_of(PRINT_FORMATS) + ")"},
        // The title is well-formed XML for any name.
        {"--check sound; n=$(printf 'n\\351\\357\\277\\276&'); cp sound \"$n\"; " QUORVELLA_EDIT
         " --print --format=svg \"$n\" | grep -o '<title>.*</title>'; rm \"$n\"",
         0, "<title>n\\xe9\\xef\\xbf\\xbe&amp;</title>\n", ""},
        {"--check --format=svg short", 2, "", "unknown format svg (" + names_of(CHECK_FORMATS) + ")"},
        // JSON keeps a name's bytes: those no character in UTF-8 holds as
        // U+DC80 to U+DCFF.
        {"--check --format=json sound", 0, "[]\n", ""},
        {"--check --format json short \"$(printf 'q\"\\\\\033\351\302\233')\"", 1,
         "[\n"
         "  {\"file\": \"short\", \"line\": 1, \"column\": 13, \"severity\": \"warning\", \"rule\": "
         "\"unknown-code\", \"message\": \"code 12 has no meaning (0 to 9)\"},\n"
         "  {\"file\": \"short\", \"line\": 1, \"column\": 15, \"severity\": \"warning\", \"rule\": "
         "\"short-file\", \"message\": \"the file ends after 7 numbers: the last 805 cells are left "
         "empty\"},\n"
         "  {\"file\": \"q\\\"\\\\\\u001b\\udce9\\u009b\", \"line\": 1, \"column\": 1, \"severity\": "
         "\"error\", "
         "\"rule\": \"unreadable\", \"message\": \"cannot be read: No such file or directory; the editor "
         "would start from the default level\"}\n"
         "]\n",
         "1 error and 2 warnings in 2 files"},
        // A folder is the level files under it, at any depth, by their
        // names; what is not named *.lvl is no level, a link to a folder is
        // not followed.
        {"--check pack", 0,
         "pack/sub/y.lvl:" + warnings + "pack/sub/y.lvl:" + ends + "pack/x.lvl:" + warnings +
             "pack/x.lvl:" + ends,
         "4 warnings in 2 files"},
        {"--check pack/sub/ pack/sub/empty", 2, "", "no level file (*.lvl) in the folder pack/sub/empty\n"},
        {"--print pack", 1, "", "cannot read pack: Is a directory (only --check takes a folder)"},
        {"-h | head -n 1", 0, "Usage: quorvella-edit [--] LEVEL_FILE\n", ""},
        {"--diff sound spaced", 0, "", ""},
        {"--diff sound changed", 1, "row 14, column 14: 0 -> 3\n", ""},
        {"--diff sound damaged", 1, "row 29, column 28: 1 -> 0\n", "damaged is damaged"},
        {"--diff sound missing", 2, "", "cannot read missing: No such file or directory"},
        {"--diff sound", 2, "", "Usage: quorvella-edit --diff"},
        {"--diff sound - <.", 2, "", "cannot read -: Is a directory"},
        {"--diff - - <sound", 2, "", "standard input (-) named twice"},
        {"--from-text bad made", 1, "", "bad:1:1: error: '?' stands for no cell"},
        {"--from-text blank /dev/full", 2, "", "cannot write /dev/full: No space left on device"},
        // A write in place that failed once begun says how it left the file.
        {"--check sound; cat sound sound >linked; ln linked other; ASAN_OPTIONS=detect_leaks=0 strace -o "
         "/dev/null -e inject=ftruncate:error=EIO " QUORVELLA_EDIT
         " --from-text blank linked 2>errors; s=$?; rm linked other; exit $s",
         2, "", "linked is left too long: write it again"},
        // A picture back to the level, byte for byte, on standard output and
        // in a file named "-".
        {"--print sound | " QUORVELLA_EDIT " --from-text - -", 0, sound, ""},
        {"--print sound | " QUORVELLA_EDIT " --from-text - ./- && cat ./-", 0, sound, ""},
        {"--from-text blank fifo", 2, "",
         "cannot write fifo: No such device or address (a FIFO no program reads"},
        // --fix leaves a level with any other finding, or one its user may
        // not write, byte for byte as it was.
        {"--check sound; cp damaged d; cp spaced r; chmod 666 d; chmod 444 r; chmod 777 .; u=; [ $(id -u) = "
         "0 ] && u='setpriv --reuid=65534 --regid=65534 --clear-groups'; $u " QUORVELLA_EDIT
         " --check --fix d r 2>errors; s=$?; cmp d damaged && cmp r spaced && exit $s",
         1,
         "d:29:55: error: no number begins with 'x': reading stops, and the cells from row 29, column 28 on "
         "are left empty [not-a-number]\nr:1:1: warning: not in the editor's own form, so a save would "
         "rewrite it: a space where it writes '1' [own-form]\nr:1:1: error: cannot be rewritten: Permission "
         "denied; it is as it was [fix-failed]\n",
         "quorvella-edit: 2 errors and 1 warning in 2 files\n"},
        // What is judged for --fix is every finding found, whatever the
        // rules chosen leave out; a level fixed is neither written nor
        // counted, but is a file checked.
        {"--check sound; (cat busy; echo) >b; cp b b0; " QUORVELLA_EDIT
         " --check --fix --select=own-form b 2>errors; s=$?; cmp b b0 && rm b b0 && exit $s",
         0,
         "b:30:2: warning: not in the editor's own form, so a save would rewrite it: a line end where it "
         "writes the end of the file [own-form]\n",
         "quorvella-edit: 1 warning in 1 file\n"},
        {"--check sound; (cat sound; echo) >n; " QUORVELLA_EDIT
         " --check --fix --ignore=unknown-code n short missing 2>errors; s=$?; cmp n sound && rm n && exit "
         "$s",
         1, "short:" + ends + "missing:" + unread,
         "Fixed: n\nquorvella-edit: 1 error and 1 warning in 2 of 3 files\n"},
        // It rewrites a level whose findings are all own-form as a save does:
        // CR LF through a link that stays a link, a newline at the end in a
        // folder.
        {"--check sound; mkdir f; (cat sound; echo) >f/n.lvl; " QUORVELLA_EDIT " --check --fix s sound f "
         "2>errors && test -L s && cmp spaced sound && cmp f/n.lvl sound",
         0, "", "Fixed: s\nFixed: f/n.lvl\n"},
        {"--check --fix - <sound", 2, "", "--fix cannot rewrite standard input (-)"},
        // Once the output cannot be written, no level is rewritten.
        {"--check sound; cp damaged x; (cat sound; echo) >y; cp y y0; " QUORVELLA_EDIT
         " --check --fix x y >/dev/full 2>errors; s=$?; cmp y y0 && rm x y y0 && exit $s",
         2, "", "quorvella-edit: cannot write the output: No space left on device\n"},
        // Each file's and folder's descriptor is closed before the next is
        // opened.
        {"--check sound; ulimit -n 32; " QUORVELLA_EDIT " --check $(yes sound | head -n 100)", 0, "", ""},
        {"--check sound; for n in $(seq 40); do mkdir -p many/$n; done; cp sound many/1/a.lvl; ulimit -n "
         "32; " QUORVELLA_EDIT " --check many; s=$?; rm -r many; exit $s",
         0, "", ""},
        // A FIFO is not waited for: one no program writes is a finding at
        // once, one whose writer waits is read.
        {"--check sound; timeout 3 " QUORVELLA_EDIT " --check fifo", 1, "fifo" + no_writer, ""},
        {"--check sound; cat short >fifo & sleep 0.3; timeout 3 " QUORVELLA_EDIT
         " --check fifo; s=$?; kill $! 2>/dev/null; exit $s",
         0, "fifo:" + warnings + "fifo:" + ends, ""},
        // A writer that holds the FIFO open and says nothing: the wait is said.
        {"--check sound; sleep 1 >fifo & sleep 0.3; timeout 3 " QUORVELLA_EDIT " --check fifo 2>errors", 1,
         "fifo" + no_writer, "quorvella-edit: waiting for fifo to be written (Ctrl-C ends the wait)\n"},
        // A folder it may not read, as another user: its levels are not
        // checked, and that is an error.
        {"--check sound; mkdir -p locked/in; mkfifo locked/f.lvl; cp short locked/a.lvl; chmod 0 locked/in; "
         "chmod 711 .; u=; [ $(id -u) = 0 ] && u='setpriv --reuid=65534 --regid=65534 --clear-groups'; "
         "timeout 3 $u " QUORVELLA_EDIT
         " --check locked locked/in; s=$?; chmod 700 locked/in; rm -r locked; exit $s",
         1,
         "locked/a.lvl:" + warnings + "locked/a.lvl:" + ends + "locked/f.lvl" + no_writer +
             "locked/in:1:1: error: cannot be read: Permission denied; its levels were not checked "
             "[unreadable-folder]\n",
         ""},
        // Any depth, with few descriptors; a folder the walk cannot come
        // back to (moved while it was checked) is said with the levels it
        // leaves out.
        {"--check sound; " + make_deep + "; ulimit -n 32; " QUORVELLA_EDIT " --check deep; " +
             moved_on_the_way_up + "; s=$?; rm -r deep; exit $s",
         1,
         deep_damaged + "deep/z.lvl:" + warnings + "deep/z.lvl:" + ends + deep_damaged +
             "deep:1:1: error: lost while it was walked (moved, or no longer searchable): its levels not yet "
             "reached were not checked [unreadable-folder]\n",
         ""},
        // A reader that goes away ends a command quietly, by SIGPIPE, as it
        // ends cat, also where SIGPIPE was ignored and a long write fails.
        {"--check sound; bash -c 'mkdir many; yes 1 5 6 7 8 9 12 | head -n 1000 | split -l 1 "
         "--additional-suffix=.lvl - many/; " QUORVELLA_EDIT " --check many 2>errors | head -c 1 >/dev/null; "
         "s=${PIPESTATUS[0]}; rm -r many; exit $s'",
         128 + SIGPIPE, "", ""},
        {"--check sound; bash -c 'trap \"\" PIPE; (sleep 0.3; exec " QUORVELLA_EDIT
         " --print --format=svg busy 2>errors) | true; exit ${PIPESTATUS[0]}'",
         128 + SIGPIPE, "", ""},
        {"--from-text - made <.", 2, "", "cannot read -: Is a directory"},
        {"--bogus", 2, "", "unknown option --bogus"},
        {"--version >/dev/full", 2, "", "cannot write the output: No space left on device"},
        {"--help >/dev/full", 2, "", "cannot write the output"},
        {"--check short >/dev/full", 2, "", "cannot write the output"},
        {"--print sound >/dev/full", 2, "", "cannot write the output"},
        // A picture back to the level, byte for byte: to standard output, to a file named -.
        {"--print sound | " QUORVELLA_EDIT " --from-text - -", 0, sound, ""},
        {"--print sound | " QUORVELLA_EDIT " --from-text - ./- && cat ./-", 0, sound, ""},
        {"--print --format=svg busy >/dev/full", 2, "", "cannot write the output: No space left on device"},
        {"--diff sound changed >/dev/full", 2, "", "cannot write the output"},
    };
    for (const auto &run : runs) {
        std::string output;
        std::string errors;
        EXPECT_EQ(run_without_terminal(run.arguments, &output, &errors), run.status) << run.arguments;
        EXPECT_EQ(output, run.output) << run.arguments;
        if (run.errors.empty()) {
            EXPECT_EQ(errors, "") << run.arguments;
        } else {
            EXPECT_NE(errors.find(run.errors), std::string::npos) << run.arguments << ": " << errors;
        }
    }
    EXPECT_EQ(files_in_folder(), 16u) << "nothing else written";
}

// A property as GitHub's runner takes it back: these five escapes, in its
// order, each before its character, and no other.
std::string as_runner_takes_back(std::string value)
{
    for (const char *escape : {"%0D\r", "%0A\n", "%3A:", "%2C,", "%25%"})
        for (std::size_t at = 0; (at = value.find(escape, at, 3)) != std::string::npos; at++)
            value.replace(at, 3, 1, escape[3]);
    return value;
}

// Every output that names a file names the real one: its reader takes the
// name's bytes back from it, or, where people read it, the name as the
// log writes it. GitHub is given a name only where its runner takes it
// back whole; the Action's summary names each level as the log does.
TEST_F(PackCommands, EveryOutputNamesTheRealFile)
{
    const std::string own_form =
        "not in the editor's own form, so a save would rewrite it: a line end where it "
        "writes the end of the file";
    const std::string python = " -- \"$NAME\" | python3 -c 'import json, os, sys, urllib.parse, "
                               "xml.etree.ElementTree as xml; sys.stdout.buffer.write(";
    const struct {
        std::string reading;
        bool as_printed; // the name as the log writes it, not its bytes
    } readers[] = {
        {"--check --format=json" + python + "os.fsencode(json.load(sys.stdin)[0][\"file\"]))'", false},
        {"--check --format=sarif" + python +
             "urllib.parse.unquote_to_bytes(json.load(sys.stdin)[\"runs\"][0]"
             "[\"results\"][0][\"locations\"][0][\"physicalLocation\"][\"artifactLocation\"][\"uri\"]))'",
         false},
        {"--print --format=svg" + python + "xml.parse(sys.stdin.buffer).findtext(\"{*}title\").encode())'",
         true},
    };
    ASSERT_EQ(mkdir("pack", 0700) | chdir("pack"), 0);
    std::string errors;
    for (const HostileName &row : HOSTILE_NAMES) {
        write_file(row.name, default_level_text() + "\n");
        setenv("NAME", row.name.c_str(), 1);
        std::string gcc;
        std::string github;
        run_without_terminal("--check -- \"$NAME\"", &gcc, &errors);
        EXPECT_EQ(gcc, row.printed + ":30:2: warning: " + own_form + " [own-form]\n");
        run_without_terminal("--check --format=github -- \"$NAME\"", &github, &errors);
        EXPECT_EQ(github,
                  row.github.empty()
                      ? "::warning title=own-form::" + row.printed + ":30:2: " + own_form + "\n"
                      : "::warning file=" + row.github + ",line=30,col=2,title=own-form::" + own_form + "\n");
        EXPECT_EQ(as_runner_takes_back(row.github), row.github.empty() ? "" : row.name);
        for (const auto &reader : readers) {
            std::string taken_back;
            EXPECT_EQ(run_without_terminal(reader.reading, &taken_back, &errors), 0) << errors;
            EXPECT_EQ(taken_back, reader.as_printed ? row.printed : row.name) << reader.reading;
        }
    }
    ASSERT_EQ(chdir(".."), 0);
    std::string output;
    run_without_terminal("--version >/dev/null; QUORVELLA_EDIT=" QUORVELLA_EDIT " QUORVELLA_FILES=pack "
                         "GITHUB_STEP_SUMMARY=summary bash " QUORVELLA_SOURCE "/scripts/action-check.sh",
                         &output, &errors);
    for (const HostileName &row : HOSTILE_NAMES)
        EXPECT_NE(read_file("summary").find("| `pack/" + row.printed + "` | 0 | 1 |\n"), std::string::npos)
            << read_file("summary");
    run_without_terminal("--check --fix pack", &output, &errors);
    for (const HostileName &row : HOSTILE_NAMES)
        EXPECT_NE(errors.find("Fixed: pack/" + row.printed + "\n"), std::string::npos) << errors;
}

// The manual's lists say what the program lists: a row a list, drawn from
// its section of the manual as groff renders it, a paragraph a line, and
// the program's own listing.
TEST_F(PackCommands, TheManualListsWhatTheProgramLists)
{
    const struct {
        const char *section;
        const char *from_manual;
        const char *from_program;
    } lists[] = {
        {.section = "SYNOPSIS",
         .from_manual = R"(awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^--./) print command = $i;
             else if ((n = split($i, o, /[][=|]/)) > 2 && o[2] ~ /^--./) for (v = 3; v == 3 || v < n; v++)
                 print command " " o[2] (o[v] == "" ? "" : " " o[v]) }')",
         .from_program = "--commands | sed -E 's/ --(ignore|select) .*/ --\\1 rule,.../' | uniq"},
        {.section = "OPTIONS",
         .from_manual = "grep -oE '^ {7}--[a-z-]+' | tr -d ' '",
         .from_program = "--commands | grep -v ' '"},
        {.section = "FINDINGS",
         .from_manual = "awk '/^       [a-z0-9-]+ \\((error|warning)\\)$/ { rule = $0; getline; "
                        "print rule \": \" $0 }' | tr -s ' ' | cut -c2-",
         .from_program =
             "--rules | awk '{ print $1 \" (\" $2 \"): \" }' >rules; " QUORVELLA_EDIT
             " --check --format=sarif - | python3 -c 'import json, sys; print(*(rule[\"help\"][\"text\"] "
             "for rule in json.load(sys.stdin)[\"runs\"][0][\"tool\"][\"driver\"][\"rules\"]), "
             "sep=\"\\n\")' | paste -d '' rules -"},
        // The number pad's digits act as the digit keys, which --help lists.
        {.section = "KEYS",
         .from_manual =
             "sed -nE '/^ {7}Other keys/q; s/^ {7}([^ ](.*[^ ])?)  +/\\1: /p' | grep -v '^number pad'",
         .from_program = R"(--help | sed -n '/^Keys/,/^Other keys/p' |
                 awk '/^   / { sub(/^ +/, ""); key = key " " $0; next } key { print key; key = "" }
                      /^  [^ ]/ { key = substr($0, 3); sub(/  +/, ": ", key) }')"},
    };
    for (const auto &list : lists) {
        std::string in_manual;
        std::string listed;
        std::string errors;
        run_without_terminal(
            "--version >/dev/null; groff -man -Tascii -P-cbou -rLL=5000n -rHY=0 " QUORVELLA_SOURCE
            "/doc/quorvella-edit.6 | sed -n '/^" +
                std::string(list.section) + "$/,/^[A-Z]/p' | " + list.from_manual,
            &in_manual, &errors);
        run_without_terminal(list.from_program, &listed, &errors);
        EXPECT_EQ(in_manual, listed) << list.section;
    }
}

// Standard input on a terminal ends at the first Ctrl-D, as with cat; the
// plain text is had on a terminal too.
TEST_F(PackCommands, OnATerminal)
{
    write_file("sound", default_level_text() + "\n");
    // "1 2 3" typed: a wall, a dot and a star, then empty cells. Findings in
    // gcc's colours, unless NO_COLOR is set or --color=never.
    const std::string plain = "sound:30:2: warning: not in the editor's own form";
    const struct {
        std::vector<std::string> args;
        Launch launch;
        bool typed;
        int status;
        std::string says;
    } runs[] = {
        {{"--print", "--format=text", "sound"}, Launch{}, false, 0, std::string(28, '#') + "\r\n"},
        {{"--print", "--format=text", "-"}, Launch{}, true, 0, "1 2 3\r\n#.*                         \r\n"},
        {{"--diff", "-", "sound"},
         Launch{},
         true,
         1,
         "row 1, column 2: 2 -> 1\r\nrow 1, column 3: 3 -> 1\r\n"},
        {{"--check", "--", "sound"},
         Launch{},
         false,
         0,
         "\033[1msound:30:2:\033[m \033[1;35mwarning:\033[m not in"},
        {{"--check", "--color=auto", "sound"}, with_environment({"NO_COLOR=1"}), false, 0, plain},
        {{"--check", "--color=never", "sound"}, Launch{}, false, 0, plain}};
    for (const auto &run : runs) {
        EditorTerminal term(run.args, 40, 80, run.launch);
        if (run.typed) {
            term.type("1 2 3\r");
            term.send("\x04");
        }
        EXPECT_EQ(term.wait_exit(), run.status) << run.says;
        EXPECT_NE(term.output().find(run.says), std::string::npos) << run.says << ": " << term.output();
    }
}

} // namespace
