// The room scene base on a fixture database: layers, objects drawn from the
// rows, the lifecycle steps, state writes and the registry of room scenes.
#include "RoomFixture.h"
#include "runtime/core/SceneChange.h"

namespace scenetest {
namespace {

using vh::RoomScene;
using vh::VHScene;

// Frame 10400 with the fixture sheet:
//   10401 OB_A, hotspot (100, 200, 100, 80)
//   10402 empty grafica, hotspot only
//   10403 state -1 (gone)
//   10404 OB_C with a grafica the sheet lacks in state 1
//   10405 OB_B, two rule rows in its state (two sprites, two hotspots)
std::string roomRows() {
    return objectSql(10401, 0) + Rule(10401, 0).look("OB_A", 100, 200, 100, 80) +
           objectSql(10402, 0) + Rule(10402, 0).area(700, 100, 50, 50) +
           objectSql(10403, -1) + Rule(10403, 0).look("OB_C", 500, 500, 60, 60) +
           objectSql(10404, 1) + Rule(10404, 1).look("OB_missing", 900, 600, 40, 40) +
           objectSql(10405, 0) +
           Rule(10405, 0).look("OB_B", 300, 220, 120, 60).text("20") +
           Rule(10405, 0).look("OB_B", 300, 220, 120, 60).text("21");
}

std::vector<std::string> childNames(const engine::Group& g) {
    std::vector<std::string> out;
    for (auto& c : g.children()) out.push_back(c->name);
    return out;
}

// A background name that would leave the resource folder loads nothing: not
// the file the raw name reaches from the working folder either.
TEST_F(RoomTest, ARefusedBackgroundNameLoadsNothing) {
    const fs::path work = fs::path(res).parent_path() / "work" / "here";
    fs::create_directories(work / "Grafica");
    vhtest::writePng((work.parent_path() / "outside.png").string(), 16, 10, {{0, 0, 16, 10, 200, 0, 0}});
    const fs::path before = fs::current_path();
    fs::current_path(work);
    startGame({Frame(10400).grafica("../../outside")}, roomRows());
    enterFrame(10400);
    fs::current_path(before);
    RoomScene* r = room();
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->background);
    EXPECT_EQ(r->backgroundGroup->numChildren(), 0);
}

TEST_F(RoomTest, BuildsTheEightLayersInOrderWithBackgroundAndLabel) {
    startGame({Frame(10400)}, roomRows());
    enterFrame(10400);
    RoomScene* r = room();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->id, "10400");
    ASSERT_TRUE(r->group);
    EXPECT_EQ(r->group->parent(), r->view.get());
    EXPECT_EQ(childNames(*r->group),
              (std::vector<std::string>{"backGroup", "backgroundGroup", "layer0", "graficaOggetti", "pulsantiOggetti",
                                        "layer3", "darkness", "infoLayer"}));
    ASSERT_TRUE(r->background);
    EXPECT_EQ(r->background->parent(), r->backgroundGroup.get());
    auto b = r->background->contentBounds();
    EXPECT_DOUBLE_EQ(b.xMin, 0);
    EXPECT_DOUBLE_EQ(b.yMin, 0);
    EXPECT_DOUBLE_EQ(b.xMax, 1280);
    EXPECT_DOUBLE_EQ(b.yMax, 800);
    // Release build: the label is there but invisible.
    ASSERT_TRUE(r->infoLabel);
    EXPECT_EQ(r->infoLabel->text(), "Frame 10400");
    EXPECT_EQ(r->infoLabel->alpha, 0);
    EXPECT_TRUE(r->frameParams.is_object());
    EXPECT_TRUE(r->frameParams.empty());
}

TEST_F(RoomTest, DeveloperBuildShowsTheFrameLabelNearTheTop) {
    startGame({Frame(10400)}, roomRows(), /*dev=*/true);
    enterFrame(10400);
    RoomScene* r = room();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->infoLabel->alpha, 1);
    EXPECT_DOUBLE_EQ(r->infoLabel->x, 640);
    EXPECT_DOUBLE_EQ(r->infoLabel->y, vh::_viewOriginY + 50);
    EXPECT_EQ(r->infoLabel->options().size, 24);
    EXPECT_EQ(r->infoLabel->options().width, 1280);
    EXPECT_EQ(r->infoLabel->options().height, 30);
    EXPECT_EQ(r->infoLabel->options().font, "");   // the system font
    EXPECT_EQ(r->infoLabel->parent(), r->infoLayer.get());
    EXPECT_EQ(r->infoLayer->alpha, 1);
}

TEST_F(RoomTest, DrawsSpritesAndHotspotsFromTheObjectRows) {
    startGame({Frame(10400)}, roomRows());
    enterFrame(10400);
    RoomScene* r = room();
    ASSERT_NE(r, nullptr);
    // One sprite per object row whose state is not -1 and whose sheet frame exists.
    EXPECT_EQ(childNames(*r->graficaOggettiContent), (std::vector<std::string>{"OB_A", "OB_B", "OB_B"}));
    // One hotspot per object row whose state is not -1.
    std::vector<int64_t> ids;
    for (auto& c : r->pulsantiOggettiContent->children()) ids.push_back(std::dynamic_pointer_cast<vh::Hotspot>(c)->id);
    EXPECT_EQ(ids, (std::vector<int64_t>{10401, 10402, 10404, 10405, 10405}));
    EXPECT_EQ(r->hotspotOf(10403), nullptr);
    EXPECT_TRUE(console("no sheet frame OB_missing"));

    // A trimmed sheet frame lands where it was painted on the canvas.
    auto sprite = r->spritesNamed("OB_A").at(0);
    auto sb = sprite->contentBounds();
    EXPECT_NEAR(sb.xMin, 100, 1e-9);
    EXPECT_NEAR(sb.yMin, 200, 1e-9);
    EXPECT_NEAR(sb.xMax, 200, 1e-9);
    EXPECT_NEAR(sb.yMax, 280, 1e-9);
    SDL_Surface* shot = display->capture();
    ASSERT_NE(shot, nullptr);
    auto pixel = [&](int x, int y) {
        const uint8_t* p = static_cast<const uint8_t*>(shot->pixels) + y * shot->pitch + x * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // OB_A (red) covers (100..200, 200..280) under the darkness fading in.
    auto inside = pixel(150, 240), outside = pixel(250, 240);
    EXPECT_GT(inside[0], inside[1] + 20);
    EXPECT_LT(std::abs(outside[0] - outside[1]), 5);
    SDL_FreeSurface(shot);

    // The hotspot is an invisible rectangle at (X, Y, W, H).
    auto h = r->hotspotOf(10401);
    ASSERT_TRUE(h);
    auto hb = h->contentBounds();
    EXPECT_DOUBLE_EQ(hb.xMin, 100);
    EXPECT_DOUBLE_EQ(hb.yMin, 200);
    EXPECT_DOUBLE_EQ(hb.xMax, 200);
    EXPECT_DOUBLE_EQ(hb.yMax, 280);
    EXPECT_EQ(h->alpha, 0);
    EXPECT_TRUE(h->isHitTestable);
}

TEST_F(RoomTest, ASheetPackedAtTwiceTheSizeDrawsItsSpritesAtTheDesignSize) {
    sheetScale = 2;
    startGame({Frame(10400)}, roomRows());
    enterFrame(10400);
    RoomScene* r = room();
    ASSERT_NE(r, nullptr);
    auto sprite = r->spritesNamed("OB_A").at(0);
    EXPECT_DOUBLE_EQ(sprite->width(), 100);
    EXPECT_DOUBLE_EQ(sprite->height(), 80);
    auto sb = sprite->contentBounds();
    EXPECT_NEAR(sb.xMin, 100, 1e-9);
    EXPECT_NEAR(sb.yMin, 200, 1e-9);
    EXPECT_NEAR(sb.xMax, 200, 1e-9);
    EXPECT_NEAR(sb.yMax, 280, 1e-9);
}

TEST_F(RoomTest, OverlappingHotspotsGiveTheTouchToTheHigherObjectId) {
    std::string rows = objectSql(10401, 0) + Rule(10401, 0).area(100, 100, 200, 200).text("20") +
                       objectSql(10402, 0) + Rule(10402, 0).area(150, 150, 200, 200).text("21");
    startGame({Frame(10400)}, rows);
    enterFrame(10400);
    engine::input().injectTouch("began", 180, 180);
    step(20);
    engine::input().injectTouch("ended", 180, 180);
    step(20);
    EXPECT_EQ(shownText(), 21);
}

TEST_F(RoomTest, FirstVisitTextShowsOnlyOnTheFirstVisit) {
    startGame({Frame(10400).testo("20"), Frame(10500)}, roomRows());
    enterFrame(10400);
    ASSERT_EQ(sceneName(), "10400");
    EXPECT_EQ(room()->frame->last_visit, 0);
    EXPECT_EQ(shownText(), 20);
    EXPECT_NE(vh::vhdb().getFrame(10400)->last_visit, 0);
    enterFrame(10500);
    EXPECT_EQ(shownText(), std::nullopt);
    enterFrame(10400);
    EXPECT_NE(room()->frame->last_visit, 0);
    EXPECT_EQ(shownText(), std::nullopt);
}

// The text shows when the row read at create says the frame was never
// entered (0), and for no earlier visit, whatever its mark: 1 is the mark of
// the first frame of a game when visits are counted from 1.
TEST_F(RoomTest, FirstVisitTextShowsOnlyForAFrameNeverEntered) {
    startGame({Frame(10400).testo("20"), Frame(10500)}, roomRows());
    for (int64_t mark : {int64_t{0}, int64_t{1}, int64_t{2}, int64_t{1700000000}}) {
        SCOPED_TRACE(mark);
        enterFrame(10500);
        vh::vhdb().query("UPDATE tab_frame SET last_visit = " + std::to_string(mark) + " WHERE id_frame = 10400");
        enterFrame(10400);
        ASSERT_EQ(sceneName(), "10400");
        EXPECT_EQ(room()->frame->last_visit, mark);
        EXPECT_EQ(shownText(), mark == 0 ? std::optional<int64_t>(20) : std::nullopt);
    }
}

TEST_F(RoomTest, BackButtonFollowsTheFrameRow) {
    startGame({Frame(10400).back(0), Frame(10500).back(10400)}, roomRows());
    ASSERT_TRUE(vh::gameUI().backButton);
    enterFrame(10500);
    EXPECT_EQ(vh::gameUI().backButton->alpha, 1);
    enterFrame(10400);
    EXPECT_EQ(vh::gameUI().backButton->alpha, 0);
    enterFrame(10500);
    EXPECT_EQ(vh::gameUI().backButton->alpha, 1);
}

TEST_F(RoomTest, SoundtrackAndAttenuationComeFromTheFrameRow) {
    startGame({Frame(10400).volume(0.25).soundtrack("stk_esterno,stk_sotterraneo"), Frame(10500).volume(0.6)},
              roomRows());
    enterFrame(10400);
    EXPECT_EQ(vh::gameUI().soundtrackTable, (std::vector<std::string>{"stk_esterno", "stk_sotterraneo"}));
    EXPECT_DOUBLE_EQ(room()->attenuazioneBackgroundAudio, 0.25);
    // An empty soundtrack gives an empty list.
    enterFrame(10500);
    ASSERT_EQ(sceneName(), "10500");
    EXPECT_TRUE(vh::gameUI().soundtrackTable.empty());
    EXPECT_DOUBLE_EQ(room()->attenuazioneBackgroundAudio, 0.6);
}

TEST_F(RoomTest, LeavingAFrameHidesTheTextBoxAtOnce) {
    startGame({Frame(10400).testo("20"), Frame(10500)}, roomRows());
    enterFrame(10400);
    ASSERT_EQ(shownText(), 20);
    vh::gotoScene(10500);
    // Step to the change itself (curtain closed at 250 ms, change at 350 ms).
    bool seenExit = false;
    for (int i = 0; i < 60 && !seenExit; ++i) {
        step(10, 10);
        seenExit = sceneName() == "10500";
    }
    ASSERT_TRUE(seenExit);
    EXPECT_EQ(vh::gameUI().boxTesto->alpha, 0);
    EXPECT_EQ(shownText(), std::nullopt);
}

TEST_F(RoomTest, OneAnalyticsHitAndALastVisitPerEntryEvenWhenEnteredAgainAtOnce) {
    std::vector<std::string> hits;
    startGame({Frame(10400)}, roomRows());
    VHScene::trackEvent = [&](const std::string& s) { hits.push_back(s); };
    enterFrame(10400);
    EXPECT_EQ(hits, (std::vector<std::string>{"10400"}));
    vh::vhdb().query("UPDATE tab_frame SET last_visit = 0 WHERE id_frame = 10400");
    enterFrame(10400);
    EXPECT_EQ(hits, (std::vector<std::string>{"10400", "10400"}));
    EXPECT_NE(vh::vhdb().getFrame(10400)->last_visit, 0);
}

// The one state write: the frame shown is redrawn once per write (also when
// the object is another frame's); with none shown, or a frame still being
// built, it only writes.
TEST_F(RoomTest, SetStateRedrawsTheFrameShownOnce) {
    std::string rows = objectSql(10401, 0) + Rule(10401, 0).look("OB_A", 100, 200, 100, 80) +
                       objectSql(100208, 0) +
                       Rule(100208, 0).look("OB_C", 500, 500, 60, 60) +
                       Rule(100208, -1).look("OB_C", 500, 500, 60, 60);
    startGame({Frame(10400), Frame(100200)}, rows);

    enterFrame(100200);
    RoomScene* r = room();
    ASSERT_TRUE(r->hotspotOf(100208));
    ASSERT_EQ(r->spritesNamed("OB_C").size(), 1u);
    uint64_t redraws = r->redraws;
    RoomScene::setState(100208, -1);
    EXPECT_EQ(state(100208), -1);
    EXPECT_EQ(r->redraws - redraws, 1u);
    EXPECT_EQ(r->hotspotOf(100208), nullptr);
    EXPECT_TRUE(r->spritesNamed("OB_C").empty());

    // Another frame shown: the write happens and that frame is redrawn unchanged.
    RoomScene::setState(100208, 0);
    enterFrame(10400);
    r = room();
    auto before = r->graficaOggettiContent;
    redraws = r->redraws;
    RoomScene::setState(100208, -1);
    EXPECT_EQ(state(100208), -1);
    EXPECT_EQ(r->redraws - redraws, 1u);
    EXPECT_NE(r->graficaOggettiContent, before);
    EXPECT_EQ(childNames(*r->graficaOggettiContent), (std::vector<std::string>{"OB_A"}));
    EXPECT_TRUE(r->hotspotOf(10401));
}

// Writes in one batch of the frame shown are one redraw, at its end; a batch
// of a frame that is not shown, or of none, redraws nothing.
TEST_F(RoomTest, StatesWrittenInOneBatchAreOneRedrawOfTheirFrameOnly) {
    startGame({Frame(10400), Frame(10500)}, roomRows());
    enterFrame(10400);
    RoomScene* r = room();
    struct Case {
        const char* name;
        std::string frame;
        uint64_t redraws;
    };
    for (const Case& c : {Case{"its frame", "10400", 1}, Case{"another frame", "10500", 0}, Case{"none", "", 0}}) {
        SCOPED_TRACE(c.name);
        RoomScene::setState(10401, 0);
        const uint64_t redraws = r->redraws;
        RoomScene::writeStates(c.frame, [&] {
            RoomScene::setState(10401, -1);
            RoomScene::writeStates("10500", [] { RoomScene::setState(10402, 1); });   // drawn with the outer one
            EXPECT_EQ(r->redraws, redraws);
            EXPECT_EQ(r->spritesNamed("OB_A").size(), 1u);
        });
        EXPECT_EQ(state(10401), -1);
        EXPECT_EQ(state(10402), 1);
        EXPECT_EQ(r->redraws - redraws, c.redraws);
        EXPECT_EQ(r->spritesNamed("OB_A").empty(), c.redraws == 1);
    }
    // A batch that writes nothing draws nothing.
    const uint64_t redraws = r->redraws;
    RoomScene::writeStates("10400", [] {});
    EXPECT_EQ(r->redraws, redraws);
}

// A frame writing while it is built (before its will-enter step draws it) and
// in its exit step: the states land, drawn by the will-enter step, and the
// frame that follows is not redrawn by the write of the one that left.
TEST_F(RoomTest, AFrameBeingBuiltOrLeavingOnlyWrites) {
    struct WritingRoom : RoomScene {
        uint64_t* redrawsAtWillEnter = nullptr;
        void onCreate(const engine::SceneEvent&) override { setState(10401, -1); }
        void onWillEnter(const engine::SceneEvent&) override { *redrawsAtWillEnter = redraws; }
        void onExit(const engine::SceneEvent&) override { setState(10401, 0); }
    };
    uint64_t redrawsAtWillEnter = 0;
    vh::registerRoom(10400, [&] {
        auto w = std::make_unique<WritingRoom>();
        w->redrawsAtWillEnter = &redrawsAtWillEnter;
        return w;
    });
    startGame({Frame(10400), Frame(10500)}, roomRows());
    enterFrame(10400);
    EXPECT_EQ(redrawsAtWillEnter, 1u);   // the will-enter step's own
    EXPECT_TRUE(room()->spritesNamed("OB_A").empty());
    enterFrame(10500);
    EXPECT_EQ(state(10401), 0);
    EXPECT_EQ(room()->redraws, 1u);
}

TEST_F(RoomTest, SetStateWithNoRoomSceneShownOnlyWrites) {
    startGame({Frame(10400)}, roomRows());
    ASSERT_EQ(room(), nullptr);   // the stand-in front end
    RoomScene::setState(10401, 1);
    EXPECT_EQ(state(10401), 1);
}

TEST_F(RoomTest, CustomObjOrderPlacesTheRoomScenesObjectsAmongTheSprites) {
    struct WaterRoom : RoomScene {
        std::shared_ptr<engine::Group> water = engine::Group::create();
        void configure() override {
            water->name = "water";
            customObjOrder[2] = water;
        }
    };
    vh::registerRoom(10400, [] { return std::make_unique<WaterRoom>(); });
    startGame({Frame(10400)}, roomRows());
    enterFrame(10400);
    RoomScene* r = room();
    EXPECT_EQ(childNames(*r->graficaOggettiContent), (std::vector<std::string>{"OB_A", "water", "OB_B", "OB_B"}));
    // Every redraw places it again; releasing the old content does not release it.
    RoomScene::setState(10401, -1);
    EXPECT_EQ(childNames(*r->graficaOggettiContent), (std::vector<std::string>{"OB_B", "water", "OB_B"}));
    EXPECT_FALSE(static_cast<WaterRoom*>(r)->water->removed());
}

TEST_F(RoomTest, ProgressRecordIsDecodedAndABadOneGivesAnEmptyRecord) {
    startGame({Frame(10400).params(R"({"isSolved":1,"actualSolution":[3,1,2]})"),
               Frame(10500).params("{not json"),
               Frame(10600).params("[1,2,3]")},
              roomRows());
    enterFrame(10400);
    EXPECT_EQ(room()->frameParams["isSolved"], 1);
    EXPECT_EQ(room()->frameParams["actualSolution"], nlohmann::json::array({3, 1, 2}));
    enterFrame(10500);
    ASSERT_EQ(sceneName(), "10500");
    EXPECT_TRUE(room()->frameParams.is_object());
    EXPECT_TRUE(room()->frameParams.empty());
    EXPECT_TRUE(console("progress record of frame 10500 does not decode"));
    enterFrame(10600);
    ASSERT_EQ(sceneName(), "10600");
    EXPECT_TRUE(room()->frameParams.is_object() && room()->frameParams.empty());
}

TEST_F(RoomTest, AFrameWithoutARowIsNotEnteredAndTheGameStaysWhereItWas) {
    startGame({Frame(10400)}, roomRows());
    enterFrame(10400);
    RoomScene* before = room();
    enterFrame(10999);
    EXPECT_EQ(sceneName(), "10400");
    EXPECT_EQ(room(), before);
    EXPECT_TRUE(console("frame 10999 has no row in tab_frame"));
    // The curtain opened again: later changes work.
    EXPECT_FALSE(vh::isChangingScene());
    EXPECT_EQ(vh::gameUI().fadeRect->alpha, 0);
    enterFrame(10400);
    EXPECT_EQ(sceneName(), "10400");
    EXPECT_NE(room(), before);
}

TEST_F(RoomTest, TheRegistryGivesFramesTheirOwnRoomSceneElseThePlainOne) {
    struct OwnRoom : RoomScene {};
    vh::registerRoom(10500, [] { return std::make_unique<OwnRoom>(); });
    startGame({Frame(10400), Frame(10500)}, roomRows());
    EXPECT_FALSE(vh::roomSceneFactory("menu"));
    EXPECT_TRUE(vh::roomSceneFactory("010400"));
    enterFrame("010400");
    ASSERT_NE(room(), nullptr);
    EXPECT_EQ(dynamic_cast<OwnRoom*>(room()), nullptr);
    enterFrame(10500);
    EXPECT_NE(dynamic_cast<OwnRoom*>(room()), nullptr);
}

TEST_F(RoomTest, SetOggettoInventarioCodes) {
    std::string rows = roomRows() + itemSql("sbarra_cancello", "121", "122") + itemSql("fx_key", "20", "21") +
                       itemSql("fx_rope", "22", "21");
    startGame({Frame(10400)}, rows);
    enterFrame(10400);
    auto& ui = vh::gameUI();
    VHScene::setOggettoInventario("sbarra_cancello", 3);
    EXPECT_TRUE(ui.getItemForKey("sbarra_cancello"));
    EXPECT_NE(shownText(), 121);
    VHScene::setOggettoInventario("fx_key", 2);
    EXPECT_TRUE(ui.getItemForKey("fx_key"));
    EXPECT_EQ(ui.inventoryItemSelected, "fx_key");
    EXPECT_EQ(shownText(), 20);
    VHScene::setOggettoInventario("fx_rope", 1);
    EXPECT_EQ(shownText(), 22);
    EXPECT_EQ(ui.inventoryItemSelected, "fx_key");
    VHScene::setOggettoInventario("fx_key", 0);
    // The selected item left the bag: nothing is selected any more.
    EXPECT_EQ(ui.inventoryItemSelected, "");
    VHScene::setOggettoInventario("fx_rope", std::nullopt);
    step(1000);
    EXPECT_FALSE(ui.getItemForKey("fx_key"));
    EXPECT_FALSE(ui.getItemForKey("fx_rope"));
    EXPECT_TRUE(ui.getItemForKey("sbarra_cancello"));
    // Any other code takes the item out; an item not in the bag stays out.
    VHScene::setOggettoInventario("sbarra_cancello", 7);
    VHScene::setOggettoInventario("fx_key", 0);
    step(1000);
    EXPECT_FALSE(ui.getItemForKey("sbarra_cancello"));
    EXPECT_FALSE(ui.getItemForKey("fx_key"));
}

TEST_F(RoomTest, AddPagineAddsEveryPageInOrderWithoutTheGlow) {
    startGame({Frame(10400)}, roomRows());
    enterFrame(10400);
    VHScene::addPagine("5;3;7");
    auto pages = vh::vhdb().getBookPage();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].id_pagina, 5);
    EXPECT_EQ(pages[1].id_pagina, 3);
    EXPECT_EQ(pages[2].id_pagina, 7);
    EXPECT_EQ(vh::gameUI().bookGlow->alpha, 0);
}

TEST_F(RoomTest, ExitReleasesTheSheetClearsTheParticlesAndTheDarknessField) {
    struct Seen {
        bool released = false, updating = true, darknessField = true;
        size_t emitters = 1;
    };
    auto seen = std::make_shared<Seen>();
    struct Room : RoomScene {
        std::shared_ptr<Seen> seen;
        void onCreate(const engine::SceneEvent&) override {
            engine::particles().createEmitter("E1", 640, 0, 0);
            engine::particles().startUpdates();
        }
        // After the base's exit and the end of the visit.
        void onDestroy(const engine::SceneEvent&) override {
            seen->released = sheetInfo.released() && !imageSheet;
            seen->updating = engine::particles().updating();
            // The next frame's create has run by now and holds the module.
            seen->darknessField = VHScene::darkness == &vh::darknessModule();
            seen->emitters = engine::particles().hasEmitter("E1") ? 1 : 0;
        }
    };
    vh::registerRoom(10400, [seen] {
        auto r = std::make_unique<Room>();
        r->seen = seen;
        return r;
    });
    // The next frame is a plain room, which starts no particles of its own.
    vh::registerRoom(10500, [] { return std::make_unique<vh::RoomScene>(); });
    startGame({Frame(10400), Frame(10500)}, roomRows());
    enterFrame(10400);
    ASSERT_TRUE(room()->sheetInfo);
    ASSERT_TRUE(room()->imageSheet);
    EXPECT_EQ(VHScene::darkness, &vh::darknessModule());
    enterFrame(10500);
    EXPECT_TRUE(seen->released);
    EXPECT_FALSE(seen->updating);
    EXPECT_TRUE(seen->darknessField);
    EXPECT_EQ(seen->emitters, 0u);
    // The next frame has the darkness module again.
    EXPECT_EQ(VHScene::darkness, &vh::darknessModule());
}

}  // namespace
}  // namespace scenetest
