// Every puzzle solved by the driver from the entry of its frame, with its
// pieces fitted as the progression leaves them, by the lines the walkthrough
// takes (tests/minigame/walks/<frame>.txt, or .vhs for a walk on the shipped
// content); and each walk's own expectations fail without its first move.
#include <set>
#include <sstream>

#include "support/ShippedFrames.h"
#include "tests/minigame/PuzzleFixture.h"

namespace puzzletest {
namespace {

struct Walk {
    std::string frame;
    bool shipped = false;              // on the shipped content
    PuzzleTest::States fitted = {};    // the pieces fitted before the frame is entered
    std::string record = "";           // the frame's record as the progression leaves it
    std::string give = "";             // an item in the bag before the walk
    std::string before = "";           // driver lines run once the frame is shown
    bool tapsTwice = false;            // every move is given twice, so no one line is the move
    friend void PrintTo(const Walk& w, std::ostream* os) { *os << w.frame; }
};

std::string broughtSheets() {
    nlohmann::json e = {{"visibile", 1}, {"esiste", 1}};
    return nlohmann::json{{"actualSolution", {e, e, e, e}}, {"actualSolution2", {0, 0, 0, 0, 0}}, {"isSolved", 0}}.dump();
}
std::string mortarFilled() {
    nlohmann::json list = nlohmann::json::array();
    double x = 500;
    for (const char* el : {"peyote", "mandragola", "fungo"}) {
        list.push_back({{"x", x}, {"y", 560}, {"frame", 0}, {"elemento", el}});
        x += 40;
    }
    return nlohmann::json{{"actualSolution", list}, {"pestelloAttivo", 1}, {"isSolved", 0}}.dump();
}

std::vector<Walk> walks() {
    return {
        {.frame = "10400"},
        {.frame = "50100", .shipped = true, .give = "ruota_centrale"},
        {.frame = "50500", .shipped = true},
        {.frame = "70300", .shipped = true, .give = "mattonella_cucina"},
        {.frame = "80100", .shipped = true, .give = "ruota_serra"},
        {.frame = "70200", .fitted = {{70204, 1}}},
        {.frame = "90100", .shipped = true},
        {.frame = "100200", .fitted = {{100202, -1}, {100203, -1}}},
        {.frame = "100400", .fitted = {{100402, 1}}},
        {.frame = "110100", .fitted = {{110106, 1}}},
        {.frame = "110200", .fitted = {{110212, -1}}},
        {.frame = "120100", .fitted = {{120111, -1}, {120112, -1}}},
        {.frame = "140100"},
        {.frame = "170300", .fitted = {{170311, -1}}},
        {.frame = "180400", .fitted = {{180411, -1}, {180412, -1}}},
        {.frame = "180500", .fitted = {{180513, -1}}},
        {.frame = "190100", .fitted = {{190115, 1}}},
        {.frame = "210300", .fitted = {{210311, -1}, {210313, -1}}, .give = "tassello"},
        {.frame = "240200"},
        {.frame = "240400", .record = mortarFilled()},
        {.frame = "250100", .record = R"({"canStart":1})"},
        {.frame = "250200"},
        {.frame = "250400", .record = broughtSheets(), .tapsTwice = true},
        {.frame = "260100", .fitted = {{260114, 1}}, .before = "tap 50 410\nwait 600\n"},   // the weight brought
        {.frame = "260200", .fitted = {{260211, -1}}},
        {.frame = "260300", .fitted = {{260312, -1}}},
        {.frame = "270000"},
        {.frame = "270100", .fitted = {{270111, -1}}},
        {.frame = "270300", .fitted = {{270311, -1}}},
        {.frame = "280100", .before = "test give " + kBrooch + "\n"},
    };
}

class PuzzleWalk : public PuzzleTest, public ::testing::WithParamInterface<Walk> {
protected:
    void SetUp() override {
        PuzzleTest::SetUp();
        text = walk(GetParam().frame);
        ASSERT_FALSE(text.empty()) << "no walk for " << GetParam().frame;
    }
    // The game as the progression leaves it, and the driver's script: the
    // item given, the frame entered (unless the walk enters it itself), the
    // lines before, then `walkLines`.
    std::string start(const std::string& walkLines) {
        const Walk& w = GetParam();
        if (w.shipped) {
            startShipped();
        } else {
            Records records;
            if (!w.record.empty()) records.emplace_back(std::stoll(w.frame), w.record);
            startPuzzles(w.fitted, records);
        }
        scriptName = w.frame + ".txt";
        std::string script = w.give.empty() ? "" : "test give " + w.give + "\n";
        if (text.find("goto " + w.frame) == std::string::npos)
            script += "goto " + w.frame + "\nwait 1000\nexpect scene " + w.frame + "\n";
        return script + w.before + walkLines;
    }
    std::string text;
};

TEST_P(PuzzleWalk, TheDriverSolvesThePuzzleFromItsEntry) {
    // The run ends by closing the game: the walk's own expect lines check the solve.
    EXPECT_EQ(run(start(text)), 0) << messages.str();
}

TEST_P(PuzzleWalk, WithoutItsFirstMoveTheWalkFailsItsExpectations) {
    if (GetParam().tapsTwice) GTEST_SKIP() << "the walk gives every move twice";
    // The first line that moves a piece of the puzzle left out.
    std::string cut;
    bool dropped = false;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const bool move = line.rfind("tap-named", 0) == 0 || line.rfind("drag", 0) == 0;
        if (move && !dropped) {
            dropped = true;
            continue;
        }
        cut += line + "\n";
    }
    if (!dropped) GTEST_SKIP() << "the walk moves no piece by name or by a drag";
    EXPECT_EQ(run(start(cut)), 1) << messages.str();
}

INSTANTIATE_TEST_SUITE_P(Puzzles, PuzzleWalk, ::testing::ValuesIn(walks()),
                         [](const ::testing::TestParamInfo<Walk>& i) { return "frame" + i.param.frame; });

// Every puzzle of the game has its walk (a module folder
// minigame/<frame id>_<name> each).
TEST(PuzzleWalks, EveryPuzzleOfTheGameHasAWalk) {
    std::set<std::string> have;
    for (const auto& w : walks()) have.insert(w.frame);
    for (int64_t f : vhtest::puzzleFrames()) EXPECT_TRUE(have.count(std::to_string(f))) << f;
}

}  // namespace
}  // namespace puzzletest
