// Each puzzle of rooms 11, 12 and 14 solved by the driver from the entry of
// its frame with its pieces fitted (tests/minigame/walks/<frame>.txt,
// the lines the walkthrough takes), on the fixture.
#include <fstream>
#include <sstream>

#include "tests/minigame/PuzzleFixtureRooms11To14.h"

namespace puzzles1114 {
namespace {

std::string walk(int64_t frame) {
    std::ifstream in(std::string(VH_SOURCE_DIR) + "/tests/minigame/walks/" + std::to_string(frame) + ".txt");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Walk {
    int64_t frame;
    PuzzleTest::States fitted;   // the pieces fitted before the frame is entered
};

class WalksRooms11To14 : public PuzzleTest, public ::testing::WithParamInterface<Walk> {};

TEST_P(WalksRooms11To14, TheDriverSolvesThePuzzleFromItsEntry) {
    const Walk& w = GetParam();
    const std::string script = walk(w.frame);
    ASSERT_FALSE(script.empty());
    startPuzzles(w.fitted);
    scriptName = std::to_string(w.frame) + ".txt";
    const std::string entry = "goto " + std::to_string(w.frame) + "\nwait 1000\nexpect scene " + std::to_string(w.frame) + "\n";
    EXPECT_EQ(run(entry + script), 0) << messages.str();
}

INSTANTIATE_TEST_SUITE_P(Puzzles, WalksRooms11To14,
                         ::testing::Values(Walk{110100, {{110106, 1}}}, Walk{110200, {{110212, -1}}},
                                           Walk{120100, {{120111, -1}, {120112, -1}}}, Walk{140100, {}}),
                         [](const ::testing::TestParamInfo<Walk>& i) { return "frame" + std::to_string(i.param.frame); });

}  // namespace
}  // namespace puzzles1114
