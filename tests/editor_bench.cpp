// Measures the editor through the same terminal as the tests: processor
// time and bytes while idle, the time from a key to its effect on screen, a
// burst of keys after a long idle, a paste of many keys, a storm of
// resizes, and --check over a pack of levels. Each load is printed beside
// its floor, measured in the same run.
// resizes, --check over a pack of levels, and the start and the keys
// beside nano and vim.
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

const Look CURSOR{'X', colour::BLUE, colour::YELLOW, false};
const Look BLOCK{' ', colour::WHITE, colour::CYAN, false};

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Microseconds from sending the key until the cursor shows at (13, col).
double key_to_screen_us(EditorTerminal &term, char key, int col)
{
    Clock::time_point sent = Clock::now();
    Clock::time_point seen = sent;
    term.type(std::string(1, key));
    term.wait_for([&] {
        bool there = term.cell(13, col) == CURSOR;
        if (there && seen == sent)
            seen = Clock::now();
        return there;
    });
    return std::chrono::duration<double, std::micro>(seen - sent).count();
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
    auto best_ms = [](const std::string &command) {
        double best = 1e9;
        for (int run = 0; run < 3; run++) {
            Clock::time_point start = Clock::now();
            if (std::system(command.c_str()) < 0)
                return -1.0;
            best = std::min(best, ms_since(start));
        }
        return best;
    };
    double check = best_ms("\"" QUORVELLA_EDIT "\" --check pack/*.lvl >/dev/null");
    double cat = best_ms("cat pack/*.lvl >/dev/null");
    std::printf("--check over %d levels: %.0f ms (floor: cat over them, %.0f ms; %.2f times)\n", files, check,
                cat, check / cat);
}

// Processor time the process has had, in nanoseconds, finer than the
// clock ticks of /proc/PID/stat.
double cpu_ns(pid_t pid)
{
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    schedstat >> ns;
    return ns;
}

// The most memory the process has had resident, in kilobytes.
long peak_kb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

std::string screen_text(const EditorTerminal &term)
{
    std::string text;
    for (int line = 0; line < 40; line++)
        text += term.text(line);
    return text;
}

// A peer of the editor: how it is started on the level, what says its first
// frame is out, and two keys that change the screen and undo each other.
struct Peer {
    const char *name;
    const char *program; // nullptr: quorvella-edit
    std::vector<std::string> args;
    const char *first_frame_shows; // on the last line but one, or nullptr: the cursor at (13, 13)
    std::string start_keys, key, undo_key;
};

struct PeerFigures {
    std::vector<double> first_frame_ms, first_frame_cpu_ms, key_us, key_cpu_us;
    std::vector<long> peak_kb;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// One start of the peer and keys typed into it, each waited for on screen.
void measure_peer(const Peer &peer, int keys, PeerFigures *figures)
{
    Launch launch;
    if (peer.program != nullptr)
        launch.program = peer.program;
    // Each time is taken when the screen first shows the change, before
    // the terminal is read on to its quiet.
    Clock::time_point start = Clock::now();
    Clock::time_point seen = start;
    double cpu_at_first_frame = 0;
    EditorTerminal term(peer.args, 40, 80, launch);
    bool out = term.wait_for([&] {
        bool shown = peer.first_frame_shows == nullptr
                         ? term.cell(13, 13) == CURSOR
                         : screen_text(term).find(peer.first_frame_shows) != std::string::npos;
        if (shown && seen == start) {
            seen = Clock::now();
            cpu_at_first_frame = cpu_ns(term.pid());
        }
        return shown;
    });
    if (!out)
        return;
    figures->first_frame_ms.push_back(std::chrono::duration<double, std::milli>(seen - start).count());
    figures->first_frame_cpu_ms.push_back(cpu_at_first_frame / 1e6);
    figures->peak_kb.push_back(peak_kb(term.pid()));
    term.type(peer.start_keys);
    term.pump(300);
    double cpu_before = cpu_ns(term.pid());
    for (int i = 0; i < keys; i++) {
        std::string before = screen_text(term);
        Clock::time_point sent = Clock::now();
        Clock::time_point changed = sent;
        term.send(i % 2 == 0 ? peer.key : peer.undo_key);
        if (!term.wait_for([&] {
                bool shown = screen_text(term) != before;
                if (shown && changed == sent)
                    changed = Clock::now();
                return shown;
            }))
            return;
        figures->key_us.push_back(std::chrono::duration<double, std::micro>(changed - sent).count());
    }
    term.pump(100);
    figures->key_cpu_us.push_back((cpu_ns(term.pid()) - cpu_before) / 1e3 / keys);
}

// The editor beside nano and vim in one run, their starts and keys
// interleaved, each on the same level file in the same terminal.
void beside_peers()
{
    const Peer peers[] = {
        {"quorvella-edit", nullptr, {"bench-level"}, nullptr, "", "d", "a"},
        {"nano", "/usr/bin/nano", {"-I", "bench-level"}, "^X Exit", "", "x", "\x7f"},
        {"vim", "/usr/bin/vim", {"-u", "NONE", "-N", "bench-level"}, "1654B", "i", "x", "\x7f"},
    };
    PeerFigures figures[3];
    for (int round = 0; round < 10; round++)
        for (int at = 0; at < 3; at++)
            if (peers[at].program == nullptr || access(peers[at].program, X_OK) == 0)
                measure_peer(peers[at], 50, &figures[at]);
    for (int at = 0; at < 3; at++) {
        const PeerFigures &got = figures[at];
        if (got.first_frame_ms.empty()) {
            std::printf("%-14s not measured (not installed?)\n", peers[at].name);
            continue;
        }
        std::printf("%-14s first frame %.2f ms, %.2f ms of processor, %ld kB peak; a key %.0f us of "
                    "processor, on screen after %.0f us\n",
                    peers[at].name, median(got.first_frame_ms), median(got.first_frame_cpu_ms),
                    *std::max_element(got.peak_kb.begin(), got.peak_kb.end()), median(got.key_cpu_us),
                    median(got.key_us));
    }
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

    std::vector<double> latencies;
    latencies.reserve(200);
    std::size_t bytes_before = term.output().size();
    long writes_before = term.write_calls();
    for (int i = 0; i < 200; i++)
        latencies.push_back(key_to_screen_us(term, i % 2 == 0 ? 'd' : 'a', i % 2 == 0 ? 14 : 13));
    std::sort(latencies.begin(), latencies.end());
    std::printf(
        "key to screen: median %.0f us, 90th percentile %.0f us, over %zu keys; per key %.1f bytes in "
        "%.2f writes\n",
        latencies[latencies.size() / 2], latencies[latencies.size() * 9 / 10], latencies.size(),
        static_cast<double>(term.output().size() - bytes_before) / 200.0,
        static_cast<double>(term.write_calls() - writes_before) / 200.0);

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
