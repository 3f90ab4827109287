// Frame 250400, the window sheets: bringing, hanging and taking down the
// sheets, the pages given at strikes, retirement, completion, the touches
// that pass to the hotspots beneath.
#include "tests/minigame/PuzzleFixture.h"
#include "rooms/PuzzleHost.h"
#include "minigame/250400_fogli_finestra/FogliFinestra.h"

namespace puzzletest {
namespace {

using vh::minigame::FogliFinestra;
// The puzzle of the frame shown, made by its host.
vh::minigame::FogliFinestra& fogliFinestra() { return vh::shownPuzzle<vh::minigame::FogliFinestra>(); }

class WindowSheets : public PuzzleTest {
public:
    void enter(const Records& records = {}, const States& states = {}) {
        startPuzzles(states, records);
        enterFrame("250400");
        ASSERT_EQ(sceneName(), "250400");
        calm();
    }
    // Waits until no strike runs and touches are taken again.
    void calm() {
        for (int i = 0; i < 200 && !fogliFinestra().listening && fogliFinestra().isSolved == 0; ++i) step(50);
    }
    // One strike now, run to its end and the 310 ms after it.
    void strike() {
        calm();
        puzzletest::asTheFrame([&] { fogliFinestra().accendiLampo(); });
        step(fogliFinestra().lampoSpeed + 30 + 320);
    }
    void bring(int n) {
        calm();
        useItem("foglio" + std::to_string(n), kSheetSpots[n - 1]);
    }
    bool thumbShown(int n) { return fogliFinestra().miniature[n - 1]->alpha > 0; }
    void hang(int n) {
        calm();
        auto* t = named("miniatura" + std::to_string(n));
        ASSERT_TRUE(t);
        auto b = t->contentBounds();
        tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    void takeDown() {
        calm();
        tap(640, 650);   // the take-down area, away from every hotspot
    }
    std::vector<int> flags() { return fogliFinestra().indizi.get<std::vector<int>>(); }
    // How many times a clue page was added.
    int pageAdded(int page) {
        int n = 0;
        for (const auto& r : vh::vhdb().getBookPage()) n += r.id_pagina == page;
        return n;
    }
    // A tap on a thumbnail now, strike or not.
    void hangNow(int n) {
        auto* t = named("miniatura" + std::to_string(n));
        ASSERT_TRUE(t);
        auto b = t->contentBounds();
        tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    int channelsWith(const std::string& name) {
        int n = 0;
        auto& a = engine::audio();
        for (int ch = vh::GameUI::kSoundtrackChannels + 1; ch <= engine::Audio::kChannels; ++ch) {
            auto s = a.soundOn(ch);
            n += a.isChannelActive(ch) && s && s->path().find("/" + name + ".") != std::string::npos;
        }
        return n;
    }
    // All four sheets brought, waiting as thumbnails.
    static std::string broughtRecord(const std::vector<int>& given = {0, 0, 0, 0, 0}) {
        nlohmann::json e = {{"visibile", 1}, {"esiste", 1}};
        return nlohmann::json{{"actualSolution", {e, e, e, e}}, {"actualSolution2", given}, {"isSolved", 0}}.dump();
    }
};

TEST_F(WindowSheets, AFirstVisitShowsNothingAndItsStrikesGiveNothing) {
    enter();
    for (int n = 1; n <= 4; ++n) {
        EXPECT_FALSE(thumbShown(n));
        EXPECT_EQ(fogliFinestra().foglio[n - 1]->alpha, 0);
    }
    strike();
    step(8000);
    EXPECT_EQ(flags(), (std::vector<int>{0, 0, 0, 0, 0}));
    auto r = record(250400);
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["actualSolution2"], nlohmann::json::parse("[0,0,0,0,0]"));
}

TEST_F(WindowSheets, ASheetBroughtUnderTheTakeDownAreaReachesItsHotspotAndWaitsAsAThumbnail) {
    enter();
    bring(3);
    EXPECT_EQ(state(250421), 1);
    EXPECT_TRUE(thumbShown(3));
    EXPECT_EQ(record(250400)["actualSolution"][2], nlohmann::json::parse(R"({"visibile":1,"esiste":1})"));
}

TEST_F(WindowSheets, PagesComeOnlyAtStrikesOncePerPairAndNeverFromSheetsTwoAndThree) {
    enter({{250400, broughtRecord()}});
    hang(2);
    hang(3);
    EXPECT_EQ(fogliFinestra().numFogli, 2);
    hang(4);   // a third: nothing
    EXPECT_TRUE(thumbShown(4));
    EXPECT_EQ(fogliFinestra().numFogli, 2);
    strike();
    strike();
    EXPECT_EQ(flags(), (std::vector<int>{0, 0, 0, 0, 0}));
    takeDown();
    hang(1);
    hang(2);
    EXPECT_EQ(pageAdded(30), 0) << "not at the moment of hanging";
    strike();
    EXPECT_EQ(flags(), (std::vector<int>{1, 0, 0, 0, 0}));
    EXPECT_EQ(pageAdded(30), 1);
    strike();
    EXPECT_EQ(flags(), (std::vector<int>{1, 0, 0, 0, 0}));
    EXPECT_EQ(pageAdded(30), 1);
}

TEST_F(WindowSheets, ATakeDownSoundsForEverySheetInThePuzzleAndRetiresTheReadOnes) {
    enter({{250400, broughtRecord({1, 0, 0, 1, 0})}});
    hang(1);
    step(3000);   // the hanging's own sound plays out
    takeDown();
    EXPECT_EQ(channelsWith("trg_03_foglio"), 4) << busySounds();
    // Sheet 2 has given both its pages: retired, though sheet 4 still has one to give with sheet 3.
    EXPECT_FALSE(thumbShown(2));
    EXPECT_EQ(record(250400)["actualSolution"][1]["esiste"], 0);
    EXPECT_TRUE(thumbShown(4));
    EXPECT_TRUE(thumbShown(1));
}

TEST_F(WindowSheets, TouchesDuringAStrikeAndFor310MsAfterDoNothing) {
    enter({{250400, broughtRecord()}});
    puzzletest::asTheFrame([&] { fogliFinestra().accendiLampo(); });
    hangNow(1);
    EXPECT_TRUE(thumbShown(1));
    step(fogliFinestra().lampoSpeed + 30 + 200);
    hangNow(1);
    EXPECT_TRUE(thumbShown(1));
    step(200);
    hangNow(1);
    EXPECT_FALSE(thumbShown(1));
}

TEST_F(WindowSheets, TheFourthSheetSetsTheLineStateAtEveryChangeUntilComplete) {
    enter({{250400, broughtRecord({1, 1, 1, 1, 0})}});
    set(250413, 3);
    useItem("foglio1", kSheetSpots[0]);   // a rule change of the frame
    EXPECT_EQ(state(250413), -1);
    set(250413, 3);
    useItem("foglio2", kSheetSpots[1]);
    EXPECT_EQ(state(250413), -1);
    // The last page: complete.
    for (const char* i : {"foglio1", "foglio2", "foglio3", "foglio4"}) vh::gameUI().addInventoryItem(i, false);
    hang(3);
    hang(4);
    strike();
    EXPECT_EQ(fogliFinestra().isSolved, 1);
    EXPECT_EQ(pageAdded(19), 1);
    EXPECT_EQ(state(250413), 5);
    for (const char* i : {"foglio1", "foglio2", "foglio3", "foglio4"})
        EXPECT_FALSE(vh::gameUI().getItemForKey(i).has_value()) << i;
    EXPECT_FALSE(fogliFinestra().listening);
    // Complete stays complete: a later rule change leaves 250413 alone, and
    // strikes write nothing.
    useItem("foglio3", kSheetSpots[2]);
    EXPECT_EQ(state(250413), 5);
    const auto saved = rawRecord(250400);
    set(250413, 8);   // whatever the rows do later
    strike();
    strike();
    EXPECT_EQ(rawRecord(250400), saved);
    EXPECT_EQ(state(250413), 8);
    // Later visits: the sheets as the record left them, no touch taken.
    enterFrame("10500");
    enterFrame("250400");
    EXPECT_EQ(fogliFinestra().isSolved, 1);
    EXPECT_EQ(fogliFinestra().foglio[2]->alpha, 1);
    EXPECT_FALSE(fogliFinestra().listening);
    step(8000);
    EXPECT_EQ(state(250413), 8);
}

TEST_F(WindowSheets, LeavingWritesTheHangingCountForTheMainView) {
    enter({{250400, broughtRecord()}});
    hang(1);
    hang(4);
    enterFrame("10500");
    EXPECT_EQ(state(250019), 1);
    enterFrame("250400");
    EXPECT_EQ(fogliFinestra().numFogli, 2);
    takeDown();
    enterFrame("10500");
    EXPECT_EQ(state(250019), -1);
}

}  // namespace
}  // namespace puzzletest
