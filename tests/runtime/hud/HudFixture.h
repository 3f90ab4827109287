#pragma once
// A fresh game per test for the HUD and the sound tests: a headless display,
// private folders, the HUD's pictures, a text table, a small game database,
// short Ogg sounds, and the real start-up. The clock is driven by hand.
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/SceneChange.h"
#include "runtime/startup/Startup.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/GameUI.h"
#include "runtime/sound/SoundDirector.h"
#include "support/GameFixture.h"

namespace vhtest {

// A frame of the tests: logs its steps, carries the soundtrack attenuation of
// its frame row and opens the curtain in its enter step.
// For a frame id with a frame row it plays the row's soundtrack in its
// will-enter step, as the room scenes do.
class TestFrame : public LoggingScene, public vh::AttenuatedScene {
public:
    using LoggingScene::LoggingScene;
    void willEnter(const engine::SceneEvent& e) override {
        LoggingScene::willEnter(e);
        vh::NumId id(name);
        if (!id || !vh::hasGameUI()) return;
        auto row = vh::vhdb().getFrame(id);
        if (!row) return;
        attenuazioneBackgroundAudio = row->volume;
        vh::gameUI().soundtrackTable = vh::split(row->soundtrack, ',');
        vh::gameUI().playSoundtrack(row->volume);
    }
};

struct HudPicture {
    const char* name;
    int w, h;
};

// Every picture the HUD draws, at its size in the table of the HUD.
inline const std::vector<HudPicture> kHudPictures = {
    {"button_back", 175, 180},        {"button_back_glow", 175, 180},
    {"button_menu", 175, 180},        {"button_menu_glow", 175, 180},
    {"bag_closed", 184, 153},         {"bag_open", 182, 196},
    {"tray_inventory_book", 186, 125}, {"tray_inventory_book_glow", 186, 125},
    {"tray_inventory_book_glow@2x", 372, 250},
    {"inventory_item", 130, 104},     {"inventory_item_container", 806, 130},
    {"inventory_mask", 780, 104},     {"inventory_sx", 35, 104},
    {"inventory_dx", 35, 104},        {"glow_inventario", 130, 104},
    {"DI2_pop_up", 440, 440},
};

// Items of the fixture database: key, pick-up text id, description text id.
// Text i of the fixture table says "en <i>" and stays up i seconds.
struct FixtureItem {
    std::string key;
    int pickup, description;
};
inline std::vector<FixtureItem> fixtureItems(int n) {
    std::vector<FixtureItem> v;
    for (int i = 1; i <= n; ++i) v.push_back({"item" + std::to_string(i), 2, 10 + i});
    return v;
}

class HudTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        for (auto& p : kHudPictures) writePng(res + "/Grafica/" + p.name + ".png", p.w, p.h, {{0, 0, p.w, p.h, 90, 60, 30}});
        for (auto& it : fixtureItems(9)) writePng(res + "/Grafica/" + it.key + ".png", 100, 80, {{0, 0, 100, 80, 200, 10, 10}});
        fs::create_directories(res + "/fonts");
        fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", res + "/fonts/TriniganFG.ttf");
        writeFile(res + "/testi.json", makeTesti(40, kAllLangs).dump());
        // Short sounds for the players; the soundtrack tracks and the room
        // music are longer (they must outlast the fades of a test).
        for (auto n : {"sys_zaino_aperto", "sys_zaino_chiuso", "nuovo_indizio", "trg_click", "rnd_00_ululato1",
                       "rnd_00_ululato2", "rnd_01_cane1", "rnd_01_cane2", "rnd_01_cane3", "rnd_03_metalnoise",
                       "rnd_03_metalnoise2", "rnd_03_metalnoise3", "rnd_03_metalnoise4"})
            tone(n, 60);
        for (auto n : {"stk_menu", "stk_intro", "stk_A", "stk_B", "mx_1_solitude", "mx_3_same_blood",
                       "mx_9_evil_destiny", "amb_pioggia_interior", "trg_grammofono_musica_dentro",
                       "trg_grammofono_musica_fuori"})
            tone(n, 3000);
    }
    // Bounds in HUD coordinates (from the top-left corner of the view).
    static engine::Bounds hud(const engine::DisplayObject& o) {
        auto b = o.contentBounds();
        return {b.xMin - vh::_viewOriginX, b.yMin - vh::_viewOriginY, b.xMax - vh::_viewOriginX,
                b.yMax - vh::_viewOriginY};
    }
    // Where the HUD lies on a 1280 x 720 view at scale one (40 below the
    // canvas' top): with the bag shut, then once it has slid open.
    void expectPhoneViewPlaces() {
        EXPECT_EQ(ui->group->x, 0);
        EXPECT_EQ(ui->group->y, 40);
        auto back = hud(*ui->backButton);
        EXPECT_DOUBLE_EQ(back.xMin, 0);
        EXPECT_DOUBLE_EQ(back.yMin, 0);
        EXPECT_DOUBLE_EQ(back.xMax, 175);
        EXPECT_DOUBLE_EQ(back.yMax, 180);
        EXPECT_DOUBLE_EQ(hud(*ui->menuButton).xMin, 1105);
        EXPECT_DOUBLE_EQ(hud(*ui->bagClosedButton).yMin, 567);
        EXPECT_DOUBLE_EQ(hud(*ui->bagOpenButton).yMin, 524);
        EXPECT_DOUBLE_EQ(ui->inventory.group->x, -1066);
        EXPECT_DOUBLE_EQ(ui->itemDescription->contentBounds().yMax - vh::_viewOriginY, 564);
        EXPECT_DOUBLE_EQ(ui->bookButton->x, -186);   // parked off the left edge
        EXPECT_DOUBLE_EQ(hud(*ui->bookButton).yMin, 524);

        ui->openInventory();
        stepTo(loop->now() + 600);
        auto book = hud(*ui->bookButton);
        EXPECT_DOUBLE_EQ(book.xMin, 1094);
        EXPECT_DOUBLE_EQ(book.yMin, 524);
        EXPECT_DOUBLE_EQ(ui->bookGlow->x, ui->bookButton->x);
        auto strip = hud(*ui->inventory.scrollView);
        EXPECT_DOUBLE_EQ(strip.xMin, 250);
        EXPECT_DOUBLE_EQ(strip.xMax, 1030);
        EXPECT_DOUBLE_EQ(strip.yMin, 574);
        EXPECT_DOUBLE_EQ(strip.yMax, 678);
    }
    // The database with these frames (id, back, soundtrack, volume) and, held
    // in the bag, the first `held` of the fixture items (9 rows in all).
    struct FrameSpec {
        int64_t id;
        int64_t back = 0;
        std::string soundtrack;
        double volume = 1;
    };
    void makeGameDb(const std::vector<FrameSpec>& frames, int held = 0) {
        std::string rows;
        for (auto& f : frames)
            rows += "INSERT INTO tab_frame (id_frame, grafica, testo, volume, back, soundtrack) VALUES (" +
                    std::to_string(f.id) + ", 'bg', '', " + std::to_string(f.volume) + ", " + std::to_string(f.back) +
                    ", '" + f.soundtrack + "');\n";
        int pos = 2;
        auto items = fixtureItems(9);
        for (size_t i = 0; i < items.size(); ++i) {
            const bool in = static_cast<int>(i) < held;
            rows += "INSERT INTO tab_inventario VALUES ('" + items[i].key + "', " + (in ? "1" : "0") + ", " +
                    std::to_string(in ? pos++ : 0) + ", '" + std::to_string(items[i].pickup) + "', '" +
                    std::to_string(items[i].description) + "');\n";
        }
        makeDb(res + "/Corvellan.sqlite", rows);
    }

    // The real start-up, first scene `first` (registered here as a frame).
    void startGame(const std::string& first = "start", vh::StartupOptions o = {}) {
        for (auto& f : frames_) registerFrame(std::to_string(f));
        registerFrame(first);
        for (auto n : {"menu", "libro", "intro"}) registerFrame(n);
        o.firstScene = first;
        androidPhone(o);
        // The game's steps; the scenes are the ones registered here.
        vh::StartupSteps steps = vh::gameStartupSteps();
        steps.registerScenes = nullptr;
        rt = vh::startup(o, steps);
        ui = &rt->ui();
        // A game under way plays on the player's copy of the database.
        rt->db().createUserDataIfNeeded();
        stepTo(loop->now() + 1000);
    }
    void frames(std::vector<int64_t> ids) { frames_ = std::move(ids); }
    void registerFrame(const std::string& name) {
        if (engine::scenes().hasScene(name)) return;
        engine::scenes().registerScene(name, [this] {
            auto s = std::make_unique<TestFrame>(log);
            return s;
        });
    }

    // Draws the HUD on a visible area of w x h at that scale and shows it.
    void drawHud(double w = 1280, double h = 800, double scale = 1, bool showIt = true) {
        vh::_viewOriginX = (1280 - w) / 2;
        vh::_viewOriginY = (800 - h) / 2;
        vh::_viewW = w;
        vh::_viewH = h;
        ui->scale = scale;
        ui->draw();
        if (showIt) ui->show(0);
    }

    // Goes to a scene through the curtain and waits until it is open.
    void go(const vh::SceneName& name) {
        vh::gotoScene(name);
        stepTo(loop->now() + 1500);
    }

    // A whole tap at a canvas point; whether the touch's began was consumed.
    bool tap(double x, double y) {
        bool c = engine::input().injectTouch("began", x, y);
        engine::input().injectTouch("ended", x, y);
        return c;
    }
    // Centre of an object on the canvas.
    static std::pair<double, double> centre(const engine::DisplayObject& o) {
        auto b = o.contentBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }

    TestFrame* frame() { return dynamic_cast<TestFrame*>(engine::scenes().currentScene()); }

    vh::GameUI* ui = nullptr;
    std::vector<int64_t> frames_;
};

}  // namespace vhtest
