// Frame 240200, the hexagon door and its blackboard.
#include "tests/minigame/PuzzleFixture.h"
#include "rooms/PuzzleHost.h"
#include "minigame/240200_esagoni/Esagoni.h"
#include "minigame/board/PuzzleLoop.h"

namespace puzzletest {
namespace {

using vh::minigame::Esagoni;
// The puzzle of the frame shown, made by its host.
vh::minigame::Esagoni& esagoni() { return vh::shownPuzzle<vh::minigame::Esagoni>(); }

// Tile n on the canvas.
std::pair<double, double> tileAt(int n) {
    int r = 1, first = 1;
    while (n >= first + (r % 2 == 1 ? 5 : 6)) {
        first += r % 2 == 1 ? 5 : 6;
        ++r;
    }
    const int c = n - first + 1;
    const double startX = r % 2 == 1 ? -263 : -331;
    return {640 + startX + (c - 1) * 134, 400 - 208 + (r - 1) * 116};
}

class HexagonDoor : public PuzzleTest {
public:
    void enter(const Records& records = {}) {
        startPuzzles({}, records);
        enterFrame("240200");
        ASSERT_EQ(sceneName(), "240200");
    }
    // The blackboard raised out of the way (it hangs over the tiles).
    void raiseBoard() { moveBoard(-1000); }
    // The finger on the blackboard's visible part, moved by dy.
    void moveBoard(double dy) {
        const double y = std::max(boardY(), 30.0);
        drag(640, y, 640, y + dy, 10);
    }
    void tapTile(int n, engine::Ms wait = 650) {
        auto [x, y] = tileAt(n);
        tap(x, y);
        step(wait);
    }
    double boardY() { return named("lavagnaGrp")->y; }
};

TEST(HexagonDoorRules, TheSolutionTableAndTheTilesThatNeverCount) {
    nlohmann::json solved = nlohmann::json::array();
    for (int i = 0; i < Esagoni::kTiles; ++i) solved.push_back(0);
    EXPECT_TRUE(Esagoni::solves(solved));
    EXPECT_FALSE(Esagoni::solves(Esagoni::startConfiguration()));
    struct Case {
        int tile, value;
        bool solves;
    } cases[] = {{6, 1, false}, {19, 3, false}, {4, 2, true},  {4, 3, false}, {8, 4, true}, {20, 5, false},
                 {1, 1, false}, {1, 5, false},  {1, 3, true},  {2, 1, false}, {2, 3, false}, {2, 5, true}};
    for (const auto& c : cases) {
        auto b = solved;
        b[c.tile - 1] = c.value;
        EXPECT_EQ(Esagoni::solves(b), c.solves) << "tile " << c.tile << " = " << c.value;
    }
    for (int free : {3, 5, 11, 12, 17, 21, 22})
        for (int v = 0; v < 6; ++v) {
            auto b = solved;
            b[free - 1] = v;
            EXPECT_TRUE(Esagoni::solves(b)) << "tile " << free;
        }
    // The start configuration is wrong at exactly these tiles.
    std::vector<int> wrong;
    for (int t = 1; t <= Esagoni::kTiles; ++t) {
        auto b = solved;
        b[t - 1] = Esagoni::startConfiguration()[t - 1];
        if (!Esagoni::solves(b)) wrong.push_back(t);
    }
    EXPECT_EQ(wrong, (std::vector<int>{2, 4, 6, 8, 10, 14, 16, 19, 20}));
    EXPECT_EQ(Esagoni::normalised(360), 0);
    EXPECT_EQ(Esagoni::normalised(420), 60);
}

TEST_F(HexagonDoor, ATapTurnsATileIn600MsAndATapMeanwhileDoesNothing) {
    enter();
    raiseBoard();
    tapTile(1, 100);
    tapTile(2, 100);   // during the turn of tile 1
    step(600);
    EXPECT_EQ(esagoni().actualSolution[0], 3);
    EXPECT_EQ(esagoni().actualSolution[1], 3);
    auto r = record(240200);
    EXPECT_EQ(r["actualSolution"][0], 3);
    EXPECT_EQ(r["isSolved"], 0);
    // Six taps bring a tile back where it was, never to 6.
    for (int i = 0; i < 6; ++i) {
        tapTile(5);
        EXPECT_LT(esagoni().actualSolution[4].get<int>(), 6);
    }
    EXPECT_EQ(esagoni().actualSolution[4], 0);
    EXPECT_EQ(named("esagono5")->rotation, 0);
}

TEST_F(HexagonDoor, TheBlackboardIsHeldWithinItsLimitsAndTellsTheOtherViews) {
    enter();
    EXPECT_EQ(boardY(), 360);
    struct Case {
        double dy;        // the finger's move from the last release
        double y;         // where the board ends
        int objects;      // 240010 and 240312 after the release (-9: unchanged)
    } cases[] = {{200, 360, 0}, {-1000, -300, 1}, {300, 0, -9}, {50, 50, 0}, {-100, -50, 1}, {50, 0, -9}};
    int last = 0;
    for (const auto& c : cases) {
        moveBoard(c.dy);
        EXPECT_EQ(boardY(), c.y) << c.dy;
        EXPECT_EQ(record(240200)["altezzaLavagna"], c.y);
        const int expect = c.objects == -9 ? last : c.objects;
        EXPECT_EQ(state(240010), expect) << c.dy;
        EXPECT_EQ(state(240312), expect) << c.dy;
        last = expect;
    }
    // The height and the board share one record.
    raiseBoard();
    tapTile(1);
    auto r = record(240200);
    EXPECT_EQ(r["altezzaLavagna"], -300);
    EXPECT_EQ(r["actualSolution"][0], 3);
    enterFrame("10500");
    enterFrame("240200");
    EXPECT_EQ(boardY(), -300);
}

TEST_F(HexagonDoor, TheDoorOpensOnceAndStandsOpenOnLaterVisits) {
    enter();
    raiseBoard();
    const std::pair<int, int> taps[] = {{2, 1}, {4, 1}, {6, 5}, {8, 1}, {10, 4}, {14, 2}, {16, 1}, {19, 4}, {20, 1}};
    for (auto [tile, n] : taps)
        for (int i = 0; i < n; ++i) tapTile(tile);
    EXPECT_EQ(esagoni().isSolved, 1);
    EXPECT_TRUE(achieved("esagoni"));
    EXPECT_EQ(state(240006), 0);
    EXPECT_EQ(state(240211), 0);
    step(3800);
    EXPECT_EQ(named("metaDestra")->x, 600);
    EXPECT_EQ(named("metaSinistra")->x, -400);
    // Taking the flask hides its picture.
    tap(kFlask);
    EXPECT_EQ(state(240211), 1);
    EXPECT_FALSE(named("ampolla")->isVisible);
    enterFrame("10500");
    enterFrame("240200");
    EXPECT_EQ(named("metaDestra")->x, 1000);
    EXPECT_EQ(named("metaSinistra")->x, -1000);
    EXPECT_FALSE(esagoni().listening);
    // The blackboard still moves after the solve.
    moveBoard(200);
    EXPECT_EQ(boardY(), -100);
}

TEST_F(HexagonDoor, ANewGameInTheSameRunStartsFromTheStartConfiguration) {
    enter();
    raiseBoard();
    tapTile(1);
    enterFrame("10500");
    vh::startNewGameGeneration();
    vh::vhdb().setFrameParams(240200, nlohmann::json::object());
    enterFrame("240200");
    EXPECT_EQ(esagoni().actualSolution, Esagoni::startConfiguration());
    EXPECT_EQ(boardY(), 360);
}

// The looped sound of a moving part acts on its own channel only.
TEST_F(HexagonDoor, APuzzleLoopWithoutItsChannelActsOnNoOtherSound) {
    startPuzzles();
    auto& a = engine::audio();
    auto other = vh::gameUI().loopAudio("trg_ingranaggio_loop", 0.7);
    ASSERT_TRUE(other);
    a.resume(other->channel);
    {
        // No loop at all: nothing anywhere, never "every channel".
        vh::minigame::PuzzleLoop none;
        none.setVolume(0.1);
        none.pause();
        none.fadeAfter(10, 10);
        step(100);
        EXPECT_EQ(a.getVolume(other->channel), 0.7);
        EXPECT_TRUE(a.isChannelPlaying(other->channel));
    }
    {
        // A loop whose channel another sound took.
        vh::minigame::PuzzleLoop loop;
        loop.take("trg_lavagna_movimento", 0.1);
        ASSERT_NE(loop.channel(), 0);
        const int ch = loop.channel();
        loop.pauseAfter(100);
        a.stop(ch);
        auto taker = vh::gameUI().loopAudio("trg_esagoni_rotazione", 0.9);
        ASSERT_TRUE(taker);
        ASSERT_EQ(taker->channel, ch);
        a.resume(ch);
        step(200);   // the pending pause fires
        loop.setVolume(0.2);
        loop.resume();
        EXPECT_TRUE(a.isChannelPlaying(ch));
        EXPECT_EQ(a.getVolume(ch), 0.9);
        EXPECT_FALSE(loop.owned());
        loop.release();
        EXPECT_TRUE(a.isChannelPlaying(ch));
        a.stop(ch);
    }
    a.stop(other->channel);
}

}  // namespace
}  // namespace puzzletest
