// Every file of the fuzzing corpus, found inputs included, as a plain test.
#include "level/level_file.hpp"
#include "round_trip.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(FuzzCorpus, EveryFileSurvivesALoadASaveAndALoad)
{
    const std::string name = make_temp_folder("quorvella-corpus-test");
    ASSERT_NE(name, "");
    int files = 0;
    for (const fs::directory_entry &entry : fs::directory_iterator(QUORVELLA_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        EXPECT_EQ(check_round_trip(bytes.data(), bytes.size(), name), "") << entry.path();
        files++;
    }
    fs::remove_all(name);
    EXPECT_GE(files, 10);
}

// Every change of one byte of a level in the editor's own form (each byte
// replaced, taken out, or another put before it), read as the editor loads
// it and as a judge reads it to the end.
TEST(FuzzCorpus, EveryOneByteChangeOfALevelIsJudgedAsItIsLoaded)
{
    const std::string level = default_level_text();
    for (std::size_t at = 0; at <= level.size(); at++) {
        std::vector<std::string> changed;
        for (const char *bytes : {"0", "2", "9", " ", "\n", "-", "x"}) {
            changed.push_back(std::string(level).insert(at, bytes));
            if (at < level.size())
                changed.push_back(std::string(level).replace(at, 1, bytes));
        }
        changed.push_back(std::string(level).erase(at, 1));
        for (const std::string &text : changed) {
            LevelReading reading;
            input_from_text(&reading.input, text.data(), text.size());
            Grid loaded;
            ReadReport report;
            read_level(&reading, READ_GRID, loaded, nullptr, &report);
            ASSERT_EQ(check_to_end(reinterpret_cast<const std::uint8_t *>(text.data()), text.size(), loaded),
                      "")
                << "a change at " << at;
        }
    }
}

} // namespace
