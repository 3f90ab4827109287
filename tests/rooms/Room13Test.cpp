// The scripted frames of rooms 13 and 14: the flickering light and the
// ladder of 130000, the face panel of 130100, the toilet of 140200 and the
// bathtub of 140300, on the hand-driven clock with the seeded generator.
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "runtime/effects/Tuono.h"
#include "FixtureRooms11To20.h"

namespace rooms1120 {
namespace {

class Scripted : public RoomsTest {
protected:
    // The pictures of a layer drawn from the frame's sheet frame of that
    // name (the sprites of the objects are elsewhere).
    std::vector<std::shared_ptr<engine::Image>> named(const std::shared_ptr<engine::Group>& layer, const char* name) {
        std::vector<std::shared_ptr<engine::Image>> out;
        auto index = room()->sheetInfo->getFrameIndex(name);
        if (!index) return out;
        for (const auto& c : layer->children())
            if (auto img = std::dynamic_pointer_cast<engine::Image>(c); img && img->frameIndex() == *index) out.push_back(img);
        return out;
    }
};

// ---- 130000 ------------------------------------------------------------------------------

TEST_F(Scripted, Room13FlickersAtGapsOfOneToSevenSecondsEachFlashWithItsCrackle) {
    startRooms({{130017, 0}, {130019, 1}});
    go(130000);
    auto light = named(room()->layer3, "OB_13_sfarfallio");
    ASSERT_EQ(light.size(), 1u);
    // Flashes: the rises of the picture's alpha above 0.2.
    std::vector<engine::Ms> flashes;
    bool lit = false;
    const engine::Ms start = loop->now();
    for (int i = 0; i < 60 * 60; ++i) {
        step(1000.0 / 60.0);
        if (!lit && light[0]->alpha > 0.2) flashes.push_back(loop->now());
        lit = light[0]->alpha > 0.2;
    }
    ASSERT_GE(flashes.size(), 8u);
    EXPECT_LE(flashes.size(), 60u);
    engine::Ms before = start;
    for (engine::Ms t : flashes) {
        EXPECT_GE(t - before, 1000 - 20);
        EXPECT_LE(t - before, 7000 + 300);
        before = t;
    }
    const int crackles = count("rnd_01_lucicasa3");
    EXPECT_GE(crackles, static_cast<int>(flashes.size()) - 1);
    EXPECT_LE(crackles, static_cast<int>(flashes.size()) + 1);
    EXPECT_TRUE(named(room()->darkness, "OB_13_scala").empty());
}

TEST_F(Scripted, Room13StartsOneFlickerAndOneLadderHoweverOftenTheyAreReported) {
    startRooms({{130017, 1}, {130019, 1}});
    go(130000);
    step(10000);
    EXPECT_TRUE(named(room()->layer3, "OB_13_sfarfallio").empty()) << "no flicker until a rule sets 130017 to 0";
    EXPECT_EQ(count("rnd_01_lucicasa3"), 0);
    for (int i = 0; i < 3; ++i) report("130017=0;130019=0");
    EXPECT_EQ(named(room()->layer3, "OB_13_sfarfallio").size(), 1u);
    auto ladder = named(room()->darkness, "OB_13_scala");
    ASSERT_EQ(ladder.size(), 1u);
    // Above the darkness overlay.
    auto overlay = vh::VHScene::darkness ? vh::VHScene::darkness->gruppo() : nullptr;
    EXPECT_GT(room()->darkness->indexOf(ladder[0].get()), room()->darkness->indexOf(overlay.get()));
    // One loop: never two flashes within the shortest gap, one crackle each.
    auto light = named(room()->layer3, "OB_13_sfarfallio")[0];
    std::vector<engine::Ms> flashes;
    bool lit = false;
    sounds.clear();
    for (int i = 0; i < 60 * 40; ++i) {
        step(1000.0 / 60.0);
        if (!lit && light->alpha > 0.2) flashes.push_back(loop->now());
        lit = light->alpha > 0.2;
    }
    ASSERT_GE(flashes.size(), 4u);
    for (size_t i = 1; i < flashes.size(); ++i) EXPECT_GE(flashes[i] - flashes[i - 1], 1000 - 20);
    EXPECT_LE(count("rnd_01_lucicasa3"), static_cast<int>(flashes.size()) + 1);
    // Entered with both at 0: the same, once.
    go(130200);
    go(130000);
    EXPECT_EQ(named(room()->layer3, "OB_13_sfarfallio").size(), 1u);
    EXPECT_EQ(named(room()->darkness, "OB_13_scala").size(), 1u);
}

// ---- 130100 ------------------------------------------------------------------------------

class FacePanel : public Scripted {
protected:
    std::shared_ptr<engine::Image> picture(const char* name, bool mouth = false) {
        auto v = named(mouth ? room()->layer3 : room()->layer0, name);
        return v.empty() ? nullptr : v[0];
    }
};

TEST_F(FacePanel, OneEyeShowsWhereItStartsAndNothingMore) {
    startRooms({{130112, 1}, {130113, 0}, {130114, 1}, {130011, 0}, {130202, 0}, {130111, 0}});
    go(130100);
    auto left = picture("occhio_sx"), right = picture("occhio_dx"), mouth = picture("bocca", true);
    ASSERT_TRUE(left && right && mouth && picture("base_occhi"));
    EXPECT_DOUBLE_EQ(left->alpha, 1);
    EXPECT_DOUBLE_EQ(right->alpha, 0);
    step(5000);
    EXPECT_DOUBLE_EQ(left->x, 624);
    EXPECT_DOUBLE_EQ(right->x, 620);
    EXPECT_DOUBLE_EQ(mouth->y, 400);
    EXPECT_EQ(state(130114), 1);
}

TEST_F(FacePanel, BothEyesRunTheSequenceOnceAndTheFaceIsDone) {
    startRooms({{130112, 1}, {130113, 0}, {130114, 1}, {130011, 0}, {130202, 0}, {130111, 0}});
    go(130100);
    auto left = picture("occhio_sx"), right = picture("occhio_dx"), mouth = picture("bocca", true);
    report("130113=1");
    EXPECT_DOUBLE_EQ(right->alpha, 1);
    step(1560 + 20);
    EXPECT_NEAR(left->x, 640, 1e-6);
    EXPECT_NEAR(right->x, 640, 1e-6);
    EXPECT_NEAR(mouth->y, 400, 0.5);
    // A second report while it runs starts nothing more.
    report("130112=1");
    step(1750 - 100);
    EXPECT_EQ(state(130114), 1);
    step(200);
    EXPECT_EQ(state(130114), 0);
    EXPECT_EQ(state(130011), 1);
    EXPECT_EQ(state(130202), -1);
    EXPECT_EQ(state(130111), -1);
    for (const auto& img : {left, right, mouth, picture("base_occhi")}) EXPECT_DOUBLE_EQ(img->alpha, 0);
    step(3000);
    EXPECT_NEAR(left->x, 640, 1e-6);
    EXPECT_NEAR(mouth->y, 410, 1e-6);
    // Done at every later visit.
    go(130200);
    go(130100);
    for (const char* n : {"occhio_sx", "occhio_dx", "base_occhi"}) EXPECT_DOUBLE_EQ(picture(n)->alpha, 0) << n;
    EXPECT_DOUBLE_EQ(picture("bocca", true)->alpha, 0);
}

TEST_F(FacePanel, LeftAtOneSecondTheStatesAreWrittenOnceAndTheMusicComesBack) {
    startRooms({{130112, 1}, {130113, 1}, {130114, 1}, {130011, 0}, {130202, 0}, {130111, 0}});
    // Room music playing, as after a frame's entry.
    vh::sr().musicIsPlaying = false;
    go(130100);
    ASSERT_TRUE(vh::sr().musicChan) << "the room music of the frame";
    const int music = *vh::sr().musicChan;
    const engine::TimerId gate = vh::sr().musicTimer;
    step(1000);
    EXPECT_EQ(state(130114), 1) << "the sequence runs";
    go(130200);
    EXPECT_EQ(state(130114), 0);
    EXPECT_EQ(state(130011), 1);
    EXPECT_EQ(state(130202), -1);
    EXPECT_EQ(state(130111), -1);
    // No second write later, when the mouth's tween would have ended.
    set(130011, 7);
    step(5000);
    EXPECT_EQ(state(130011), 7);
    // The music and its gate run again.
    EXPECT_FALSE(engine::audio().isChannelPaused(music));
    EXPECT_FALSE(engine::timers().isPaused(gate));
    // Back in the panel: done.
    go(130100);
    EXPECT_DOUBLE_EQ(picture("bocca", true)->alpha, 0);
}

TEST_F(FacePanel, LeftForTheMenuDuringTheSequenceTheRoomMusicStaysSilent) {
    startRooms({{130112, 1}, {130113, 1}, {130114, 1}, {130011, 0}, {130202, 0}, {130111, 0}});
    vh::sr().musicIsPlaying = false;
    go(130100);
    ASSERT_TRUE(vh::sr().musicChan);
    const int music = *vh::sr().musicChan;
    step(1500);
    vh::gameUI().handleMenu();
    step(1500);
    ASSERT_EQ(sceneName(), "menu");
    step(3000);
    EXPECT_EQ(state(130114), 0);
    auto& a = engine::audio();
    const bool heard = a.isChannelActive(music) && !a.isChannelPaused(music) && a.getVolume(music) > 0.01 &&
                       a.soundOn(music) == vh::sr().musicHandler;
    EXPECT_FALSE(heard);
    EXPECT_FALSE(vh::sr().musicTimer && engine::timers().isPaused(vh::sr().musicTimer)) << "the gate runs again";
}

TEST_F(FacePanel, EnteredDoneItShowsNoneOfItsPictures) {
    startRooms({{130112, 1}, {130113, 1}, {130114, 0}});
    go(130100);
    for (const char* n : {"occhio_sx", "occhio_dx", "base_occhi"}) EXPECT_DOUBLE_EQ(picture(n)->alpha, 0) << n;
    EXPECT_DOUBLE_EQ(picture("bocca", true)->alpha, 0);
    step(4000);
    EXPECT_DOUBLE_EQ(picture("occhio_sx")->x, 624) << "no sequence";
    EXPECT_EQ(state(130011), std::nullopt);
}

// ---- 140200 ------------------------------------------------------------------------------

TEST_F(Scripted, TheFlushSendsTheWaterDownBehindTheMask) {
    startRooms({{140209, 1}, {140203, 0}});
    go(140200);
    auto water = named(room()->layer3, "OB_14_D2_acqua_scarico");
    auto mask = named(room()->layer3, "OB_14_D2_maschera_sciacquone");
    auto lid = named(room()->layer3, "OB_14_D2_sciacquone_chiuso");
    ASSERT_TRUE(water.size() == 1 && mask.size() == 1 && lid.size() == 1);
    EXPECT_DOUBLE_EQ(water[0]->x, 741);
    EXPECT_DOUBLE_EQ(water[0]->y, 119);
    EXPECT_DOUBLE_EQ(lid[0]->alpha, 1);
    EXPECT_FALSE(vh::tuono().lampo);
    report("140209=2");
    EXPECT_LT(room()->layer3->indexOf(water[0].get()), room()->layer3->indexOf(mask[0].get()));
    step(1000);
    EXPECT_NEAR(water[0]->y, 119 + (300 - 119) / 2.0, 5);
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

TEST_F(Scripted, TheToiletDrawsNothingOnceFlushedAndItsReportsChangeNothing) {
    startRooms({{140209, 2}, {140203, 1}});
    go(140200);
    EXPECT_TRUE(named(room()->layer3, "OB_14_D2_acqua_scarico").empty());
    report("140209=2;140203=1");
    step(3500);
    EXPECT_TRUE(named(room()->layer3, "OB_14_D2_sciacquone_chiuso").empty());
    // Entered with the cistern already open: the lid is drawn clear.
    go(140300);
    set(140209, 0);
    go(140200);
    auto lid = named(room()->layer3, "OB_14_D2_sciacquone_chiuso");
    ASSERT_EQ(lid.size(), 1u);
    EXPECT_DOUBLE_EQ(lid[0]->alpha, 0);
}

// ---- 140300 ------------------------------------------------------------------------------

class Bathtub : public Scripted {
protected:
    // The pictures of the tub group, back to front (the glints' batches
    // between them are no pictures).
    static std::vector<std::shared_ptr<engine::Image>> waters(const std::shared_ptr<engine::Group>& g) {
        std::vector<std::shared_ptr<engine::Image>> out;
        for (const auto& c : g->children())
            if (auto img = std::dynamic_pointer_cast<engine::Image>(c)) out.push_back(img);
        return out;
    }
    std::shared_ptr<engine::Group> tub() {
        auto it = room()->customObjOrder.find(3);
        return it == room()->customObjOrder.end() ? nullptr : std::dynamic_pointer_cast<engine::Group>(it->second);
    }
};

TEST_F(Bathtub, TheWaterSwaysWithRedGlintsAtThirdPlaceAmongTheSprites) {
    startRooms({{140322, 0}, {140312, 0}}, scenetest::objectSql(140301, 0) +
                                               scenetest::Rule(140301, 0).look("OB_14_D3_tappo", 100, 100, 50, 50) +
                                               scenetest::objectSql(140302, 0) +
                                               scenetest::Rule(140302, 0).look("OB_14_D3_lametta", 200, 100, 50, 50) +
                                               scenetest::objectSql(140303, 0) +
                                               scenetest::Rule(140303, 0).look("OB_14_D3_sangue", 300, 100, 50, 50));
    go(140300);
    auto g = tub();
    ASSERT_TRUE(g);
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
    step(3200);
    EXPECT_NEAR(upper->x, 600, 3);
    EXPECT_NEAR(upper->alpha, 0.8, 0.05);
    step(3200);
    EXPECT_NEAR(upper->x, 640, 3);
    EXPECT_NEAR(upper->alpha, 0.3, 0.05);
    EXPECT_GT(p.count(), 0u);
}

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
    EXPECT_EQ(state(140322), 2);
    step(5000);
    go(140300);
    EXPECT_FALSE(tub());
    EXPECT_EQ(engine::particles().emitterCount(), 0u);
}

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
    set(140322, 0);
    go(140300);
    report("140312=1");
    step(1000);
    report("140312=1");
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
    EXPECT_EQ(room()->graficaOggettiContent->indexOf(g.get()), room()->graficaOggettiContent->numChildren() - 1);
}

}  // namespace
}  // namespace rooms1120
