// The potion of 240100 on a fixture: the flask, the glass filling in three
// stages, the smoke and the drops once the potion is finished, the flames
// once the fire is lit, what a later visit shows, and the frame's own sheet
// TP.240100_effetti held for the visit only.
#include "runtime/core/Sheets.h"
#include "support/LifetimeCheck.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

using scenetest::objectSql;
using scenetest::Rule;

// Flask and glass carry the brew: flask 5 is one press short of finished and 6 is finished; glass
// 0 is not yet full, 1 full and 2 taken.
constexpr int64_t kFlask = 240111, kGlass = 240112, kFire = 240115;

class Potion : public RoomsTest {
protected:
    // Builds the frame with the given entry states and one press rule per step: flask 0 to 5 to 6,
    // glass 1 to 2, fire 0 to 3. A press has a rule only in those states, so a test that finishes
    // the potion has to start with the flask at 5.
    void startWith(int flask, int glass, int fire = 0) {
        startFixture({240100}, objectSql(kFlask, flask) + objectSql(kGlass, glass) + objectSql(kFire, fire) +
                                   Rule(kFlask, 0).area(100, 100, 100, 100).set("240111=5") +
                                   Rule(kFlask, 5).area(100, 100, 100, 100).set("240111=6") +
                                   Rule(kGlass, 1).area(400, 100, 100, 100).set("240112=2") +
                                   Rule(kFire, 0).area(700, 100, 100, 100).set("240115=3"));
    }
    // A picture of the effects group by its sheet frame name.
    std::shared_ptr<engine::DisplayObject> effect(const std::string& name) {
        // Looks the picture up afresh in the room shown now, so a test can ask again after leaving
        // and coming back without holding a picture of the earlier visit.
        for (const auto& c : room()->layer3->children())
            if (c->name == "effetti")
                for (const auto& p : std::static_pointer_cast<engine::Group>(c)->children())
                    if (p->name == name) return p;
        return nullptr;
    }
    // A missing picture gives -1, which equals neither 0 nor 1, so the equality checks tell a
    // picture that is absent from one that is merely dark.
    double alpha(const std::string& name) {
        auto p = effect(name);
        return p ? p->alpha : -1;
    }
    // Finishes the potion, stays, leaves; then the glass is full, "pozione"
    // earned, and the next visit shows the full glass with no smoke.
    void leaveWhileBrewing(engine::Ms stay) {
        startWith(5, 0);
        ASSERT_TRUE(go("240100"));
        const engine::Ms t = finish();
        stepTo(t + stay);
        // The glass's state turns to 1 at 4500 ms, the end of the third 1500 ms stage. A stay of
        // 2000 ms therefore still reads 0 here, and one of 4600 ms reads 1.
        EXPECT_EQ(state(kGlass), stay > 4500 ? 1 : 0);
        EXPECT_EQ(earned("pozione"), stay > 4500);
        leaveSoon();
        // After either stay the glass is full and the prize earned: a brew cut short is settled by
        // the exit itself, not by waiting out the remaining stages.
        EXPECT_EQ(state(kGlass), 1);
        EXPECT_TRUE(earned("pozione"));
        step(1000, 10);
        ASSERT_TRUE(go("240100"));
        EXPECT_DOUBLE_EQ(alpha("bicchiere_3"), 1);
        EXPECT_DOUBLE_EQ(alpha("OB_24_D1_ampolla_pozione"), 1);
        EXPECT_EQ(engine::particles().emitterCount(), 0u);
    }
    // Finishes the potion (the flask's rule from 5 to 6); the time it did.
    engine::Ms finish() {
        // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns
        // a value.
        EXPECT_TRUE(press(kFlask));
        EXPECT_EQ(state(kFlask), 6);
        return loop->now();
    }
};

TEST_F(Potion, StayingTheGlassFillsStageByStageThenCounts) {
    startWith(5, 0);
    ASSERT_TRUE(go("240100"));
    EXPECT_DOUBLE_EQ(alpha("OB_24_D1_ampolla_fase1"), 1);
    const engine::Ms t = finish();
    // Each stage lasts 1500 ms, and the checks come 10 ms after the ends at 1500, 3000 and 4500
    // ms, so the tween that has just ended stands at its final value.
    stepTo(t + 1510);
    EXPECT_DOUBLE_EQ(alpha("bicchiere_1"), 1);
    EXPECT_LT(alpha("bicchiere_2"), 0.01);   // the next stage has just begun
    stepTo(t + 3010);
    EXPECT_DOUBLE_EQ(alpha("OB_24_D1_ampolla_pozione"), 1);
    EXPECT_DOUBLE_EQ(alpha("bicchiere_2"), 1);
    // The finished flask already shows at 3000 ms, but state and prize wait for the last stage.
    EXPECT_EQ(state(kGlass), 0);
    EXPECT_FALSE(earned("pozione"));
    stepTo(t + 4510);
    EXPECT_DOUBLE_EQ(alpha("bicchiere_3"), 1);
    EXPECT_EQ(state(kGlass), 1);
    EXPECT_TRUE(earned("pozione"));
}

TEST_F(Potion, LeftAt2000MsTheGlassCountsAsFullAtTheExit) { leaveWhileBrewing(2000); }
TEST_F(Potion, LeftAt4600MsTheGlassWasFullAlready) { leaveWhileBrewing(4600); }

TEST_F(Potion, EntryStatesShowTheFlaskAndTheGlassAsPicturesOnly) {
    struct Case {
        int flask, glass;
        double first, potion, full;
    };
    // The columns are flask, glass, then the alpha expected of the first-phase flask, the finished
    // flask and the full glass. {6, 1, 0, 1, 1} is a finished potion with its glass full; {6, 2,
    // 0, 1, 0} is the same with the glass taken.
    for (const Case& c : {Case{0, 0, 0, 0, 0}, Case{5, 0, 1, 0, 0}, Case{6, 0, 0, 1, 0}, Case{6, 1, 0, 1, 1},
                          Case{6, 2, 0, 1, 0}}) {
        SCOPED_TRACE(std::to_string(c.flask) + "/" + std::to_string(c.glass));
        // The fixture is built for the first case only; later cases write their states to the
        // database while the room is left, so that the next entry reads them.
        if (!runtime) startWith(c.flask, c.glass);
        leave();
        vh::vhdb().setOggettoStato(kFlask, c.flask);
        vh::vhdb().setOggettoStato(kGlass, c.glass);
        ASSERT_TRUE(go("240100"));
        // Longer than the first 1500 ms stage, so a brew started by entering with flask 6 and
        // glass 0 would show in bicchiere_1.
        step(2000, 10);
        EXPECT_DOUBLE_EQ(alpha("OB_24_D1_ampolla_fase1"), c.first);
        EXPECT_DOUBLE_EQ(alpha("OB_24_D1_ampolla_pozione"), c.potion);
        EXPECT_DOUBLE_EQ(alpha("bicchiere_3"), c.full);
        EXPECT_DOUBLE_EQ(alpha("bicchiere_1"), 0);
        EXPECT_DOUBLE_EQ(alpha("bicchiere_2"), 0);
        EXPECT_EQ(engine::particles().emitterCount(), 0u);
        for (const char* f : {"fuoco_1", "fuoco_2", "fuoco_3"}) EXPECT_DOUBLE_EQ(alpha(f), 0);
    }
}

TEST_F(Potion, TakingTheGlassHidesIt) {
    startWith(6, 1);
    ASSERT_TRUE(go("240100"));
    EXPECT_DOUBLE_EQ(alpha("bicchiere_3"), 1);
    ASSERT_TRUE(press(kGlass));
    EXPECT_DOUBLE_EQ(alpha("bicchiere_3"), 0);
}

TEST_F(Potion, TheFlamesTakeTurnsEvery900MsUntilTheViewIsLeft) {
    startWith(0, 0);
    ASSERT_TRUE(go("240100"));
    ASSERT_TRUE(press(kFire));
    const engine::Ms lit = loop->now();
    std::vector<engine::Ms> up;   // when fuoco_1 reached full brightness
    double was = 0;
    while (loop->now() < lit + 4000) {
        step(10, 10);
        const double a = alpha("fuoco_1");
        // Counts the step on which full brightness is reached, not the steps it lasts. Peaks at
        // 450, 1350, 2250 and 3150 ms give the four needed within 4000 ms.
        if (a == 1 && was < 1) up.push_back(loop->now() - lit);
        was = a;
    }
    ASSERT_GE(up.size(), 4u);
    EXPECT_NEAR(up[0], 300 + 150, 10);
    for (size_t i = 1; i < up.size(); ++i) EXPECT_NEAR(up[i] - up[i - 1], 900, 10);
    // The three never stand all dark while the fire burns.
    double darkest = 3;
    // 3000 ms of samples cover more than three turns of 900 ms.
    for (int i = 0; i < 300; ++i) {
        step(10, 10);
        darkest = std::min(darkest, alpha("fuoco_1") + alpha("fuoco_2") + alpha("fuoco_3"));
    }
    EXPECT_GT(darkest, 0.5);
    // A later visit shows no flames.
    leave();
    // The fire's state is still 3 from the press, yet the flames stay dark: they belong to the
    // lighting, not to the state found at entry.
    ASSERT_TRUE(go("240100"));
    step(2000, 10);
    for (const char* f : {"fuoco_1", "fuoco_2", "fuoco_3"}) EXPECT_DOUBLE_EQ(alpha(f), 0);
}

TEST_F(Potion, TheDropsFallForAboutThreeSecondsWhileTheSmokeRises) {
    startWith(5, 0);
    ASSERT_TRUE(go("240100"));
    const engine::Ms t = finish();
    auto& p = engine::particles();
    for (const char* e : {"E1", "E2", "E3"}) EXPECT_TRUE(p.isRunning(e)) << e;
    // The drops' life shrinks in steps, 300 to 200 at 1000 ms, 100 at 1500 ms and 0 at 3000 ms. By
    // 3500 ms the last drops are gone while both smoke emitters still have particles.
    stepTo(t + 900);
    EXPECT_GT(p.count("E3"), 0u);
    ASSERT_TRUE(p.type("drop"));
    EXPECT_DOUBLE_EQ(p.type("drop")->lifeTime, 300);
    stepTo(t + 1010);
    EXPECT_DOUBLE_EQ(p.type("drop")->lifeTime, 200);
    stepTo(t + 1510);
    EXPECT_DOUBLE_EQ(p.type("drop")->lifeTime, 100);
    stepTo(t + 3010);
    EXPECT_DOUBLE_EQ(p.type("drop")->lifeTime, 0);
    stepTo(t + 3500);
    EXPECT_EQ(p.count("E3"), 0u);
    EXPECT_GT(p.count("E1"), 0u);
    EXPECT_GT(p.count("E2"), 0u);
    // The smoke rises.
    for (const auto& s : p.particles("E1")) EXPECT_LT(s.vy, 0);
}

// A scene after the potion that has a particle type "drop" of its own.
class OwnDrops : public engine::Scene {
public:
    void create(const engine::SceneEvent&) override {
        engine::ParticleType t;
        t.lifeTime = 5000;
        // Same name as the potion's type, so a timer outliving the visit would overwrite this 5000
        // with its own shorter life.
        engine::particles().defineType("drop", t);
    }
};

TEST_F(Potion, TheDropTimersEndWithTheVisitAndSpareTheNextScenesDrops) {
    startWith(5, 0);
    ASSERT_TRUE(go("240100"));
    finish();
    // Leaves before the first change at 1000 ms, so all three are still to come; the 3500 ms that
    // follow run past the last, due at 3000 ms.
    step(500, 10);
    engine::scenes().registerScene("ownDrops2127", [] { return std::make_unique<OwnDrops>(); });
    engine::scenes().gotoScene("ownDrops2127");
    step(3500, 10);
    ASSERT_EQ(sceneName(), "ownDrops2127");
    ASSERT_TRUE(engine::particles().type("drop"));
    EXPECT_DOUBLE_EQ(engine::particles().type("drop")->lifeTime, 5000);
}

TEST_F(Potion, ItsOwnSheetIsHeldForTheVisitOnly) {
    startWith(6, 1);
    leave();
    // Taken outside the room, as is the count after leaving, so the two can be compared.
    const size_t before = vh::liveAtlasCount();
    ASSERT_TRUE(go("240100"));
    EXPECT_EQ(vh::liveAtlasCount(), before + 2);   // the frame's sheet and the effects sheet
    // The effects pictures on their painted places.
    struct Place {
        const char* name;
        double x, y, w, h;
    };
    for (const Place& pl : {Place{"bicchiere_3", 797, 410, 78, 108}, Place{"fuoco_1", 640, 537, 86, 48},
                            Place{"fuoco_2", 640, 535, 86, 50}, Place{"fuoco_3", 636, 537, 90, 48},
                            Place{"OB_24_D1_ampolla_pozione", 569, 318, 304, 220}}) {
        SCOPED_TRACE(pl.name);
        auto pic = effect(pl.name);
        ASSERT_TRUE(pic);
        auto b = pic->contentBounds();
        EXPECT_DOUBLE_EQ(b.xMin, pl.x);
        EXPECT_DOUBLE_EQ(b.yMin, pl.y);
        EXPECT_DOUBLE_EQ(b.xMax - b.xMin, pl.w);
        EXPECT_DOUBLE_EQ(b.yMax - b.yMin, pl.h);
    }
    leave();
    EXPECT_EQ(vh::liveAtlasCount(), before);
}

TEST_F(Potion, LeavingAtAnyMomentOfTheBrewLeavesNothingBehind) {
    startWith(5, 0);
    vhtest::LifetimeCheck check(*loop);
    vh::sr().musicIsPlaying = true;
    for (engine::Ms stay : {0.0, 100.0, 500.0, 1000.0, 5000.0}) {
        SCOPED_TRACE(stay);
        // The round before left the flask at 6 and the fire at 3, where the presses below have no
        // rule, so each round sets the states back.
        vh::vhdb().setOggettoStato(kFlask, 5);
        vh::vhdb().setOggettoStato(kGlass, 0);
        vh::vhdb().setOggettoStato(kFire, 0);
        // Both counts are taken in the rest scene, so what differs comes from the visit.
        check.rest();
        const auto counts = vhtest::LifetimeCheck::count();
        ASSERT_TRUE(go("240100"));
        // Lit before the brew, so that flames, glass, drops and smoke are all under way when the
        // frame is left.
        ASSERT_TRUE(press(kFire));
        finish();
        step(stay, 10);
        check.rest();
        EXPECT_EQ(vhtest::LifetimeCheck::diff(counts, vhtest::LifetimeCheck::count()), "");
    }
}

}  // namespace
}  // namespace roomstest
