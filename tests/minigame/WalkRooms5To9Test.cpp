// Each puzzle of rooms 5, 7, 8 and 9 solved by the driver from the entry of
// its frame, by named pieces, with the missing piece in the bag as the
// progression leaves it (tests/minigame/walks/<frame>.vhs).
#include <fstream>
#include <sstream>

#include "ShippedPuzzleFixture.h"

namespace shippedpuzzles {
namespace {

std::string walk(const std::string& frame) {
    std::ifstream in(std::string(VH_SOURCE_DIR) + "/tests/minigame/walks/" + frame + ".vhs");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Walk {
    std::string frame, item;
};

class WalksRooms5To9 : public PuzzleTest, public ::testing::WithParamInterface<Walk> {};

TEST_P(WalksRooms5To9, TheDriverSolvesThePuzzleFromItsEntry) {
    const Walk& w = GetParam();
    const std::string script = walk(w.frame);
    ASSERT_FALSE(script.empty());
    scriptName = w.frame + ".vhs";
    const std::string give = w.item.empty() ? "" : "test give " + w.item + "\n";
    EXPECT_EQ(run(give + script), 0) << messages.str();
}

INSTANTIATE_TEST_SUITE_P(Puzzles, WalksRooms5To9,
                         ::testing::Values(Walk{"50100", "ruota_centrale"}, Walk{"50500", ""},
                                           Walk{"70300", "mattonella_cucina"}, Walk{"80100", "ruota_serra"},
                                           Walk{"90100", ""}),
                         [](const ::testing::TestParamInfo<Walk>& i) { return "frame" + i.param.frame; });

}  // namespace
}  // namespace shippedpuzzles
