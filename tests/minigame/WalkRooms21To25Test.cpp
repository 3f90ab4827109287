// Each puzzle of rooms 21 to 25 solved by the driver from the entry of its
// frame, with its pieces fitted as the progression leaves them
// (tests/minigame/walks/<frame>.txt).
#include "PuzzleFixtureRooms21To25.h"

namespace p22test {
namespace {

// One puzzle's starting point. `frame` names the script and, turned into a number, the record's
// key. An empty `record` means that no progress is saved beforehand, an empty `item` that nothing
// is given to the player.
struct Walk {
    std::string frame;
    P22Test::States states;
    std::string record;
    std::string item;
};

class WalksRooms21To25 : public P22Test, public ::testing::WithParamInterface<Walk> {};

TEST_P(WalksRooms21To25, TheDriverSolvesThePuzzleFromItsEntry) {
    const Walk& w = GetParam();
    const std::string script = walk(w.frame);
    // A script that could not be read comes back empty, and running nothing would look like
    // success.
    ASSERT_FALSE(script.empty()) << w.frame;
    Records records;
    if (!w.record.empty()) records.emplace_back(std::stoll(w.frame), w.record);
    startPuzzles(w.states, records);
    scriptName = w.frame + ".txt";
    // Put in front of the script, so the item is in the player's hands before its first line runs.
    const std::string give = w.item.empty() ? "" : "test give " + w.item + "\n";
    EXPECT_EQ(run(give + script), 0) << messages.str();
}

std::string broughtSheets() {
    // A braced list of pairs that begin with a string becomes a JSON object, while `{e, e, e, e}`
    // stays an array of four such objects.
    nlohmann::json e = {{"visibile", 1}, {"esiste", 1}};
    return nlohmann::json{{"actualSolution", {e, e, e, e}}, {"actualSolution2", {0, 0, 0, 0, 0}}, {"isSolved", 0}}.dump();
}

std::string mortarFilled() {
    nlohmann::json list = nlohmann::json::array();
    double x = 500;
    // The three ingredients lie side by side at x 500, 540 and 580, all at y 560.
    for (const char* el : {"peyote", "mandragola", "fungo"}) {
        list.push_back({{"x", x}, {"y", 560}, {"frame", 0}, {"elemento", el}});
        x += 40;
    }
    return nlohmann::json{{"actualSolution", list}, {"pestelloAttivo", 1}, {"isSolved", 0}}.dump();
}

INSTANTIATE_TEST_SUITE_P(Puzzles, WalksRooms21To25,
                         ::testing::Values(Walk{"210300", {{210311, -1}, {210313, -1}}, "", "tassello"},
                                           Walk{"240200", {}, "", ""}, Walk{"240400", {}, mortarFilled(), ""},
                                           Walk{"250100", {}, R"({"canStart":1})", ""},
                                           Walk{"250200", {}, "", ""}, Walk{"250400", {}, broughtSheets(), ""}),
                         [](const ::testing::TestParamInfo<Walk>& i) { return "frame" + i.param.frame; });

}  // namespace
}  // namespace p22test
