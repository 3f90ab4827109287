// Each puzzle of rooms 26 to 28 solved by the driver from the entry of its
// frame with its pieces fitted, as the walkthrough takes the lines
// (tests/minigame/walks/<frame>.txt).
#include "tests/minigame/PuzzleFixtureRooms26To28.h"

namespace p2628 {
namespace {

struct Walk {
    std::string frame;
    Puzzles2628::States fitted;     // the pieces fitted before the frame is entered
    std::string before;      // driver lines run once the frame is shown
};

class Puzzles2628Walks : public Puzzles2628, public ::testing::WithParamInterface<Walk> {};

TEST_P(Puzzles2628Walks, TheDriverSolvesThePuzzleFromItsEntry) {
    const Walk& w = GetParam();
    const std::string script = walk(w.frame);
    ASSERT_FALSE(script.empty());
    startPuzzles(w.fitted);
    scriptName = w.frame + ".txt";
    const std::string start = "goto " + w.frame + "\nwait 1000\nexpect scene " + w.frame + "\n" + w.before;
    EXPECT_EQ(run(start + script), 0) << messages.str();
}

INSTANTIATE_TEST_SUITE_P(
    Puzzles, Puzzles2628Walks,
    ::testing::Values(Walk{"260100", {{260114, 1}}, "tap 50 410\nwait 600\n"},   // the weight brought
                      Walk{"260200", {{260211, -1}}, ""}, Walk{"260300", {{260312, -1}}, ""},
                      Walk{"270000", {}, ""}, Walk{"270100", {{270111, -1}}, ""}, Walk{"270300", {{270311, -1}}, ""},
                      Walk{"280100", {}, "test give " + kBrooch + "\n"}),
    [](const ::testing::TestParamInfo<Walk>& i) { return "frame" + i.param.frame; });

}  // namespace
}  // namespace p2628
