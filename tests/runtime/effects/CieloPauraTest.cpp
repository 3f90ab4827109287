// The night sky's drift and moon, and the ghost apparitions with their flag
// objects in the game database, on the hand-driven clock.
#include "EffectsFixture.h"
#include "runtime/effects/Cielo.h"
#include "runtime/effects/Paura.h"

namespace effectstest {
namespace {

// ---- night sky ------------------------------------------------------------------

class CieloTest : public EffectsTest {
protected:
    // The empty object list still gives the start-up a database to copy for the player. The view
    // "10000" is registered and shown here, so view().layer exists before a test calls init.
    void SetUp() override {
        EffectsTest::SetUp();
        makeGameDb({});
        startGame({"10000"});
    }
    void TearDown() override {
        // The sky is reached through a global accessor and outlives the fixture's members, so it
        // is emptied while the runtime still stands; EffectsTest::TearDown then destroys that.
        vh::cielo().clear();
        EffectsTest::TearDown();
    }
    // Taken from the content bounds, so the result is in canvas coordinates, with the offsets of
    // the parent groups included.
    static double centreX(const engine::DisplayObject& o) {
        auto b = o.contentBounds();
        return (b.xMin + b.xMax) / 2;
    }
    static double centreY(const engine::DisplayObject& o) {
        auto b = o.contentBounds();
        return (b.yMin + b.yMax) / 2;
    }
};

TEST_F(CieloTest, CloudsDriftRightOneCloudWidthPerCycle) {
    auto& c = vh::cielo();
    const engine::Ms t0 = loop->now();
    c.init(view().layer);
    EXPECT_EQ(c.time, 180000);
    ASSERT_TRUE(c.cieloGrp && c.stelle && c.luna && c.nubiGrp);
    ASSERT_EQ(c.nubi.size(), 2u);
    // Bottom to top: stars, moon, clouds.
    EXPECT_EQ(c.cieloGrp->indexOf(c.stelle.get()), 0);
    EXPECT_EQ(c.cieloGrp->indexOf(c.luna.get()), 1);
    EXPECT_EQ(c.cieloGrp->indexOf(c.nubiGrp.get()), 2);
    EXPECT_EQ(centreX(*c.stelle), 640);
    // Without arguments the moon stands 300 right of and 200 above the centre of the 1280 x 800
    // canvas: 640 + 300 and 400 - 200.
    EXPECT_EQ(centreX(*c.luna), 940);
    EXPECT_EQ(centreY(*c.luna), 200);
    EXPECT_EQ(c.nubi[0]->x, 0);
    // The second picture waits one cloud width, 2048, to the left, and comes in as the group moves
    // right.
    EXPECT_EQ(c.nubi[1]->x, -2048);
    stepTo(t0 + 90000);
    // Half of the 180000 ms cycle moves the group half a width: 2048 / 2 = 1024.
    EXPECT_NEAR(c.nubiGrp->x, 1024, 1);
    stepTo(t0 + 180000 + 100);
    EXPECT_NEAR(c.nubiGrp->x, 2048 * 100 / 180000.0, 1);   // back at 0, a little on
    // The two pictures cover the canvas width at any moment.
    for (engine::Ms t : {30000.0, 120000.0, 179000.0}) {
        // These times lie in the second cycle, with the group near 341, 1365 and 2037, so the
        // cover is checked early, late and just before the jump back.
        stepTo(t0 + 180000 + t);
        double left = std::min(c.nubi[0]->contentBounds().xMin, c.nubi[1]->contentBounds().xMin);
        double right = std::max(c.nubi[0]->contentBounds().xMax, c.nubi[1]->contentBounds().xMax);
        EXPECT_LE(left, 0);
        EXPECT_GE(right, 1280);
    }
}

TEST_F(CieloTest, MoonPlacesAndTheMenuSky) {
    struct Case {
        std::optional<double> x, y, scale;
        double canvasX, canvasY, xScale;
    };
    // The offsets count from the canvas centre (640, 400), so -23 and -35 give 617 and 365. A
    // value left out keeps its default: 300, -200 or scale 1.
    const Case cases[] = {
        {-330, std::nullopt, std::nullopt, 310, 200, 1},
        {320, std::nullopt, std::nullopt, 960, 200, 1},
        {0, -300, std::nullopt, 640, 100, 1},
        {-23, -35, 0.5, 617, 365, 0.5},
    };
    for (const auto& k : cases) {
        vh::cielo().init(view().layer, std::nullopt, k.x, k.y, k.scale);
        EXPECT_EQ(centreX(*vh::cielo().luna), k.canvasX);
        EXPECT_EQ(centreY(*vh::cielo().luna), k.canvasY);
        EXPECT_EQ(vh::cielo().luna->xScale, k.xScale);
        vh::cielo().clear();
    }
    vh::cielo().init(view().layer, 60000);
    EXPECT_EQ(vh::cielo().time, 60000);
    vh::cielo().nubiAlpha(0.9);
    EXPECT_EQ(vh::cielo().nubiGrp->alpha, 0.9);
}

TEST_F(CieloTest, ClearLeavesNoPictureAndNoDrift) {
    auto& c = vh::cielo();
    c.init(view().layer);
    stepTo(loop->now() + 5000);
    // These shared pointers keep both groups alive, so they can still be examined after clear().
    auto sky = c.cieloGrp;
    auto clouds = c.nubiGrp;
    c.clear();
    EXPECT_EQ(sky->numChildren(), 1);       // only the (empty) cloud group
    EXPECT_EQ(clouds->numChildren(), 0);
    EXPECT_FALSE(c.stelle || c.luna);
    EXPECT_TRUE(c.nubi.empty());
    const double x = clouds->x;
    stepTo(loop->now() + 5000);
    EXPECT_EQ(clouds->x, x);
    // A count of 0 cancelled shows that clear() had already ended the drift itself, not merely
    // emptied the group it moves.
    EXPECT_EQ(engine::tweens().cancelTag("nubi"), 0);
}

// ---- ghost apparitions -------------------------------------------------------------

class PauraTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        fs::create_directories(res + "/TP");
        fs::copy_file(std::string(VH_SOURCE_DIR) + "/TP/ghost.json", res + "/TP/ghost.json");
        writePng(res + "/TP/ghost.png", 1024, 1024, {{0, 0, 1024, 1024, 240, 240, 240}});
        // An object belongs to the frame of its id rounded down to a hundred, so 110119 lies in
        // 110100. The four states are one unseen ghost (0) and three other values; 123400 gets no
        // object. This must precede startGame, which makes the player's copy of the database.
        makeGameDb({{110119, 0}, {150032, 1}, {190015, -1}, {220014, 2}});
        startGame({"110100", "150000", "190000", "220000", "123400"});
    }
    void TearDown() override {
        vh::paura().clean();
        EffectsTest::TearDown();
    }
    // The frame's steps: init in create, showGhost 200 ms after enter.
    void visit(const std::string& frame) {
        // go() has to finish first, because view() returns whichever scene is current.
        go(frame);
        vh::paura().init(view().layer, [this](std::optional<engine::Ms> d) {
            ++flashes;
            flashDuration = d;
        });
        engine::timers().performWithDelay(200, [] { vh::paura().showGhost(); });
    }
    int flashes = 0;
    // The odd starting value proves that the callback really ran and passed an empty duration.
    std::optional<engine::Ms> flashDuration = 123;
};

TEST_F(PauraTest, GhostShowsOnceAndWritesItsFlag) {
    visit("110100");
    auto& p = vh::paura();
    ASSERT_TRUE(p.ghost && p.flash);
    EXPECT_EQ(p.statoId, 110119);
    EXPECT_EQ(p.ghost->alpha, 0);
    EXPECT_EQ(p.flash->blendMode, engine::BlendMode::Add);
    EXPECT_EQ(view().layer->indexOf(p.ghost.get()), view().layer->indexOf(p.flash.get()) + 1);
    const engine::Ms t0 = loop->now();
    stepTo(t0 + 200);
    // Shown: sound, ghost at full alpha on its place, flash, darkness flash.
    EXPECT_EQ(channelsPlaying("trg_flash").size(), 1u);
    EXPECT_EQ(flashes, 1);
    EXPECT_EQ(flashDuration, std::nullopt);
    // The flag changes from 0 to -1 at the moment of showing, not when the fade ends, so leaving
    // early still counts as seen.
    EXPECT_EQ(vh::vhdb().getOggettoStato(110119), -1);
    auto b = p.ghost->contentBounds();
    EXPECT_NEAR(b.xMin, 376, 1e-6);
    EXPECT_NEAR(b.yMin, 96, 1e-6);
    EXPECT_NEAR(b.xMax, 376 + 534, 1e-6);
    EXPECT_NEAR(b.yMax, 96 + 704, 1e-6);
    // A step of no time lets the fades just started by the timer set their first values before the
    // alphas are read.
    loop->step(0);
    EXPECT_NEAR(p.ghost->alpha, 1, 0.01);
    EXPECT_NEAR(p.flash->alpha, 0.7, 0.01);
    stepTo(t0 + 200 + 750);
    // The flash falls from 0.7 to 0 in 1500 ms, so half is left at 750 ms; the ghost takes 2200 ms
    // and is then still near 0.66.
    EXPECT_NEAR(p.flash->alpha, 0.35, 0.01);
    EXPECT_NEAR(p.ghost->alpha, 1 - 750 / 2200.0, 0.01);
    stepTo(t0 + 200 + 1500);
    EXPECT_EQ(p.flash->alpha, 0);
    stepTo(t0 + 200 + 2200);
    EXPECT_EQ(p.ghost->alpha, 0);
    // The next visit shows nothing.
    vh::paura().clean();
    // Silences the first visit's sound, so the later check for an empty channel list speaks only
    // of the second visit.
    engine::audio().stopAll();
    visit("150000");
    vh::paura().clean();
    visit("110100");
    // The stored flag is already known after init, before the 200 ms timer calls showGhost.
    EXPECT_EQ(vh::paura().stato, -1);
    stepTo(loop->now() + 3000);
    EXPECT_EQ(flashes, 1);
    EXPECT_TRUE(channelsPlaying("trg_flash").empty());
    EXPECT_EQ(vh::paura().ghost->alpha, 0);
}

TEST_F(PauraTest, FlagOtherThanZeroShowsNothing) {
    for (const char* frame : {"150000", "190000", "220000"}) {
        SCOPED_TRACE(frame);
        visit(frame);
        ASSERT_TRUE(vh::paura().ghost);
        // Long enough for the 200 ms delay and a whole 2200 ms fade, had one started.
        stepTo(loop->now() + 3000);
        EXPECT_EQ(vh::paura().ghost->alpha, 0);
        EXPECT_EQ(vh::paura().flash->alpha, 0);
        vh::paura().clean();
    }
    EXPECT_EQ(flashes, 0);
    EXPECT_TRUE(channelsPlaying("trg_flash").empty());
    // A visit that shows nothing must also leave the stored state as it was.
    EXPECT_EQ(vh::vhdb().getOggettoStato(150032), 1);
    EXPECT_EQ(vh::vhdb().getOggettoStato(220014), 2);
}

TEST_F(PauraTest, LeavingDuringTheFadeRemovesGhostAndFlash) {
    visit("110100");
    // 1000 ms into the fades both are still visible: the ghost near 0.55, the flash near 0.23.
    stepTo(loop->now() + 200 + 1000);
    auto ghost = vh::paura().ghost, flash = vh::paura().flash;
    ASSERT_GT(ghost->alpha, 0);
    vh::paura().clean();
    EXPECT_TRUE(ghost->removed());
    EXPECT_TRUE(flash->removed());
    EXPECT_FALSE(vh::paura().ghost);
    // A late showGhost (a timer of a frame that has been left) does nothing.
    vh::paura().showGhost();
    EXPECT_EQ(flashes, 1);
}

TEST_F(PauraTest, ViewWithoutAGhostGetsOnlyTheHiddenFlash) {
    visit("123400");
    EXPECT_FALSE(vh::paura().ghost);
    EXPECT_FALSE(vh::paura().statoId);
    ASSERT_TRUE(vh::paura().flash);
    // The flash is the layer's only child, so no ghost was inserted under another name.
    EXPECT_EQ(view().layer->numChildren(), 1);
    stepTo(loop->now() + 3000);
    EXPECT_EQ(flashes, 0);
    EXPECT_EQ(vh::paura().flash->alpha, 0);
}

}  // namespace
}  // namespace effectstest
