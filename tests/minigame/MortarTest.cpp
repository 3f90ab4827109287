// Frame 240400, the mortar and pestle: the grind table on synthetic
// collisions, the force threshold measured on the real bodies, one real
// grind of all three ingredients, and leaving with bodies still falling.
#include <algorithm>
#include <cmath>

#include "tests/minigame/PuzzleFixture.h"
#include "rooms/PuzzleHost.h"
#include "engine/physics/Physics.h"
#include "minigame/240400_mortaio/Mortaio.h"

namespace puzzletest {
namespace {

using vh::minigame::Mortaio;
// The puzzle of the frame shown, made by its host.
vh::minigame::Mortaio& mortaio() { return vh::shownPuzzle<vh::minigame::Mortaio>(); }

std::string piecesRecord(const std::vector<std::pair<std::string, int>>& pieces, int pestle = 0, int solved = 0) {
    nlohmann::json list = nlohmann::json::array();
    double x = 470;
    for (const auto& [el, level] : pieces) {
        list.push_back({{"x", x}, {"y", 600}, {"frame", level}, {"elemento", el}});
        x += 12;
        if (x > 610) x = 470;
    }
    return nlohmann::json{{"actualSolution", list}, {"pestelloAttivo", pestle}, {"isSolved", solved}}.dump();
}

std::vector<std::pair<std::string, int>> finest(const std::vector<std::string>& ingredients, int each = 8) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& i : ingredients)
        for (int k = 0; k < each; ++k) out.emplace_back(i, 3);
    return out;
}

class Mortar : public PuzzleTest {
public:
    // The frame entered; with `still`, its world paused once every piece
    // has its body, so that only the synthetic hits grind.
    // (The pestle then goes in only after the pause.)
    void enter(const Records& records = {}, const States& states = {}, bool still = false) {
        startPuzzles(states, records);
        enterFrame("240400");
        ASSERT_EQ(sceneName(), "240400");
        if (still) {
            mortaio().world.lock()->pause();
            puzzletest::asTheFrame([&] { mortaio().inserisciPestello(); });
        }
        step(100);   // every piece has its body
    }
    void enterStill(const Records& records) { enter(records, {}, true); }
    // A synthetic hit of the pestle on piece i (or on another body), then
    // the frame in which the deferred grind runs.
    void hit(std::shared_ptr<engine::Body> other, double force, bool held = true) {
        engine::CollisionEvent e;
        if (held && !mortaio().holdTouch) mortaio().holdTouch = 0;   // the finger holds the pestle
        if (!held) mortaio().holdTouch.reset();
        e.self = mortaio().pestleBodyOfVisit;
        e.other = std::move(other);
        e.force = force;
        puzzletest::asTheFrame([&] { mortaio().onPostCollision(e); });
        step(1000.0 / 60.0);
    }
    void hitPiece(size_t i, double force = 20) { hit(mortaio().elementi.at(i).body, force); }
    // The levels of the pieces in list order, as "peyote_0 fungo_1".
    std::string pieces() {
        std::string s;
        for (const auto& p : mortaio().elementi) s += (s.empty() ? "" : " ") + p.elemento + "_" + std::to_string(p.frame);
        return s;
    }
    // A wall's body.
    std::shared_ptr<engine::Body> wall() {
        auto w = mortaio().world.lock();
        return w ? w->bodyOf(mortaio().wallRects.at(0).get()) : nullptr;
    }
    // Past the re-attachment and the crunch gate.
    void settle() { step(520); }
};

TEST_F(Mortar, TheGrindTableOnSyntheticCollisions) {
    enterStill({{240400, piecesRecord({{"peyote", 0}, {"fungo", 2}})}});
    ASSERT_EQ(pieces(), "peyote_0 fungo_2");
    ASSERT_TRUE(mortaio().grinding());
    struct Case {
        const char* what;
        std::function<void(Mortar&)> act;
        const char* after;
    } cases[] = {
        {"a force of exactly 5 grinds nothing", [](Mortar& t) { t.hitPiece(0, 5); }, "peyote_0 fungo_2"},
        {"a wall grinds nothing", [](Mortar& t) { t.hit(t.wall(), 50); }, "peyote_0 fungo_2"},
        {"the pestle left to itself grinds nothing, however hard",
         [](Mortar& t) { t.hit(mortaio().elementi.at(0).body, 500, false); }, "peyote_0 fungo_2"},
        {"a hit above 5 grinds the hit piece into two of the next level", [](Mortar& t) { t.hitPiece(0, 5.01); },
         "fungo_2 peyote_1 peyote_1"},
        {"a hit within 100 ms grinds nothing", [](Mortar& t) { t.hitPiece(0); }, "fungo_2 peyote_1 peyote_1"},
        {"after 100 ms the next hit grinds", [](Mortar& t) { t.step(110); t.hitPiece(0); },
         "peyote_1 peyote_1 fungo_3 fungo_3"},
        {"a hit on a finest piece grinds the earliest piece below 3", [](Mortar& t) { t.settle(); t.hitPiece(3); },
         "peyote_1 fungo_3 fungo_3 peyote_2 peyote_2"},
    };
    for (const auto& c : cases) {
        c.act(*this);
        EXPECT_EQ(pieces(), c.after) << c.what;
    }
    EXPECT_EQ(mortaio().isSolved, 0);
}

TEST_F(Mortar, HitsWithinTheClosedCrunchGateGrindWithoutSoundOrTest) {
    enterStill({{240400, piecesRecord({{"peyote", 0}, {"mandragola", 0}, {"fungo", 0}})}});
    settle();
    hitPiece(0);
    EXPECT_TRUE(soundPlaying("crunch_pestello_1") || channelOf("crunch_pestello_1")) << busySounds();
    EXPECT_FALSE(mortaio().gateOpen());
    step(110);
    ASSERT_FALSE(mortaio().gateOpen());
    hitPiece(0);
    EXPECT_EQ(pieces(), "fungo_0 peyote_1 peyote_1 mandragola_1 mandragola_1");
    EXPECT_EQ(channelOf("crunch_pestello_2"), 0) << "no sound while the gate is closed";
    settle();
    hitPiece(0);
    EXPECT_NE(channelOf("crunch_pestello_2"), 0) << busySounds();
}

TEST_F(Mortar, TheLastGrindNeverSolvesTheFirstGatedHitAfterItDoes) {
    auto almost = finest({"peyote", "mandragola"});
    for (int k = 0; k < 6; ++k) almost.emplace_back("fungo", 3);
    almost.emplace_back("fungo", 2);
    enterStill({{240400, piecesRecord(almost)}});
    settle();
    hitPiece(almost.size() - 1);   // the last grind
    EXPECT_EQ(mortaio().elementi.size(), 24u);
    EXPECT_EQ(mortaio().isSolved, 0);
    step(110);                     // the gate is still closed
    ASSERT_FALSE(mortaio().gateOpen());
    hitPiece(0);
    EXPECT_EQ(mortaio().isSolved, 0);
    settle();
    hitPiece(0);
    EXPECT_EQ(mortaio().isSolved, 1);
    EXPECT_TRUE(mortaio().elementi.empty());
    EXPECT_TRUE(achieved("mortaio"));
    EXPECT_TRUE(vh::gameUI().getItemForKey("composto").has_value());
    EXPECT_EQ(record(240400), nlohmann::json::parse(R"({"actualSolution":[],"pestelloAttivo":1,"isSolved":1})"));
    // The pestle still moves; nothing happens.
    EXPECT_TRUE(named("pestello"));
}

TEST_F(Mortar, FinelyGroundPiecesSolveOnlyWithAllThreeIngredientsIn) {
    const std::vector<std::vector<std::string>> boards = {{"peyote"}, {"peyote", "fungo"}, {"mandragola", "fungo"}};
    for (const auto& b : boards) {
        nlohmann::json list = nlohmann::json::parse(piecesRecord(finest(b)));
        EXPECT_FALSE(Mortaio::solves([&] {
            std::vector<Mortaio::Piece> pieces;
            for (const auto& p : list["actualSolution"]) pieces.push_back({nullptr, nullptr, p["elemento"], p["frame"]});
            return pieces;
        }())) << b.size();
    }
    enterStill({{240400, piecesRecord(finest({"peyote"}))}});
    settle();
    hitPiece(0);
    settle();
    hitPiece(0);
    EXPECT_EQ(mortaio().isSolved, 0) << "one ground ingredient makes no compound";
    EXPECT_FALSE(vh::gameUI().getItemForKey("composto").has_value());
    EXPECT_EQ(mortaio().elementi.size(), 8u);
}

TEST_F(Mortar, ThePiecesComeBackAtTheirSavedLevelsAndTheRimShowsOnlyWithSomethingIn) {
    enter();
    EXPECT_FALSE(mortaio().maschera->isVisible);
    EXPECT_EQ(mortaio().pestello, nullptr);
    useItem("peyote", kPeyote);
    EXPECT_TRUE(mortaio().maschera->isVisible);
    EXPECT_EQ(pieces(), "peyote_0");
    step(60);
    auto r = record(240400);
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["actualSolution"].size(), 1u);
    EXPECT_EQ(r["actualSolution"][0]["elemento"], "peyote");
    EXPECT_EQ(r["pestelloAttivo"], 0);
    useItem("pestello", kPestle);
    EXPECT_EQ(record(240400)["pestelloAttivo"], 1);
    enterFrame("10500");
    enterFrame("240400");
    EXPECT_EQ(pieces(), "peyote_0");
    EXPECT_TRUE(mortaio().pestello);
    EXPECT_TRUE(mortaio().maschera->isVisible);
    step(100);
    EXPECT_TRUE(mortaio().elementi[0].body);
}

TEST_F(Mortar, LeavingWithBodiesFallingRunsNothingOnTheReleasedWorld) {
    enter({}, {});
    vhtest::LifetimeCheck check(*loop);
    useItem("pestello", kPestle);
    useItem("peyote", kPeyote);
    useItem("fungo", kMushroom);
    // Leave at once: the body timers, the 50 ms saves are still pending.
    engine::scenes().gotoScene("10500");
    step(20);
    ASSERT_EQ(sceneName(), "10500");
    const auto saved = rawRecord(240400);
    EXPECT_EQ(nlohmann::json::parse(saved)["actualSolution"].size(), 2u);
    // Another writer of the record after the exit: nothing of the visit
    // overwrites it.
    vh::vhdb().setFrameParams(240400, nlohmann::json{{"mark", 1}});
    step(500);
    EXPECT_EQ(rawRecord(240400), R"({"mark":1})");
    EXPECT_EQ(check.visit("240400", 40), "") << busySounds();
}

// The threshold against the engine's units, on the real bodies.
TEST_F(Mortar, ARestingPestleStaysUnderTheThresholdAndADeliberateBlowIsAboveIt) {
    enter({{240400, piecesRecord({{"peyote", 0}}, 1)}});
    auto pestle = mortaio().pestleBodyOfVisit;
    ASSERT_TRUE(pestle);
    double maxForce = 0;
    pestle->setPostCollisionListener([&](const engine::CollisionEvent& e) {
        if (e.other && e.other->tag == Mortaio::kPiece) maxForce = std::max(maxForce, e.force);
    });
    step(2000);   // everything falls and comes to rest
    // The pestle left to itself, falling onto the piece, grinds nothing.
    EXPECT_EQ(pieces(), "peyote_0");
    const double falling = maxForce;
    maxForce = 0;
    step(1000);
    const double resting = maxForce;
    EXPECT_LT(resting, Mortaio::kGrindForce) << "falling " << falling;
    // The finger brings the pestle down hard on the piece.
    maxForce = 0;
    const double px = mortaio().pestello->x, py = mortaio().pestello->y;
    const double peyoteX = mortaio().elementi[0].image->x;
    touch("began", px, py);
    touch("moved", peyoteX, py - 250);
    step(400);
    touch("moved", peyoteX, py + 150);
    step(300);
    touch("ended", peyoteX, py + 150);
    EXPECT_GT(maxForce, Mortaio::kGrindForce) << "resting " << resting;
    RecordProperty("fallingForce", std::to_string(falling));
    RecordProperty("restingForce", std::to_string(resting));
    RecordProperty("blowForce", std::to_string(maxForce));
}

// The player's way: the pestle pounded by the finger until the compound is made.
TEST_F(Mortar, TheRealPhysicsGrindsAllThreeIngredients) {
    enter();
    useItem("pestello", kPestle);
    useItem("peyote", kPeyote);
    useItem("mandragola", kMandrake);
    useItem("fungo", kMushroom);
    step(1500);
    int strokes = 0;
    for (; strokes < 400 && mortaio().isSolved == 0; ++strokes) {
        const double x = 440 + 40 * (strokes % 6);
        const double px = mortaio().pestello->x, py = mortaio().pestello->y;
        touch("began", px, py);
        for (int i = 1; i <= 6; ++i) touch("moved", px + (x - px) * i / 6, py + (260 - py) * i / 6);
        for (int i = 1; i <= 4; ++i) touch("moved", x, 260 + 110 * i);
        step(150);
        touch("ended", x, 700);
        step(50);
    }
    EXPECT_EQ(mortaio().isSolved, 1) << pieces();
    EXPECT_TRUE(vh::gameUI().getItemForKey("composto").has_value());
    RecordProperty("strokes", std::to_string(strokes));
}

}  // namespace
}  // namespace puzzletest
