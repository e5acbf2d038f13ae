// Every file of the fuzzing corpus, found inputs included, as a plain test.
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

} // namespace
