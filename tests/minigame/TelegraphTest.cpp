// Frame 250100, the Morse telegraph: presses, the twelve-symbol check, the
// key's touch focus and the spring.
#include "tests/minigame/PuzzleFixture.h"
#include "rooms/PuzzleHost.h"
#include "minigame/250100_telegrafo/Telegrafo.h"

namespace puzzletest {
namespace {

using vh::minigame::Telegrafo;
// The puzzle of the frame shown, made by its host.
vh::minigame::Telegrafo& telegrafo() { return vh::shownPuzzle<vh::minigame::Telegrafo>(); }

constexpr double kX = 390, kY = 480;   // the key's centre
const char* kLive = R"({"canStart":1})";

class Telegraph : public PuzzleTest {
public:
    void enterLive() {
        startPuzzles({}, {{250100, kLive}});
        enterFrame("250100");
        ASSERT_EQ(sceneName(), "250100");
        ASSERT_TRUE(telegrafo().listening);
    }
    // A press of exactly `ms` on the key.
    void press(engine::Ms ms) {
        engine::input().injectTouch("began", kX, kY);
        step(ms);
        engine::input().injectTouch("ended", kX, kY);
        step(1000.0 / 60.0);
        step(60);
    }
    void enter(const std::vector<int>& symbols) {
        for (int s : symbols) press(s == 0 ? 100 : 400);
    }
    std::string code() { return telegrafo().codice ? telegrafo().codice->text() : "?"; }
};

const std::vector<int> kSimon{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0};

TEST_F(Telegraph, APressUnder250MsIsADotAndFrom250ADash) {
    enterLive();
    const std::pair<engine::Ms, const char*> cases[] = {{249, " ."}, {250, " _"}, {10, " ."}, {1000, " _"}};
    std::string expected;
    for (auto [ms, mark] : cases) {
        press(ms);
        expected += mark;
        EXPECT_EQ(code(), expected) << ms << " ms";
    }
    // The text grows by two characters a symbol and starts with a blank.
    EXPECT_EQ(code().size(), 8u);
    EXPECT_EQ(code()[0], ' ');
}

TEST_F(Telegraph, OnlyTheTwelfthSymbolChecksAndAWrongSequenceStartsAfresh) {
    enterLive();
    std::vector<int> wrong(11, 1);
    enter(wrong);
    EXPECT_EQ(telegrafo().actualSolution.size(), 11u);
    enter({1});
    EXPECT_EQ(telegrafo().actualSolution.size(), 0u);
    EXPECT_EQ(code(), "");
    EXPECT_EQ(telegrafo().isSolved, 0);
    // The right sequence right after: solved at once.
    enter(kSimon);
    EXPECT_EQ(telegrafo().isSolved, 1);
    EXPECT_TRUE(achieved("morse"));
    EXPECT_EQ(state(250114), 0);
    EXPECT_EQ(record(250100), nlohmann::json::parse(R"({"canStart":1,"isSolved":1})"));
    EXPECT_EQ(code(), "SIMON");
    step(1600);
    EXPECT_EQ(telegrafo().codice->alpha, 0);
    // The key no longer reacts.
    press(100);
    EXPECT_EQ(code(), "SIMON");
}

TEST_F(Telegraph, LeavingMidSequenceLosesTheSymbols) {
    enterLive();
    enter({0, 0, 0});
    enterFrame("10500");
    enterFrame("250100");
    EXPECT_EQ(telegrafo().actualSolution.size(), 0u);
    EXPECT_EQ(code(), "");
}

TEST_F(Telegraph, TheKeyHoldsTheTouchASlideOffEndsThePressAndAStrayReleaseEntersNothing) {
    enterLive();
    const int ch = channelOf("trg_telegrafo_loop");
    ASSERT_NE(ch, 0) << busySounds();
    // A press slides off the key: it ends there, as a release would.
    touch("began", kX, kY);
    EXPECT_EQ(telegrafo().premuto->alpha, 1);
    EXPECT_TRUE(engine::audio().isChannelPlaying(ch));
    step(300);
    touch("moved", kX + 250, kY);
    EXPECT_EQ(telegrafo().premuto->alpha, 0);
    EXPECT_TRUE(engine::audio().isChannelPaused(ch));
    EXPECT_EQ(code(), " _");
    touch("ended", kX + 250, kY);
    EXPECT_EQ(code(), " _");
    // A touch begun elsewhere and released on the key: nothing.
    touch("began", 1000, 700);
    touch("moved", kX, kY);
    touch("ended", kX, kY);
    EXPECT_EQ(code(), " _");
    // A cancelled press ends as a release does.
    touch("began", kX, kY);
    touch("cancelled", kX, kY);
    EXPECT_EQ(code(), " _ .");
    EXPECT_EQ(telegrafo().premuto->alpha, 0);
}

TEST_F(Telegraph, TheKeyIsLockedWithoutTheSpringWhateverAnEarlierGameLeft) {
    enterLive();
    EXPECT_EQ(telegrafo().canStart, 1);
    enterFrame("10500");
    // A new game: the record is empty again.
    vh::startNewGameGeneration();
    vh::vhdb().setFrameParams(250100, nlohmann::json::object());
    enterFrame("250100");
    EXPECT_EQ(telegrafo().canStart, 0);
    EXPECT_FALSE(telegrafo().listening);
    press(100);
    EXPECT_EQ(code(), "");
    // The spring fitted while the frame is shown: live at once, and saved.
    useItem("molla", kSpring);
    EXPECT_EQ(state(250113), -1);
    EXPECT_TRUE(telegrafo().listening);
    EXPECT_EQ(record(250100)["canStart"], 1);
    press(100);
    EXPECT_EQ(code(), " .");
}

}  // namespace
}  // namespace puzzletest
