// Each puzzle of rooms 17 to 19 solved by the driver from the entry of its
// frame, with its pieces fitted, by the lines the walkthrough takes
// (tests/minigame/walks/<frame>.txt).
#include <sstream>

#include "engine/files/Files.h"
#include "tests/minigame/PuzzleFixtureRooms17To19.h"

namespace {

using DriverPuzzleTest = p19test::PuzzleFixture<vhtest::DriverTest<scenetest::RoomTest>>;

struct Walk {
    int64_t frame;
    DriverPuzzleTest::States fitted;
};

class WalksRooms17To19 : public DriverPuzzleTest, public ::testing::WithParamInterface<Walk> {
protected:
    std::string script(const std::string& frame, const std::string& text) {
        return "goto " + frame + "\nwait 1000\nexpect scene " + frame + "\n" + text;
    }
};

TEST_P(WalksRooms17To19, TheDriverSolvesThePuzzleFromItsEntry) {
    const Walk& w = GetParam();
    const std::string frame = std::to_string(w.frame);
    auto text = engine::Files::readPath(std::string(VH_SOURCE_DIR) + "/tests/minigame/walks/" + frame + ".txt");
    ASSERT_TRUE(text);
    startPuzzles(w.fitted);
    startDriver();
    scriptName = frame + ".txt";
    // The run ends by closing the game: the script's own expect lines check the solve.
    EXPECT_EQ(run(script(frame, *text)), 0) << messages.str();
}

TEST_P(WalksRooms17To19, WithoutItsFirstMoveTheWalkFailsItsExpectations) {
    const Walk& w = GetParam();
    const std::string frame = std::to_string(w.frame);
    auto text = engine::Files::readPath(std::string(VH_SOURCE_DIR) + "/tests/minigame/walks/" + frame + ".txt");
    ASSERT_TRUE(text);
    // The first line that touches the puzzle left out.
    std::string cut;
    bool dropped = false;
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);) {
        const bool move = line.rfind("tap-named", 0) == 0 || line.rfind("drag", 0) == 0;
        if (move && !dropped) {
            dropped = true;
            continue;
        }
        cut += line + "\n";
    }
    ASSERT_TRUE(dropped);
    startPuzzles(w.fitted);
    startDriver();
    EXPECT_EQ(run(script(frame, cut)), 1) << messages.str();
}

INSTANTIATE_TEST_SUITE_P(Puzzles, WalksRooms17To19,
                         ::testing::Values(Walk{170300, {{170311, -1}}}, Walk{180400, {{180411, -1}, {180412, -1}}},
                                           Walk{180500, {{180513, -1}}}, Walk{190100, {{190115, 1}}}),
                         [](const ::testing::TestParamInfo<Walk>& i) { return "frame" + std::to_string(i.param.frame); });

}  // namespace
