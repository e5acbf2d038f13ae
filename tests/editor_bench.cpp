// Measures the editor through the same terminal as the tests: processor
// time and bytes while idle, a burst of keys after a long idle, a paste of
// many keys, a storm of resizes, --check over a pack of levels, each beside
// its floor measured in the same run; and its start and keys beside nano
// and vim.
// Usage: editor_bench [--peers]   (prints one line per measure; exits 1 if
// a key was lost or acted on twice; --peers: only beside nano and vim)
#include "terminal.hpp"
#include "test_files.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

const Look CURSOR{'X', BLUE, YELLOW, false};
const Look BLOCK{' ', WHITE, CYAN, false};

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Milliseconds from sending the keys until the screen shows what is
// waited for, timed when it first does, before the terminal is read on to
// its quiet.
template <typename Shown>
double ms_until(EditorTerminal &term, const std::string &keys, Shown shown)
{
    Clock::time_point sent = Clock::now();
    double took = -1;
    term.send(keys);
    term.wait_for([&] {
        if (took < 0 && shown())
            took = ms_since(sent);
        return took >= 0;
    });
    return took;
}

// The same number of bytes through the same kind of terminal to a program
// that only reads them: what no editor can beat.
double floor_ms(std::size_t bytes)
{
    Launch reader;
    reader.program = "/bin/sh";
    EditorTerminal term(
        {"-c", "stty raw -echo; echo ready; head -c " + std::to_string(bytes) + " >/dev/null; echo done"}, 40,
        80, reader);
    term.wait_for([&] { return term.text(0).substr(0, 5) == "ready"; });
    Clock::time_point start = Clock::now();
    term.send(std::string(bytes, 'a'));
    term.wait_for([&] { return term.text(1).find("done") != std::string::npos; }, 60000);
    return ms_since(start);
}

// Keys that end where they began, with a block under the cursor, then one
// move right.
bool paste(std::size_t keys)
{
    EditorTerminal term({"bench-level"});
    term.wait_for_cursor(13, 13);
    term.pump(300);
    std::size_t bytes_before = term.output().size();
    long writes_before = term.write_calls();
    std::string text;
    while (text.size() + 9 < keys)
        text += "wasd01234";
    text += std::string(keys - text.size() - 1, '4') + "d";
    Clock::time_point start = Clock::now();
    term.send(text);
    bool done =
        term.wait_for([&] { return term.cell(13, 14) == CURSOR && term.cell(13, 13) == BLOCK; }, 60000);
    double took = ms_since(start);
    std::printf("paste of %zu keys: %.0f ms, %zu bytes in %ld writes (floor: %.0f ms to read them)\n", keys,
                took, term.output().size() - bytes_before, term.write_calls() - writes_before,
                floor_ms(keys));
    return done;
}

void resize_storm()
{
    EditorTerminal term({"bench-level"});
    term.wait_for_cursor(13, 13);
    term.pump(300);
    std::size_t frame = term.output().size();
    double cpu_before = term.cpu_seconds();
    long writes_before = term.write_calls();
    std::size_t bytes = 0;
    for (int i = 0; i < 50; i++) {
        term.resize(40 + i % 2, 80 + i);
        bytes += term.pump(20);
    }
    bytes += term.pump(300);
    std::printf("50 resizes in 1 s: %zu bytes (%.1f first frames) in %ld writes, %.0f ms of processor\n",
                bytes, static_cast<double>(bytes) / static_cast<double>(frame),
                term.write_calls() - writes_before, 1000 * (term.cpu_seconds() - cpu_before));
}

// A pack of small levels, --check over it against cat over it.
void check_a_pack(int files)
{
    std::filesystem::create_directory("pack");
    for (int i = 0; i < files; i++) {
        std::ofstream level("pack/" + std::to_string(i) + ".lvl");
        for (int cell = 0; cell < 29 * 28; cell++)
            level << (cell * 7 + i) % 5 << (cell % 28 == 27 ? " \n" : " ");
        level << '1';
    }
    // Side by side: each run of --check right before one of cat, the best
    // of two runs each.
    const std::string commands[] = {"\"" QUORVELLA_EDIT "\" --check pack/*.lvl >/dev/null",
                                    "cat pack/*.lvl >/dev/null"};
    double best[2] = {1e9, 1e9};
    for (int run = 0; run < 2; run++)
        for (int at = 0; at < 2; at++) {
            Clock::time_point start = Clock::now();
            if (std::system(commands[at].c_str()) < 0)
                return;
            best[at] = std::min(best[at], ms_since(start));
        }
    std::printf("--check over %d levels, best of two: %.0f ms (floor: cat over them, %.0f ms; %.2f times)\n",
                files, best[0], best[1], best[0] / best[1]);
}

// A figure of /proc/PID/FILE: the number after the key, or the first.
double proc_figure(pid_t pid, const char *file, const std::string &key = "")
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    while (std::getline(status, line) && line.rfind(key, 0) != 0) {}
    return std::atof(line.c_str() + key.size());
}

std::string screen_text(const EditorTerminal &term)
{
    std::string text;
    for (int line = 0; line < 40; line++)
        text += term.text(line);
    return text;
}

// A peer of the editor: how it is started on the level, a text its first
// frame shows, and two keys that change the screen and undo each other.
struct Peer {
    const char *name;
    const char *program; // "": quorvella-edit
    std::vector<std::string> args;
    const char *first_frame_shows, *key, *undo_key;
};

// What is measured of each start of a peer: the first frame's time, its
// processor time (from schedstat, finer than clock ticks) and the peak of
// resident memory, then a key's processor time, the time until the screen
// shows it (each time taken when the screen first shows it) and the bytes
// and writes a key takes.
enum { FIRST_FRAME_MS, FIRST_FRAME_CPU_MS, PEAK_KB, KEY_CPU_US, KEY_US, KEY_BYTES, KEY_WRITES, FIGURES };

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void measure_peer(const Peer &peer, int keys, std::vector<double> *figures)
{
    Launch launch;
    launch.program = peer.program;
    Clock::time_point start = Clock::now();
    EditorTerminal term(peer.args, 40, 80, launch);
    double cpu_ns = 0;
    const double started_ms = ms_since(start);
    double first_frame_ms = ms_until(term, "", [&] {
        cpu_ns = proc_figure(term.pid(), "schedstat");
        return screen_text(term).find(peer.first_frame_shows) != std::string::npos;
    });
    if (first_frame_ms < 0)
        return;
    figures[FIRST_FRAME_MS].push_back(started_ms + first_frame_ms);
    figures[FIRST_FRAME_CPU_MS].push_back(cpu_ns / 1e6);
    figures[PEAK_KB].push_back(proc_figure(term.pid(), "status", "VmHWM:"));
    term.pump(300);
    cpu_ns = proc_figure(term.pid(), "schedstat");
    const auto bytes = static_cast<double>(term.output().size());
    const auto writes = static_cast<double>(term.write_calls());
    for (int i = 0; i < keys; i++) {
        std::string before = screen_text(term);
        figures[KEY_US].push_back(1000 * ms_until(term, i % 2 == 0 ? peer.key : peer.undo_key,
                                                  [&] { return screen_text(term) != before; }));
    }
    term.pump(100);
    figures[KEY_CPU_US].push_back((proc_figure(term.pid(), "schedstat") - cpu_ns) / 1e3 / keys);
    figures[KEY_BYTES].push_back((static_cast<double>(term.output().size()) - bytes) / keys);
    figures[KEY_WRITES].push_back((static_cast<double>(term.write_calls()) - writes) / keys);
}

// The editor beside nano and vim in one run, their starts and keys
// interleaved, each on the same level file in the same terminal.
void beside_peers()
{
    const Peer peers[] = {
        {"quorvella-edit", "", {"bench-level"}, "F/C/Q", "d", "a"},
        {"nano", "/usr/bin/nano", {"-I", "bench-level"}, "^X Exit", "x", "\x7f"},
        {"vim",
         "/usr/bin/vim",
         {"-u", "NONE", "-N", "-n", "+startinsert", "bench-level"},
         "INSERT",
         "x",
         "\x7f"},
    };
    std::vector<double> figures[3][FIGURES];
    for (int round = 0; round < 10; round++)
        for (int at = 0; at < 3; at++)
            if (*peers[at].program == 0 || access(peers[at].program, X_OK) == 0)
                measure_peer(peers[at], 50, figures[at]);
    for (int at = 0; at < 3; at++)
        if (figures[at][FIRST_FRAME_MS].empty())
            std::printf("%-14s not measured (not installed?)\n", peers[at].name);
        else
            std::printf(
                "%-14s first frame %.2f ms, %.2f ms of processor, %.0f kB peak; a key %.0f us of processor, "
                "on screen after %.0f us, %.1f bytes in %.2f writes\n",
                peers[at].name, median(figures[at][FIRST_FRAME_MS]), median(figures[at][FIRST_FRAME_CPU_MS]),
                median(figures[at][PEAK_KB]), median(figures[at][KEY_CPU_US]), median(figures[at][KEY_US]),
                median(figures[at][KEY_BYTES]), median(figures[at][KEY_WRITES]));
}

} // namespace

int main(int argc, char **argv)
{
    std::filesystem::path folder = make_temp_folder("quorvella-bench");
    if (folder.empty())
        return 1;
    std::filesystem::current_path(folder);
    {
        std::ofstream level("bench-level");
        level << default_level_text();
    }
    // --peers: the side-by-side figures alone.
    if (argc > 1 && std::string(argv[1]) == "--peers") {
        beside_peers();
        std::filesystem::current_path("/");
        std::filesystem::remove_all(folder);
        return 0;
    }
    EditorTerminal term({"bench-level"});
    term.wait_for_cursor(13, 13);
    term.pump(300);
    std::printf("first frame: %zu bytes in %ld writes\n", term.output().size(), term.write_calls());

    const int idle_ms = 5000;
    double cpu_before = term.cpu_seconds();
    std::size_t idle_bytes = term.pump(idle_ms);
    double idle_cpu = term.cpu_seconds() - cpu_before;
    std::printf("idle: %.2f%% of a processor, %zu bytes sent, over %d ms\n", 100 * idle_cpu * 1000 / idle_ms,
                idle_bytes, idle_ms);

    term.pump(3000);
    term.send(std::string(100, 'd'));
    bool all_acted = term.wait_for_cursor(13, (13 + 100) % 28);
    term.pump(300);
    all_acted = all_acted && term.cell(13, (13 + 100) % 28) == CURSOR;
    std::printf("burst of 100 moves after 3 s idle: %s\n",
                all_acted ? "each acted on once" : "LOST OR REPEATED");

    all_acted = paste(10000) && all_acted;
    all_acted = paste(100000) && all_acted;
    resize_storm();
    check_a_pack(10000);
    beside_peers();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    return all_acted ? 0 : 1;
}
