// The two stone plates of 220100 on a fixture: both down within a second of
// each other open the gate; a plate alone springs back a second after its
// own press, even when the player has left; a second press of a plate gives
// it one pending return; a new game needs both plates again. The lights over
// the gate pulse while the view is shown and stop with it.
#include "runtime/core/GameGeneration.h"
#include "runtime/core/SceneChange.h"
#include "support/LifetimeCheck.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

using scenetest::objectSql;
using scenetest::Rule;

constexpr int64_t kA = 220113, kB = 220112, kGate = 220011, kOpen = 220111;
// A lever of the fixture whose rule puts plate A down too, also while it is.
constexpr int64_t kLever = 220199;

class Plates : public RoomsTest {
protected:
    void SetUp() override {
        RoomsTest::SetUp();
        startFixture({220100},
                     objectSql(kA, 1) + objectSql(kB, 1) + objectSql(kGate, 0) + objectSql(kOpen, 0) +
                         Rule(kA, 1).area(400, 450, 100, 80).set("220113=-1") +
                         objectSql(kLever, 0) + Rule(kLever, 0).area(400, 600, 100, 60).set("220113=-1") +
                         Rule(kB, 1).area(800, 450, 100, 80).set("220112=-1"));
        vh::sr().musicIsPlaying = true;   // no room music comes and goes meanwhile
        ASSERT_TRUE(go("220100"));
    }

    // Both plates up, the gate shut, nothing pending.
    void reset() {
        step(2500, 10);
        for (auto [id, s] : {std::pair{kA, 1}, std::pair{kB, 1}, std::pair{kGate, 0}, std::pair{kOpen, 0}})
            vh::vhdb().setOggettoStato(id, s);
        {
            // As the frame's own redraws do, within its visit.
            engine::Lifetime::Scope visit(engine::scenes().currentScene()->lifetime);
            vh::VHScene::reloadObjects(*room());
        }
        sounds.clear();
    }

    bool changing() const { return vh::isChangingScene() || engine::scenes().isChanging(); }
    bool gateOpen() { return state(kGate) == 1 && state(kOpen) == 1; }
    // The state the frame shows for an object.
    std::optional<int> shown(int64_t id) {
        for (const auto& o : room()->oggetti)
            if (o.id_oggetto == id) return o.id_stato;
        return std::nullopt;
    }
};

TEST_F(Plates, BothDownWithinASecondOpenTheGate) {
    struct Case {
        engine::Ms second;   // ms between the two presses
        bool opens;
    };
    for (const Case& c : {Case{0, true}, Case{900, true}, Case{999, true}, Case{1000, false}, Case{1100, false}}) {
        SCOPED_TRACE(c.second);
        reset();
        ASSERT_TRUE(press(kA));
        EXPECT_EQ(state(kA), -1);
        if (c.second > 0) step(c.second);
        ASSERT_TRUE(press(kB));
        EXPECT_EQ(played("trg_scrape_pietre"), 2);
        EXPECT_EQ(gateOpen(), c.opens);
        EXPECT_EQ(played("trg_01_cancello"), c.opens ? 1 : 0);
        // A plate alone is back one second after its own press; opened, both
        // stay down.
        step(1000 - c.second + 10);
        EXPECT_EQ(state(kA), c.opens ? -1 : 1);
        EXPECT_EQ(shown(kA), state(kA));
        step(c.second);
        EXPECT_EQ(state(kB), c.opens ? -1 : 1);
        EXPECT_EQ(shown(kB), state(kB));
        EXPECT_EQ(played("trg_01_cancello"), c.opens ? 1 : 0);
    }
}

TEST_F(Plates, AnOpenedGateStaysAsTheDatabaseHasIt) {
    reset();
    ASSERT_TRUE(press(kA));
    ASSERT_TRUE(press(kB));
    ASSERT_TRUE(gateOpen());
    leave();
    ASSERT_TRUE(go("220100"));
    step(3000, 10);
    EXPECT_EQ(played("trg_01_cancello"), 1);
    EXPECT_EQ(shown(kA), -1);
    EXPECT_EQ(shown(kB), -1);
    // A later press of one plate alone opens nothing again.
    vh::vhdb().setOggettoStato(kGate, 0);
    vh::vhdb().setOggettoStato(kOpen, 0);
    ASSERT_TRUE(press(kLever));
    EXPECT_FALSE(gateOpen());
}

TEST_F(Plates, ASecondPressOfAPlateKeepsOnePendingReturn) {
    reset();
    ASSERT_TRUE(press(kA));
    step(600);
    ASSERT_TRUE(press(kLever));   // down again while down
    step(500);
    // The first press's return would have come at 1000 ms: it is gone.
    EXPECT_EQ(state(kA), -1);
    // So the plate still counts as down for the other one.
    ASSERT_TRUE(press(kB));
    EXPECT_TRUE(gateOpen());
}

TEST_F(Plates, TheSecondPressReturnsOneSecondAfterItself) {
    reset();
    ASSERT_TRUE(press(kA));
    step(600);
    ASSERT_TRUE(press(kLever));
    step(990);
    EXPECT_EQ(state(kA), -1);
    step(20);
    EXPECT_EQ(state(kA), 1);
}

TEST_F(Plates, APlateLeftDownSpringsBackAfterTheVisit) {
    reset();
    ASSERT_TRUE(press(kA));
    const engine::Ms pressed = loop->now();
    leaveSoon();
    ASSERT_NE(sceneName(), "220100");
    ASSERT_LT(loop->now(), pressed + 1000);
    stepTo(pressed + 1010);
    EXPECT_EQ(state(kA), 1);
    EXPECT_FALSE(gateOpen());
}

TEST_F(Plates, AReturnPendingWhenTheViewIsEnteredAgainShowsWhenItLands) {
    reset();
    ASSERT_TRUE(press(kA));
    const engine::Ms pressed = loop->now();
    leaveAtOnce(0);
    step(100, 10);
    engine::scenes().gotoScene("220100");
    step(0);
    ASSERT_LT(loop->now() - pressed, 1000);
    EXPECT_EQ(shown(kA), -1);
    stepTo(pressed + 1050);
    EXPECT_EQ(state(kA), 1);
    EXPECT_EQ(shown(kA), 1);
}

TEST_F(Plates, ANewGameNeedsBothPlatesAgain) {
    reset();
    ASSERT_TRUE(press(kA));
    // A new game begins in the same run while the first plate is down; the
    // new game's plates are up.
    vh::startNewGameGeneration();
    vh::vhdb().setOggettoStato(kA, 1);
    {
        engine::Lifetime::Scope visit(engine::scenes().currentScene()->lifetime);
        vh::VHScene::reloadObjects(*room());
    }
    step(200);
    ASSERT_TRUE(press(kB));
    EXPECT_FALSE(gateOpen());
    EXPECT_EQ(played("trg_01_cancello"), 0);
    // The old game's return writes nothing into the new one.
    vh::vhdb().setOggettoStato(kA, -1);
    step(900);
    EXPECT_EQ(state(kA), -1);
    // Both plates of the new game open it.
    reset();
    ASSERT_TRUE(press(kA));
    ASSERT_TRUE(press(kB));
    EXPECT_TRUE(gateOpen());
}

TEST_F(Plates, TheLightsPulseBetweenFullAndDimWhileShown) {
    auto* scene = room();
    std::shared_ptr<engine::Group> lights;
    for (const auto& c : scene->layer3->children())
        if (c->name == "lights") lights = std::dynamic_pointer_cast<engine::Group>(c);
    ASSERT_TRUE(lights);
    EXPECT_EQ(lights->numChildren(), 3);
    EXPECT_DOUBLE_EQ(lights->x, 640);
    EXPECT_DOUBLE_EQ(lights->y, 400);
    double lo = 1, hi = 0;
    for (int i = 0; i < 600; ++i) {
        step(10, 10);
        lo = std::min(lo, lights->alpha);
        hi = std::max(hi, lights->alpha);
    }
    EXPECT_NEAR(lo, 0.3, 0.02);
    EXPECT_NEAR(hi, 1, 0.02);
    // The light over the right plate on its painted place.
    auto b = lights->children()[0]->contentBounds();
    EXPECT_DOUBLE_EQ(b.xMin, 795);
    EXPECT_DOUBLE_EQ(b.yMin, 391);
    EXPECT_DOUBLE_EQ(b.xMax, 795 + 84);
    EXPECT_DOUBLE_EQ(b.yMax, 391 + 90);
}

TEST_F(Plates, LeavingMidPulseLeavesNothingBehind) {
    vhtest::LifetimeCheck check(*loop);
    for (engine::Ms stay : {0.0, 350.0, 700.0}) EXPECT_EQ(check.visit("220100", stay), "") << stay;
}

}  // namespace
}  // namespace roomstest
