#pragma once
// The real game, headless, on a small fixture database: a fresh loop, display
// and runtime per test, fresh folders (DisplayTest), the shipped resources
// (pictures of the HUD, sounds, texts) with the fixture's own frame pictures
// and sheet laid over them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/display/Display.h"
#include "engine/input/Input.h"
#include "engine/loop/Loop.h"
#include "engine/particles/Particles.h"
#include "engine/scene/Scene.h"
#include "rooms/RoomRegistry.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/Settings.h"
#include "runtime/startup/Startup.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/GameUI.h"
#include "runtime/scene/VHScene.h"
#include "tests/runtime/core/DisplaySupport.h"
#include "tests/runtime/core/Support.h"
#include "support/GameSetup.h"

namespace scenetest {

namespace fs = std::filesystem;

inline std::string q(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

inline std::string num(double v) {
    std::ostringstream ss;
    ss.precision(17);
    ss << v;
    return ss.str();
}

// A row of tab_frame, written as Frame(10400).testo("20").back(10000).
struct Frame {
    explicit Frame(int64_t frameId) : id(frameId) {}
    Frame& grafica(std::string v) { grafica_ = std::move(v); return *this; }
    Frame& params(std::string v) { params_ = std::move(v); return *this; }
    Frame& testo(std::string v) { testo_ = std::move(v); return *this; }
    Frame& volume(double v) { volume_ = v; return *this; }
    Frame& back(int64_t v) { back_ = v; return *this; }
    Frame& soundtrack(std::string v) { soundtrack_ = std::move(v); return *this; }
    std::string sql() const {
        return "INSERT INTO tab_frame VALUES (" + std::to_string(id) + "," + q(grafica_) + "," +
               (params_ ? q(*params_) : std::string("NULL")) + ",0," + q(testo_) + "," + num(volume_) + "," +
               std::to_string(back_) + "," + q(soundtrack_) + ");\n";
    }
    int64_t id;
    std::string grafica_ = "fx_bg";
    std::optional<std::string> params_;
    std::string testo_;
    double volume_ = 1;
    int64_t back_ = 0;
    std::string soundtrack_;
};

// An object of tab_oggetti; its frame is its id with the last two digits 0.
inline std::string objectSql(int64_t id, int state) {
    return "INSERT INTO tab_oggetti VALUES (" + std::to_string(id) + "," + std::to_string(state) + "," +
           std::to_string(id / 100 * 100) + ");\n";
}

// A row of tab_stati, a rule with the look of the state it belongs to:
// Rule(10401, 0).look("OB_A", 100, 200, 100, 80).text("20").set("010402=1").
struct Rule {
    Rule(int64_t objectId, int stateId) : obj(objectId), state(stateId) {}
    Rule& need(std::string v) { richiedeStato = std::move(v); return *this; }
    Rule& item(std::string v) { richiedeItem = std::move(v); return *this; }
    Rule& text(std::string v) { conTesto = std::move(v); return *this; }
    Rule& easy(std::string v) { conTestoEasy = std::move(v); return *this; }
    Rule& audio(std::string v, double vol = 1) { conAudio = std::move(v); volume = vol; return *this; }
    Rule& set(std::string v) { setStato = std::move(v); return *this; }
    Rule& items(std::string v) { setItem = std::move(v); return *this; }
    Rule& pages(std::string v) { addPagine = std::move(v); return *this; }
    Rule& go(std::string v) { vaiFrame = std::move(v); return *this; }
    Rule& look(std::string g, double x, double y, double w, double h) {
        grafica = std::move(g);
        X = x; Y = y; W = w; H = h;
        return *this;
    }
    Rule& area(double x, double y, double w, double h) { return look("", x, y, w, h); }
    operator std::string() const {
        return "INSERT INTO tab_stati VALUES (" + std::to_string(obj) + "," + std::to_string(state) + "," +
               q(richiedeStato) + "," + q(richiedeItem) + "," + q(conTesto) + "," + q(conTestoEasy) + "," +
               q(conAudio) + "," + num(volume) + "," + q(setStato) + "," + q(setItem) + "," +
               (addPagine ? q(*addPagine) : std::string("NULL")) + "," + q(vaiFrame) + "," + q(grafica) + "," +
               num(X) + "," + num(Y) + "," + num(W) + "," + num(H) + ");\n";
    }
    int64_t obj;
    int state;
    std::string richiedeStato, richiedeItem, conTesto, conTestoEasy, conAudio;
    double volume = 1;
    std::string setStato, setItem;
    std::optional<std::string> addPagine;
    std::string vaiFrame, grafica;
    double X = 0, Y = 0, W = 0, H = 0;
};
inline std::string operator+(const std::string& a, const Rule& r) { return a + static_cast<std::string>(r); }
inline std::string operator+(const Rule& r, const std::string& b) { return static_cast<std::string>(r) + b; }
inline std::string operator+(const Rule& a, const Rule& b) { return static_cast<std::string>(a) + static_cast<std::string>(b); }

inline std::string itemSql(const std::string& key, const std::string& pickup, const std::string& description) {
    return "INSERT INTO tab_inventario VALUES (" + q(key) + ",0,0," + q(pickup) + "," + q(description) + ");\n";
}

// The fixture sheet: three trimmed sheet frames on a 1280 x 800 canvas.
struct SheetFrameSpec {
    std::string name;
    int x, y, w, h;             // place in the atlas
    int sourceX, sourceY;       // place on the canvas
    uint8_t r, g, b;
};
inline const std::vector<SheetFrameSpec>& fixtureSheet() {
    static const std::vector<SheetFrameSpec> s = {
        {"OB_A", 0, 0, 100, 80, 100, 200, 220, 40, 40},
        {"OB_B", 100, 0, 120, 60, 300, 220, 40, 220, 40},
        {"OB_C", 220, 0, 60, 60, 500, 500, 40, 40, 220},
    };
    return s;
}

class RoomTest : public vhtest::DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // Sound on the game clock, as in a headless run of the game.
        loop->setHeadless(true);
        fs::create_directories(docs);
        fs::create_directories(tmp);
        shipped = std::string(VH_BUILD_DIR) + "/resources";
        ASSERT_TRUE(fs::exists(shipped + "/testi.json")) << "build the resources first: " << shipped;
        linkResources();
        vh::clearRegisteredRooms();
        vh::VHScene::trackEvent = nullptr;
    }

    void TearDown() override {
        runtime.reset();
        DisplayTest::TearDown();
        vh::clearRegisteredRooms();
        vh::VHScene::trackEvent = nullptr;
        vh::VHScene::darkness = nullptr;
    }

    // The resource folder: the shipped one, entry by entry, with real folders
    // for the pictures and sheets so that the fixture can add its own.
    void linkResources() {
        fs::create_directories(res);
        for (const auto& e : fs::directory_iterator(shipped)) {
            const std::string name = e.path().filename().string();
            if (name == "TP" || name == "Grafica" || name == "darkness") {
                fs::create_directories(res + "/" + name);
                for (const auto& f : fs::directory_iterator(e.path()))
                    fs::create_symlink(f.path(), res + "/" + name + "/" + f.path().filename().string());
            } else {
                fs::create_symlink(e.path(), res + "/" + name);
            }
        }
        // Pictures of the fixture frames: a background with and without a
        // darkness picture.
        vhtest::writePng(res + "/Grafica/fx_bg.png", 1280, 800, {{0, 0, 1280, 800, 90, 90, 90}});
        vhtest::writePng(res + "/Grafica/fx_nodark.png", 1280, 800, {{0, 0, 1280, 800, 60, 60, 120}});
        vhtest::writePng(res + "/darkness/fx_bg.png", 1280, 800, {{0, 0, 1280, 800, 0, 0, 0}});
    }

    // Gives a fixture frame the fixture sheet as its TP.<id>, packed at
    // sheetScale times the design size (a "scale" entry when not 1).
    void writeSheet(int64_t frameId) {
        const std::string base = res + "/TP/" + std::to_string(frameId);
        nlohmann::json frames = nlohmann::json::array(), index = nlohmann::json::object();
        std::vector<vhtest::FilledRect> rects;
        const int k = sheetScale;
        int i = 1;
        for (const auto& f : fixtureSheet()) {
            frames.push_back({{"x", f.x * k},
                              {"y", f.y * k},
                              {"width", f.w * k},
                              {"height", f.h * k},
                              {"sourceX", f.sourceX * k},
                              {"sourceY", f.sourceY * k},
                              {"sourceWidth", 1280 * k},
                              {"sourceHeight", 800 * k}});
            index[f.name] = i++;
            rects.push_back({f.x * k, f.y * k, f.w * k, f.h * k, f.r, f.g, f.b});
        }
        nlohmann::json j = {
            {"sheet", {{"frames", frames}, {"sheetContentWidth", 512 * k}, {"sheetContentHeight", 128 * k}}},
            {"frameIndex", index}};
        if (k != 1) j["scale"] = k;
        fs::remove(base + ".json");
        fs::remove(base + ".png");
        vhtest::writeFile(base + ".json", j.dump());
        vhtest::writePng(base + ".png", 512 * k, 128 * k, rects);
    }
    int sheetScale = 1;

    // Makes the fixture database (the player's copy), gives every fixture
    // frame its sheet, starts the game on the stand-in front end and draws
    // the HUD.
    void startGame(const std::vector<Frame>& frames, const std::string& rows, bool dev = false) {
        std::string sql;
        for (const auto& f : frames) {
            sql += f.sql();
            writeSheet(f.id);
        }
        vhtest::makeDb(docs + "/Corvellan.sqlite", sql + rows);
        vh::StartupOptions o = vhtest::desktopStartup(res, docs, tmp);
        o.devMode = dev;
        o.is_iPad = false;
        runtime = vh::startup(o, vhtest::gameBehindStandIn());
        ASSERT_TRUE(runtime);
        loop->setConsoleEcho(false);
        step(1000);
        vh::gameUI().draw();
        vh::gameUI().show(0);
        step(50);
    }

    // Starts the shipped game as a headless run does (sound on the game
    // clock, so a busy machine cannot end a sound early), draws the HUD and
    // makes the player's data: the state a new game's first frame finds.
    void startShippedGame(bool echo = false) {
        loop->setHeadless(true);
        runtime = vh::startup(vhtest::desktopStartup(shipped, docs, tmp), vhtest::gameBehindStandIn());
        ASSERT_TRUE(runtime);
        loop->setConsoleEcho(echo);
        step(1000);
        vh::gameUI().draw();
        vh::gameUI().show(0);
        ASSERT_TRUE(vh::vhdb().createUserDataIfNeeded());
    }

    void step(engine::Ms ms, engine::Ms frame = 1000.0 / 60.0) { loop->step(ms, frame); }

    // Asks for a frame and lets the change run to the end (curtain open).
    void enterFrame(const vh::SceneName& name) {
        // A change still opening its curtain would drop the request.
        for (int i = 0; i < 100 && vh::isChangingScene(); ++i) step(10, 10);
        vh::gotoScene(name);
        step(1000);
    }

    vh::RoomScene* room() const { return vh::VHScene::current(); }
    std::string sceneName() const { return engine::scenes().currentName(); }

    // A tap at the centre of an object's hotspot: began, a frame, ended, a
    // frame. False when the object has no hotspot.
    bool tapObject(int64_t objectId) {
        auto* r = room();
        auto h = r ? r->hotspotOf(objectId) : nullptr;
        if (!h) return false;
        auto b = h->contentBounds();
        double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
        engine::input().injectTouch("began", x, y);
        step(1000.0 / 60.0);
        engine::input().injectTouch("ended", x, y);
        step(1000.0 / 60.0);
        return true;
    }

    std::optional<int> state(int64_t objectId) { return vh::vhdb().getOggettoStato(objectId); }
    std::optional<int64_t> shownText() const { return vh::gameUI().shownTextId(); }

    int consoleCount(const std::string& text) const {
        int n = 0;
        for (const auto& l : loop->consoleLines()) n += l.find(text) != std::string::npos;
        return n;
    }

    std::string shipped;
    std::unique_ptr<vh::Runtime> runtime;
};

}  // namespace scenetest
