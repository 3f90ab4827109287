// The scripted frames of room 14: the darkness pulse of the bathroom 140000,
// the toilet of 140200 and the bathtub of 140300, on the hand-driven clock
// with the seeded generator.
#include "engine/tween/Tween.h"
#include "runtime/effects/Tuono.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

// ---- 140000 ------------------------------------------------------------------------------

class Bathroom : public RoomsTest {};

// 480 steps are 8 s, two of the four-second pulses, so both extremes are met wherever the pulse
// stands at the start. low and high begin at the opposite ends so that the samples can move them.
TEST_F(Bathroom, TheBathroomDarknessPulsesEveryFourSecondsUntilLeft) {
    startRooms();
    go(140000);
    std::shared_ptr<engine::Image> dark;
    // The overlay is recognised by its width of 1280; if several pictures had it, the last child
    // would win.
    for (const auto& c : room()->layer3->children())
        if (auto img = std::dynamic_pointer_cast<engine::Image>(c); img && img->width() == 1280) dark = img;
    ASSERT_TRUE(dark);
    EXPECT_DOUBLE_EQ(dark->x, 0);
    EXPECT_DOUBLE_EQ(dark->anchorX, 0);
    // Track one period from a low point.
    double low = 1, high = 0;
    for (int i = 0; i < 480; ++i) {
        step(1000.0 / 60.0);
        low = std::min(low, dark->alpha);
        high = std::max(high, dark->alpha);
    }
    EXPECT_NEAR(low, 0.5, 0.02);
    EXPECT_NEAR(high, 1, 0.02);
    EXPECT_EQ(engine::tweens().count() > 0, true);
    go(200100);
    EXPECT_TRUE(dark->removed() || !dark->inStage());
}

// ---- 140200 ------------------------------------------------------------------------------

class Toilet : public RoomsTest {};

// Two legs follow the report of 140209=2: in 2000 ms the water falls from y 119 to 300, in the
// next 1000 ms to 400 while it fades out. The lid is separate and clears with 140203=1.
TEST_F(Toilet, TheFlushSendsTheWaterDownBehindTheMask) {
    startRooms({{140209, 1}, {140203, 0}});
    go(140200);
    auto water = pictures(room()->layer3, "OB_14_D2_acqua_scarico");
    auto mask = pictures(room()->layer3, "OB_14_D2_maschera_sciacquone");
    auto lid = pictures(room()->layer3, "OB_14_D2_sciacquone_chiuso");
    ASSERT_TRUE(water.size() == 1 && mask.size() == 1 && lid.size() == 1);
    EXPECT_DOUBLE_EQ(water[0]->x, 741);
    EXPECT_DOUBLE_EQ(water[0]->y, 119);
    EXPECT_DOUBLE_EQ(lid[0]->alpha, 1);
    EXPECT_FALSE(vh::tuono().lampo);
    report("140209=2");
    EXPECT_LT(room()->layer3->indexOf(water[0].get()), room()->layer3->indexOf(mask[0].get()));
    step(1000);
    EXPECT_NEAR(water[0]->y, 119 + (300 - 119) / 2.0, 5);
    // This is 1980 ms in, 20 ms before the leg ends: at 181 px in 2000 ms about 1.8 px are left,
    // within the tolerance of 2.
    step(1000 - 20);
    EXPECT_NEAR(water[0]->y, 300, 2);
    EXPECT_NEAR(water[0]->xScale, 0.5, 0.01);
    EXPECT_NEAR(water[0]->alpha, 0.8, 0.01);
    step(1000 + 60);
    EXPECT_NEAR(water[0]->y, 400, 1e-6);
    EXPECT_NEAR(water[0]->yScale, 0.3, 1e-6);
    EXPECT_NEAR(water[0]->alpha, 0, 1e-6);
    report("140203=1");
    EXPECT_DOUBLE_EQ(lid[0]->alpha, 0);
}

TEST_F(Toilet, TheToiletDrawsNothingOnceFlushedAndItsReportsChangeNothing) {
    startRooms({{140209, 2}, {140203, 1}});
    go(140200);
    EXPECT_TRUE(pictures(room()->layer3, "OB_14_D2_acqua_scarico").empty());
    report("140209=2;140203=1");
    step(3500);
    EXPECT_TRUE(pictures(room()->layer3, "OB_14_D2_sciacquone_chiuso").empty());
    // Entered with the cistern already open: the lid is drawn clear.
    go(140300);
    setState(140209, 0);
    // 140209 was put back to 0 in another frame, so this entry draws the lid again, but 140203 is
    // still 1 and the lid starts at alpha 0.
    go(140200);
    auto lid = pictures(room()->layer3, "OB_14_D2_sciacquone_chiuso");
    ASSERT_EQ(lid.size(), 1u);
    EXPECT_DOUBLE_EQ(lid[0]->alpha, 0);
}

// ---- 140300 ------------------------------------------------------------------------------

class Bathtub : public RoomsTest {
protected:
    // The pictures of the tub group, back to front (the glints' batches
    // between them are no pictures).
    static std::vector<std::shared_ptr<engine::Image>> waters(const std::shared_ptr<engine::Group>& g) {
        // Keeps the order of the children, so the first entry is the lower water and the last the
        // upper one.
        std::vector<std::shared_ptr<engine::Image>> out;
        for (const auto& c : g->children())
            if (auto img = std::dynamic_pointer_cast<engine::Image>(c)) out.push_back(img);
        return out;
    }
    // Looks the group up by its position 3; null once the drain has removed the entry, or when the
    // tub was entered empty.
    std::shared_ptr<engine::Group> tub() {
        auto it = room()->customObjOrder.find(3);
        return it == room()->customObjOrder.end() ? nullptr : std::dynamic_pointer_cast<engine::Group>(it->second);
    }
};

TEST_F(Bathtub, TheWaterSwaysWithRedGlintsAtThirdPlaceAmongTheSprites) {
    // Three object sprites are supplied so that third place can be told apart from simply being on
    // top.
    startRooms({{140322, 0}, {140312, 0}}, scenetest::objectSql(140301, 0) +
                                               scenetest::Rule(140301, 0).look("OB_14_D3_tappo", 100, 100, 50, 50) +
                                               scenetest::objectSql(140302, 0) +
                                               scenetest::Rule(140302, 0).look("OB_14_D3_lametta", 200, 100, 50, 50) +
                                               scenetest::objectSql(140303, 0) +
                                               scenetest::Rule(140303, 0).look("OB_14_D3_sangue", 300, 100, 50, 50));
    go(140300);
    auto g = tub();
    ASSERT_TRUE(g);
    // Positions count from 1, so 3 among the sprites is index 2.
    EXPECT_EQ(room()->graficaOggettiContent->indexOf(g.get()), 2);
    auto w = waters(g);
    ASSERT_EQ(w.size(), 2u);
    auto lower = w[0], upper = w[1];
    EXPECT_EQ(g->children().front(), lower);
    auto& parts = engine::particles();
    for (const char* e : {"E1", "E2", "E3"}) {
        const int at = g->indexOf(parts.emitterGroup(e).get());
        EXPECT_GT(at, g->indexOf(lower.get())) << e;
        EXPECT_LT(at, g->indexOf(upper.get())) << e;
    }
    EXPECT_DOUBLE_EQ(lower->alpha, 1);
    // From 0.6 on its way up to 0.3 since the create step.
    EXPECT_LT(upper->alpha, 0.6);
    EXPECT_GT(upper->alpha, 0.3);
    auto& p = engine::particles();
    for (const char* e : {"E1", "E2", "E3"}) {
        EXPECT_TRUE(p.isRunning(e)) << e;
        EXPECT_EQ(p.rate(e, "Sparkles"), 3) << e;
    }
    const auto* sparkles = p.type("Sparkles");
    ASSERT_TRUE(sparkles);
    EXPECT_FALSE(sparkles->followEmitterRotation);
    EXPECT_EQ(sparkles->blendMode, engine::BlendMode::Add);
    // Down to (600, 500) and alpha 0.8, back to (640, 485) and 0.3, every 3200 ms.
    step(3200 - 900);
    // The first leg only completes the change from 0.6 to 0.3; this second one brings the water to
    // its low point.
    step(3200);
    EXPECT_NEAR(upper->x, 600, 3);
    EXPECT_NEAR(upper->alpha, 0.8, 0.05);
    step(3200);
    EXPECT_NEAR(upper->x, 640, 3);
    EXPECT_NEAR(upper->alpha, 0.3, 0.05);
    EXPECT_GT(p.count(), 0u);
}

// The report stops the glints at once. The lower water is gone by 2900 ms and the upper by 3300
// ms, but 140322 becomes 2 only between 3300 and 3800 ms.
TEST_F(Bathtub, PullingThePlugDrainsTheTubIn3700Ms) {
    startRooms({{140322, 0}, {140312, 0}});
    go(140300);
    auto g = tub();
    ASSERT_TRUE(g);
    auto w = waters(g);
    ASSERT_EQ(w.size(), 2u);
    auto lower = w[0], upper = w[1];
    report("140312=1");
    EXPECT_EQ(engine::particles().count(), 0u);
    EXPECT_EQ(engine::particles().emitterCount(), 0u);
    step(2900);
    EXPECT_NEAR(lower->alpha, 0, 1e-6);
    EXPECT_GT(upper->alpha, 0);
    step(400);
    EXPECT_NEAR(upper->alpha, 0, 1e-6);
    EXPECT_NEAR(upper->xScale, 0.01, 1e-6);
    EXPECT_TRUE(room()->customObjOrder.empty());
    // The group is already gone from the order while the state still says 0, so the two must not
    // be taken for one event.
    EXPECT_EQ(state(140322), 0);
    step(500);
    EXPECT_EQ(state(140322), 2);
    go(140000);
    go(140300);
    EXPECT_FALSE(tub());
}

TEST_F(Bathtub, LeftWhileDrainingTheTubIsEmptyAtTheNextVisit) {
    startRooms({{140322, 0}, {140312, 0}});
    go(140300);
    report("140312=1");
    step(1000);
    go(140000);
    // The exit writes the 2 itself, only 1000 ms into the drain, and the next visit relies on it
    // to leave the tub undrawn.
    EXPECT_EQ(state(140322), 2);
    step(5000);
    go(140300);
    EXPECT_FALSE(tub());
    EXPECT_EQ(engine::particles().emitterCount(), 0u);
}

// 140322 at 1 still draws the tub, and no rule is reported here: leaving is what turns the 1 into
// 2.
TEST_F(Bathtub, AVisitThatBeginsMidDrainCompletesItAtTheExit) {
    startRooms({{140322, 1}});
    go(140300);
    EXPECT_TRUE(tub()) << "the full tub is shown";
    go(140000);
    EXPECT_EQ(state(140322), 2);
}

TEST_F(Bathtub, TheDrainActsOnlyOnWaterItDrewAndOnce) {
    startRooms({{140322, 2}});
    go(140300);
    EXPECT_FALSE(tub());
    report("140312=1");
    step(4000);
    EXPECT_EQ(state(140322), 2);
    go(140000);
    // A second pull while draining changes nothing more.
    setState(140322, 0);
    go(140300);
    report("140312=1");
    step(1000);
    report("140312=1");
    // 3800 ms after the first pull the drain is over; a restart by the second, at 1000 ms, would
    // end only at 4700 ms.
    step(2800);
    EXPECT_EQ(state(140322), 2);
}

TEST_F(Bathtub, APositionPastTheLastSpriteLandsOnTop) {
    // No object sprite at all: position 3 of none is the top.
    startRooms({{140322, 0}});
    go(140300);
    auto g = tub();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->parent(), room()->graficaOggettiContent.get());
    // The last child is the frontmost, so the position acts as an upper limit and not as a slot
    // that must exist.
    EXPECT_EQ(room()->graficaOggettiContent->indexOf(g.get()), room()->graficaOggettiContent->numChildren() - 1);
}


}  // namespace
}  // namespace roomstest
