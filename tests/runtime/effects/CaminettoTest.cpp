// The fireplace of room 18 on the hand-driven clock: what each view draws and
// plays, where the fire particles are born, the flicker's values, putting the
// fire out in 180100 and clearScene.
#include <set>

#include "EffectsFixture.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "runtime/effects/GestioneCaminetto.h"
#include "runtime/scene/VHScene.h"

namespace effectstest {
namespace {

using vh::GestioneCaminetto;

// Fixture that plays the room's part for the fireplace module: it writes small picture sheets,
// starts a game with the fire in a chosen state, and repeats a view's create and leave steps by
// hand. The tests then read the module's public fields and move the clock themselves.
class CaminettoTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // Each entry is a name, then width, height, x and y. The lit picture's 523 and 367 come
        // back as its content bounds in the main view's test.
        const std::vector<SheetEntry> hearth = {{"interno_camino_spento", 84, 52, 525, 367},
                                                {"interno_camino_acceso", 86, 52, 523, 367}};
        auto full = hearth;
        full.push_back({"cornice_fuoco", 100, 60, 105, 192});
        full.push_back({"tizzoni1", 45, 9, 429, 604});
        full.push_back({"tizzoni2", 48, 9, 431, 604});
        for (auto v : {"180000", "180200", "180500"}) writeSheet(v, hearth);
        // Only 180100 gets the mantel and the two embers, so the tests that need those pictures
        // enter that view.
        writeSheet("180100", full);
        // A sheet with no hearth picture: the view is valid, yet the module finds nothing to draw
        // there.
        for (auto v : {"180300", "180400"}) writeSheet(v, {{"OB_18_quadro", 10, 10, 5, 5}});
    }
    void TearDown() override {
        // The tests share one module object, so it must be emptied before the base class takes the
        // engine down. After leaveView this is a second clearScene in a row, which has to be
        // harmless.
        vh::gestioneCaminetto().clearScene();
        EffectsTest::TearDown();
    }
    // State of object 180111: 0 means the fire burns, 1 means it is out. The database is made
    // first so that the game starts with this state in it.
    void startWithFire(int state) {
        makeGameDb({{180111, state}});
        startGame({"180000", "180100", "180200", "180300", "180400", "180500"});
    }
    struct Layers {
        std::shared_ptr<engine::Group> backGroup, layer3;
    };
    // A view's create step: its options, then init and start.
    Layers enterView(const std::string& id) {
        // The view must be current before its layer is used below.
        go(id);
        Layers l{engine::Group::create(), engine::Group::create()};
        view().layer->insert(l.backGroup);
        view().layer->insert(l.layer3);
        // The options keep a pointer to this sheet info, so it is a fixture member and outlives
        // enterView.
        info = vh::SheetInfo(vh::requireSheet("TP." + id));
        atlas = vh::buildAtlas(info.get());
        vh::CaminettoOptions o;
        o.scena = id;
        o.mainGrp = l.backGroup;
        o.sheetInfo = &info;
        o.imageSheet = atlas;
        struct Row {
            const char* id;
            double x, y, vol, scale;
            bool mostra;
        };
        // The same numbers stand in the CaminettoOptions test at the end, which checks them
        // against forView. Change both tables together.
        const Row rows[] = {{"180000", -65, 25, 0.06, 0.1, true}, {"180100", 0, 200, 0.5, 0.6, true},
                            {"180200", 130, -300, 0.2, 0.5, true}, {"180300", -65, 25, 0.07, 0.1, false},
                            {"180400", -65, 25, 0.05, 0.1, false}, {"180500", 0, 400, 0.2, 0.5, true}};
        for (auto& r : rows) {
            // The comparison is std::string against const char*, so it goes by content. An id
            // missing from the table would keep the options' defaults.
            if (id != r.id) continue;
            o.emiX = r.x;
            o.emiY = r.y;
            o.volumeFuoco = r.vol;
            o.emitterScale = r.scale;
            o.mostraFuoco = r.mostra;
        }
        // In 180100 particles and mantel share one group inside layer3. It is inserted before
        // init, which makes it the first child there.
        if (id == "180100") {
            auto own = engine::Group::create();
            l.layer3->insert(own);
            o.particleGrp = own;
            o.corniceGrp = own;
            o.tizzoni = true;
        }
        if (id == "180200" || id == "180500") o.corniceGrp = l.layer3;
        vh::gestioneCaminetto().init(o);
        vh::gestioneCaminetto().start();
        return l;
    }
    // Clears the module first, while the sheet info it was given a pointer to is still held.
    void leaveView() {
        vh::gestioneCaminetto().clearScene();
        info.release();
    }
    // Gives 0 when the module holds no channel, so tests check for a value other than 0 before
    // they use it.
    int fireChannel() { return vh::gestioneCaminetto().audioChan.value_or(0); }

    vh::SheetInfo info;
    std::shared_ptr<engine::ImageSheet> atlas;
};

TEST_F(CaminettoTest, ViewsWithoutTheHearthOnlyPlayTheFire) {
    startWithFire(0);
    for (auto [id, volume] : {std::pair{"180300", 0.07}, std::pair{"180400", 0.05}}) {
        SCOPED_TRACE(id);
        auto l = enterView(id);
        auto& c = vh::gestioneCaminetto();
        EXPECT_EQ(c.effettiCamino->numChildren(), 0);
        EXPECT_FALSE(engine::particles().hasEmitter(GestioneCaminetto::kEmitter));
        ASSERT_NE(fireChannel(), 0);
        EXPECT_TRUE(engine::audio().isChannelPlaying(fireChannel()));
        EXPECT_NE(engine::audio().soundOn(fireChannel())->path().find("amb_fire"), std::string::npos);
        EXPECT_NEAR(engine::audio().getVolume(fireChannel()), volume, 1e-9);
        // Kept aside because clearScene empties audioChan, and fireChannel() would then give 0.
        const int ch = fireChannel();
        leaveView();
        EXPECT_FALSE(engine::audio().isChannelActive(ch));
    }
}

// Takes one view without a hearth, one with it and one with mantel and embers. The sound is still
// given a channel, but a paused one.
TEST_F(CaminettoTest, FireOutMeansSilenceAndTheUnlitHearth) {
    startWithFire(1);
    for (const char* id : {"180300", "180000", "180100"}) {
        SCOPED_TRACE(id);
        enterView(id);
        auto& c = vh::gestioneCaminetto();
        ASSERT_NE(fireChannel(), 0);
        EXPECT_TRUE(engine::audio().isChannelPaused(fireChannel()));
        EXPECT_FALSE(c.cornice);
        EXPECT_FALSE(c.tizzoni1 || c.tizzoni2);
        // 180300 has no hearth pictures, so the check applies to the other two views.
        if (c.effettoLuciFuoco) {
            EXPECT_EQ(c.effettoLuciFuoco->alpha, 0);
            EXPECT_EQ(c.internoSpento->alpha, 1);
        }
        stepTo(loop->now() + 500);
        EXPECT_EQ(engine::particles().count(), 0u);
        leaveView();
    }
}

TEST_F(CaminettoTest, MainViewFireIsBornOnASixtyUnitLineAndDrawnATenth) {
    startWithFire(0);
    enterView("180000");
    auto& c = vh::gestioneCaminetto();
    ASSERT_TRUE(c.internoSpento && c.effettoLuciFuoco);
    // Index 1 puts the lit picture above the unlit one at index 0, so its changing alpha lets the
    // flicker play over a steady hearth.
    EXPECT_EQ(c.effettiCamino->indexOf(c.effettoLuciFuoco.get()), 1);   // over the unlit one
    EXPECT_EQ(c.effettoLuciFuoco->blendMode, engine::BlendMode::Screen);
    auto b = c.effettoLuciFuoco->contentBounds();
    EXPECT_NEAR(b.xMin, 523, 1e-6);
    EXPECT_NEAR(b.yMin, 367, 1e-6);
    EXPECT_EQ(engine::particles().emitterScale(GestioneCaminetto::kEmitter), 0.1);
    EXPECT_EQ(engine::particles().rate(GestioneCaminetto::kEmitter, "Fire"), 16);
    EXPECT_EQ(engine::particles().rate(GestioneCaminetto::kEmitter, "Smoke"), 5);
    EXPECT_EQ(engine::particles().rate(GestioneCaminetto::kEmitter, "Sparks"), 8);
    // Start values beyond any real position, so the first particle replaces both.
    double xMin = 1e9, xMax = -1e9;
    int fresh = 0;
    for (int i = 0; i < 300; ++i) {
        loop->step(10, 10);
        for (const auto& p : engine::particles().particles(GestioneCaminetto::kEmitter)) {
            // Only particles born in about the last step count. Older ones have moved, and their
            // position no longer tells where they were born.
            if (p.age > 10) continue;
            ++fresh;
            // Particle coordinates are the particle group's, centred on the canvas.
            const double x = p.x + 640, y = p.y + 400;
            xMin = std::min(xMin, x);
            xMax = std::max(xMax, x);
            EXPECT_NEAR(y, 425, 1.5);
            // The emitter's scale multiplies the particle's own: a scale of 0.05 is drawn at
            // 0.005.
            EXPECT_NEAR(p.drawnScale, 0.1 * p.scale, 1e-9);
        }
    }
    // Without this the range checks would pass on no particles at all, since xMin would still be
    // 1e9 and xMax -1e9.
    ASSERT_GT(fresh, 30);
    // The centre is 640 - 65 = 575 and the line reaches 30 to each side. With one unit of
    // tolerance births must lie between 544 and 606.
    EXPECT_GE(xMin, 575 - 30 - 1);
    EXPECT_LE(xMax, 575 + 30 + 1);
    // A spread above 40 shows births along the line and not at a single point.
    EXPECT_GT(xMax - xMin, 40);
}

TEST_F(CaminettoTest, FlickerKeepsItsAlphasAndDelays) {
    startWithFire(0);
    enterView("180100");
    auto& c = vh::gestioneCaminetto();
    ASSERT_TRUE(c.effettoLuciFuoco && c.cornice && c.tizzoni1 && c.tizzoni2);
    // Alphas are collected as whole tenths, so the final comparison does not depend on
    // floating-point rounding.
    std::set<int> alphas;
    // 400 steps of 7 make 2800 ms. With delays of at most 60 ms, each picture has time for over
    // forty changes.
    for (int i = 0; i < 400; ++i) {
        for (auto* p : {c.effettoLuciFuoco.get(), c.cornice.get(), c.tizzoni1.get(), c.tizzoni2.get()}) {
            const int tenth = static_cast<int>(std::lround(p->alpha * 10));
            EXPECT_NEAR(p->alpha, tenth / 10.0, 1e-9);
            alphas.insert(tenth);
        }
        // The mantel's alpha is checked above, but no timer is asked for it here.
        for (auto* p : {c.effettoLuciFuoco.get(), c.tizzoni1.get(), c.tizzoni2.get()}) {
            auto left = engine::timers().remaining(c.flickerTimer(p));
            ASSERT_TRUE(left);
            EXPECT_GE(*left, 0);
            EXPECT_LE(*left, 60);
        }
        loop->step(7, 7);
    }
    // Exact equality asks for two things: 0.6, 0.7 and 0.8 all turn up, and no other value does.
    // The first pass runs before any step, so the alphas set by start count too.
    EXPECT_EQ(alphas, (std::set<int>{6, 7, 8}));
    // Each step waits 16 to 60 ms: a fresh step's delay is at least 16.
    c.blink(c.effettoLuciFuoco);
    // Read before the clock moves, so what remains is the whole delay. In the loop above part of
    // it may have run off, hence the lower bound of 0 there.
    auto fresh = engine::timers().remaining(c.flickerTimer(c.effettoLuciFuoco.get()));
    ASSERT_TRUE(fresh);
    EXPECT_GE(*fresh, 16);
}

TEST_F(CaminettoTest, PuttingTheFireOutIn180100) {
    startWithFire(0);
    auto l = enterView("180100");
    auto& c = vh::gestioneCaminetto();
    // Drawing order in the shared group: particles, mantel, embers.
    auto own = l.layer3->children()[0];
    // The group made in enterView, found again as layer3's first child.
    auto* shared = dynamic_cast<engine::Group*>(own.get());
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->indexOf(c.effettiParticelle.get()), 0);
    EXPECT_EQ(shared->indexOf(c.cornice.get()), 1);
    EXPECT_EQ(shared->indexOf(c.tizzoni1.get()), 2);
    EXPECT_EQ(shared->indexOf(c.tizzoni2.get()), 3);
    EXPECT_EQ(c.tizzoni1->blendMode, engine::BlendMode::Add);
    stepTo(loop->now() + 1000);
    ASSERT_GT(engine::particles().count(), 0u);
    const int ch = fireChannel();
    ASSERT_TRUE(engine::audio().isChannelPlaying(ch));
    // The rule sets the object, the view's hook puts the fire out.
    vh::vhdb().setOggettoStato(180111, 1);
    // Acts at once on light, mantel, emitter and sound, while the embers start at full alpha and
    // fade over the next seconds. The state written just before matters later, when the view is
    // entered again.
    c.spegni();
    EXPECT_EQ(c.effettoLuciFuoco->alpha, 0);
    EXPECT_EQ(c.cornice->alpha, 0);
    EXPECT_EQ(c.tizzoni1->alpha, 1);
    EXPECT_EQ(c.tizzoni2->alpha, 1);
    EXPECT_FALSE(engine::particles().isRunning(GestioneCaminetto::kEmitter));
    EXPECT_FALSE(engine::audio().isChannelActive(ch));
    // Timer id 0 means that no flicker step is pending for the picture.
    EXPECT_EQ(c.flickerTimer(c.effettoLuciFuoco.get()), 0u);
    const engine::Ms t0 = loop->now();
    stepTo(t0 + 2750);
    // The fade is linear from 1 to 0.1 over 5500 ms, so half way it stands at 1 - 0.45 = 0.55.
    EXPECT_NEAR(c.tizzoni2->alpha, 1 - 0.9 * 2750 / 5500, 0.01);
    stepTo(t0 + 5500 + 10);
    EXPECT_NEAR(c.tizzoni2->alpha, 0.1, 1e-9);
    // The first embers take 7000 ms and must still be fading when the second have finished.
    EXPECT_GT(c.tizzoni1->alpha, 0.1);
    stepTo(t0 + 7000 + 10);
    EXPECT_NEAR(c.tizzoni1->alpha, 0.1, 1e-9);
    // The flicker stays off; the living particles live out, no new ones.
    EXPECT_EQ(c.effettoLuciFuoco->alpha, 0);
    EXPECT_EQ(c.cornice->alpha, 0);
    stepTo(t0 + 10000);
    EXPECT_EQ(engine::particles().count(), 0u);
    leaveView();
    // Back in the view: the unlit hearth, no mantel, no embers, silence.
    enterView("180100");
    // Read from the database on entry: this is the 1 set before spegni. The reference c is still
    // good because the module object outlives the view.
    EXPECT_EQ(c.statoCamino, 1);
    EXPECT_FALSE(c.cornice || c.tizzoni1 || c.tizzoni2);
    EXPECT_EQ(c.effettoLuciFuoco->alpha, 0);
    EXPECT_TRUE(engine::audio().isChannelPaused(fireChannel()));
}

// Calls spegni first, so that clearScene meets ember fades still running and particles still
// alive.
TEST_F(CaminettoTest, ClearSceneReleasesWhatTheModuleStarted) {
    startWithFire(0);
    enterView("180100");
    auto& c = vh::gestioneCaminetto();
    stepTo(loop->now() + 500);
    c.spegni();
    const int ch = fireChannel();
    // A copy of the handle, so the sound can still be asked whether it was disposed after the
    // module has let go of it.
    auto sound = c.audioHand;
    c.clearScene();
    EXPECT_EQ(engine::particles().count(), 0u);
    EXPECT_FALSE(engine::particles().hasEmitter(GestioneCaminetto::kEmitter));
    EXPECT_FALSE(engine::particles().updating());
    // cancelTag returns how many tweens it cancelled; 0 shows that clearScene had already removed
    // the ember fades.
    EXPECT_EQ(engine::tweens().cancelTag("tizzoni"), 0);
    EXPECT_FALSE(engine::audio().isChannelActive(ch));
    EXPECT_TRUE(sound->disposed());
    EXPECT_FALSE(c.audioChan);
    // The alpha must stand still for a second; a surviving fade would go on lowering it.
    const double a = c.tizzoni1->alpha;
    stepTo(loop->now() + 1000);
    EXPECT_EQ(c.tizzoni1->alpha, a);
    // The next view gets its fire sound again.
    leaveView();
    enterView("180300");
    EXPECT_TRUE(engine::audio().isChannelPlaying(fireChannel()));
}

// Asks the type functions directly, without starting a game or entering a view.
TEST_F(CaminettoTest, ParticleTypesPerView) {
    struct Case {
        int64_t view;
        double fireW, fireAlpha, fireScale, fireGrow, fireRadius;
        // Empty means the type must have no maxScale at all, which is different from a limit of 0.
        std::optional<double> fireMax;
    };
    const Case cases[] = {
        {180000, 128, 0, 0.05, 5, 300, std::nullopt},
        {180100, 256, 1, 0.05, 2, 300, 2},
        {180200, 256, 1, 0.05, 2, 70, 0.5},
        {180500, 256, 1, 2, 2, 600, 3},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.view);
        auto f = GestioneCaminetto::fireType(k.view);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->width, k.fireW);
        EXPECT_EQ(f->alpha, k.fireAlpha);
        EXPECT_EQ(f->scale, k.fireScale);
        EXPECT_EQ(f->grow, k.fireGrow);
        EXPECT_EQ(f->radius, k.fireRadius);
        EXPECT_EQ(f->maxScale, k.fireMax);
        EXPECT_EQ(f->pictures.size(), 4u);
        EXPECT_EQ(f->pivotY, 75);
        EXPECT_FALSE(f->followEmitterRotation);
        EXPECT_EQ(f->blendMode, engine::BlendMode::Add);
        ASSERT_TRUE(GestioneCaminetto::smokeType(k.view));
        ASSERT_TRUE(GestioneCaminetto::sparksType(k.view));
    }
    EXPECT_EQ(GestioneCaminetto::smokeType(180200)->maxScale, 0.5);
    EXPECT_EQ(GestioneCaminetto::sparksType(180500)->scale, 2);
    EXPECT_EQ(GestioneCaminetto::smokeType(180000)->color.g, 0.78);
    // These are the views whose options have mostraFuoco false, so they have no particle types
    // either.
    for (int64_t v : {180300, 180400}) {
        EXPECT_FALSE(GestioneCaminetto::fireType(v));
        EXPECT_FALSE(GestioneCaminetto::smokeType(v));
        EXPECT_FALSE(GestioneCaminetto::sparksType(v));
    }
}

}  // namespace
}  // namespace effectstest

namespace effectstest {
namespace {

// Needs no game or sheets: a scene with an id and two empty groups is enough for forView. It ties
// the real options to the numbers that enterView sets by hand.
TEST(CaminettoOptions, SixViewsOnTheRoomScenesLayers) {
    engine::Loop loop;
    loop.setConsoleEcho(false);
    struct Case {
        const char* id;
        double emiX, emiY, volume, scale;
        bool mostra, tizzoni;
        int cornice;   // 0 none, 1 layer3, 2 a group of its own in layer3 (also the particles')
    };
    const Case cases[] = {
        {"180000", -65, 25, 0.06, 0.1, true, false, 0},  {"180100", 0, 200, 0.5, 0.6, true, true, 2},
        {"180200", 130, -300, 0.2, 0.5, true, false, 1}, {"180300", -65, 25, 0.07, 0.1, false, false, 0},
        {"180400", -65, 25, 0.05, 0.1, false, false, 0}, {"180500", 0, 400, 0.2, 0.5, true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        vh::RoomScene scene;
        scene.id = c.id;
        scene.backGroup = engine::Group::create();
        scene.layer3 = engine::Group::create();
        auto o = vh::CaminettoOptions::forView(scene);
        EXPECT_EQ(o.scena, c.id);
        EXPECT_EQ(o.mainGrp, scene.backGroup);
        // The options point into the scene itself, so the scene must outlive them.
        EXPECT_EQ(o.sheetInfo, &scene.sheetInfo);
        EXPECT_EQ(o.emiX, c.emiX);
        EXPECT_EQ(o.emiY, c.emiY);
        EXPECT_EQ(o.volumeFuoco, c.volume);
        EXPECT_EQ(o.emitterScale, c.scale);
        EXPECT_EQ(o.mostraFuoco, c.mostra);
        EXPECT_EQ(o.tizzoni, c.tizzoni);
        switch (c.cornice) {
            case 0: EXPECT_FALSE(o.corniceGrp); EXPECT_FALSE(o.particleGrp); break;
            case 1: EXPECT_EQ(o.corniceGrp, scene.layer3); EXPECT_FALSE(o.particleGrp); break;
            default:
                // Stops here if the group is missing, because its parent is read below. That
                // parent check tells a new group inside layer3 from layer3 itself.
                ASSERT_TRUE(o.corniceGrp);
                EXPECT_EQ(o.corniceGrp, o.particleGrp);
                EXPECT_EQ(o.corniceGrp->parent(), scene.layer3.get());
        }
    }
}

}  // namespace
}  // namespace effectstest

namespace effectstest {
namespace {

// Without its particle records the fireplace still burns: the hearth, the
// flicker and the sound, an emitter with nothing to emit, and a console line
// per type.
TEST_F(CaminettoTest, WithoutRecordsTheFireBurnsWithoutParticles) {
    // Removed before the game starts and the view is entered, so no particle type can find its
    // record.
    std::filesystem::remove(res + "/particles.json");
    startWithFire(0);
    enterView("180000");
    auto& c = vh::gestioneCaminetto();
    EXPECT_TRUE(c.effettoLuciFuoco);
    ASSERT_NE(fireChannel(), 0);
    EXPECT_TRUE(engine::audio().isChannelPlaying(fireChannel()));
    EXPECT_TRUE(engine::particles().hasEmitter(GestioneCaminetto::kEmitter));
    for (const char* t : {"Fire", "Smoke", "Sparks"}) {
        EXPECT_FALSE(engine::particles().hasType(t));
        // Exactly one line for each type, for example "particle type fireplace/180000/Fire: no
        // record"; a repeated message would fail too.
        EXPECT_EQ(countConsole(std::string("particle type fireplace/180000/") + t + ": no record"), 1);
    }
    stepTo(loop->now() + 500);
    EXPECT_EQ(engine::particles().count(), 0u);
    leaveView();
}

}  // namespace
}  // namespace effectstest
