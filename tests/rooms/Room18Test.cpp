// The fireplace of room 18: the key glow of 180100 and the fire of 180300,
// heard and never seen.
#include "runtime/effects/GestioneCaminetto.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

// ---- 180100 ------------------------------------------------------------------------------

class KeyGlow : public RoomsTest {
protected:
    std::shared_ptr<engine::Image> glow() { return picture(room()->layer3, "incandescenza_chiave"); }
    double hudAlpha() const { return vh::gameUI().group->alpha; }
};

// 180112 at 2 on entry starts the 2500 ms fade by itself and ends at 1, like the reported one, but
// leaves the HUD alone.
TEST_F(KeyGlow, EnteredCoolingTheGlowFadesWithTheHudShown) {
    startRooms({{180111, 0}, {180112, 2}});
    go(180100);
    auto g = glow();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->blendMode, engine::BlendMode::Add);
    EXPECT_NEAR(hudAlpha(), 1, 1e-6) << "no hiding before the fade";
    step(2600);
    EXPECT_NEAR(g->alpha, 0, 1e-6);
    EXPECT_EQ(state(180112), 1);
    EXPECT_NEAR(hudAlpha(), 1, 1e-6);
}

TEST_F(KeyGlow, TheReportedCoolingHidesTheHudForTheFade) {
    startRooms({{180111, 0}, {180112, 0}});
    go(180100);
    auto g = glow();
    ASSERT_TRUE(g);
    EXPECT_DOUBLE_EQ(g->alpha, 1);
    report("180112=2");
    step(1000);
    EXPECT_LT(hudAlpha(), 0.05);
    // The expected value falls evenly over 2500 ms: after 1000 ms, 1 - 0.4 = 0.6 is left.
    EXPECT_NEAR(g->alpha, 1 - 1000.0 / 2500, 0.05);
    step(1600);
    EXPECT_EQ(state(180112), 1);
    // The HUD is checked only after the glow has gone, with time of its own to come back.
    step(600);
    EXPECT_NEAR(hudAlpha(), 1, 1e-6);
}

// The exit finishes the fade early: 180112 is 1 as soon as the next frame stands, and the HUD must
// be brought back too or it would stay hidden.
TEST_F(KeyGlow, LeftDuringTheFadeTheNextFrameHasItsHud) {
    startRooms({{180111, 0}, {180112, 0}});
    go(180100);
    report("180112=2");
    step(1000);
    ASSERT_LT(hudAlpha(), 0.05);
    go(180000);
    EXPECT_EQ(state(180112), 1);
    step(1000);
    EXPECT_NEAR(hudAlpha(), 1, 1e-6);
    // Back at the fire: no glow.
    go(180100);
    EXPECT_DOUBLE_EQ(glow()->alpha, 0);
}

// An exit towards the menu must still write 180112 but not show the HUD; the 2000 ms also pass the
// point where the fade would have ended.
TEST_F(KeyGlow, LeftForTheMenuDuringTheFadeTheHudStaysOutOfSight) {
    startRooms({{180111, 0}, {180112, 0}});
    go(180100);
    report("180112=2");
    step(1000);
    vh::gameUI().handleMenu();
    step(2000);
    ASSERT_EQ(sceneName(), "menu");
    EXPECT_EQ(state(180112), 1);
    EXPECT_LT(hudAlpha(), 0.05);
}

// The bag is opened first so that its closing can be seen. The second entry finds 180111 at 1 and
// therefore no burning fire.
TEST_F(KeyGlow, PuttingTheFireOutQuenchesItAndClosesTheBag) {
    startRooms({{180111, 0}, {180112, 1}});
    go(180100);
    auto& f = vh::gestioneCaminetto();
    EXPECT_TRUE(f.burning());
    vh::gameUI().openInventory(0);
    step(100);
    report("180111=1");
    EXPECT_TRUE(f.spento);
    step(1000);
    EXPECT_TRUE(vh::gameUI().inventory.closed);
    go(180000);
    go(180100);
    EXPECT_FALSE(vh::gestioneCaminetto().burning());
}

// ---- 180300 ------------------------------------------------------------------------------

class Fireplace : public RoomsTest {};

TEST_F(Fireplace, TheFireOf180300IsHeardWhileItBurnsAndNeverSeen) {
    startRooms({{180111, 0}});
    for (int fire : {0, 1}) {
        SCOPED_TRACE(fire);
        setState(180111, fire);
        // Entering 180300 from another frame makes it start from the new 180111.
        go(200100);
        go(180300);
        auto& f = vh::gestioneCaminetto();
        EXPECT_FALSE(f.useParticles);
        EXPECT_FALSE(f.internoSpento || f.effettoLuciFuoco || f.cornice);
        EXPECT_TRUE(!f.effettiCamino || f.effettiCamino->numChildren() == 0);
        auto& a = engine::audio();
        // A channel can be set and yet be paused or finished, so all three conditions are needed
        // to call the fire audible.
        const bool playing = f.audioChan && a.isChannelActive(*f.audioChan) && !a.isChannelPaused(*f.audioChan);
        EXPECT_EQ(playing, fire == 0);
        if (playing) {
            EXPECT_NEAR(a.getVolume(*f.audioChan), 0.07 * vh::settings.volumeSfx, 1e-6);
        }
        EXPECT_EQ(engine::particles().emitterCount(), 0u);
    }
}

}  // namespace
}  // namespace roomstest
