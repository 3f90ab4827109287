// Each puzzle of rooms 17 to 19 solved by the driver from the entry of its
// frame, with its pieces fitted, by the lines the walkthrough takes
// (tests/puzzles17_19/walks/<frame>.txt).
#include "engine/files/Files.h"
#include "tests/puzzles17_19/Fixture.h"

namespace {

using DriverPuzzleTest = p19test::PuzzleFixture<vhtest::DriverTest<scenetest::RoomTest>>;

struct Walk {
    int64_t frame;
    DriverPuzzleTest::States fitted;
};

class Walks : public DriverPuzzleTest, public ::testing::WithParamInterface<Walk> {};

TEST_P(Walks, TheDriverSolvesThePuzzleFromItsEntry) {
    const Walk& w = GetParam();
    const std::string frame = std::to_string(w.frame);
    auto text = engine::Files::readPath(std::string(VH_SOURCE_DIR) + "/tests/puzzles17_19/walks/" + frame + ".txt");
    ASSERT_TRUE(text);
    startPuzzles(w.fitted);
    startDriver();
    scriptName = frame + ".txt";
    EXPECT_EQ(run("goto " + frame + "\nwait 1000\nexpect scene " + frame + "\n" + *text), 0) << messages.str();
    EXPECT_EQ(record(w.frame)["isSolved"], 1);
}

INSTANTIATE_TEST_SUITE_P(Puzzles, Walks,
                         ::testing::Values(Walk{170300, {{170311, -1}}}, Walk{180400, {{180411, -1}, {180412, -1}}},
                                           Walk{180500, {{180513, -1}}}, Walk{190100, {{190115, 1}}}),
                         [](const ::testing::TestParamInfo<Walk>& i) { return "frame" + std::to_string(i.param.frame); });

}  // namespace
