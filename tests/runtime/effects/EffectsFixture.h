#pragma once
// A fresh game per test for the atmosphere effects: a headless display,
// private folders, the pictures and short Ogg sounds the effects name, the
// game's particle records, a small game database, and the real start-up. The clock is driven by hand
// and the generator is seeded, so every run draws the same numbers.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/particles/Particles.h"
#include "engine/scene/Scene.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/Settings.h"
#include "runtime/core/Sheets.h"
#include "runtime/startup/Startup.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/GameUI.h"
#include "support/GameFixture.h"

namespace effectstest {

using namespace vhtest;

// A view of the tests: a scene with one layer for the effects.
class ViewScene : public engine::Scene {
public:
    void create(const engine::SceneEvent&) override {
        layer = engine::Group::create();
        view->insert(layer);
    }
    void enter(const engine::SceneEvent&) override {
        if (vh::hasGameUI()) vh::gameUI().sceneFadeOut();
    }
    std::shared_ptr<engine::Group> layer;
};

// One sheet frame of a test descriptor: its name, size and place on the
// 1280 x 800 canvas.
struct SheetEntry {
    std::string name;
    int w, h, sourceX, sourceY;
};

class EffectsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        loop->random().seed(20240601);
        writeFile(res + "/testi.json", makeTesti(5, kAllLangs).dump());
        for (auto p : {"Grafica/NC_00_cielo.png", "Grafica/NC_00_luna.png", "Grafica/NC_00_nubi.png",
                       "darkness/00_flash.png", "Grafica/lampo_custom.png", "Grafica/fulmine1.png",
                       "Grafica/fulmine2.png", "Grafica/fulmine3.png"})
            writePng(res + "/" + p, 8, 8, {{0, 0, 8, 8, 200, 200, 220}});
        for (auto n : {"rnd_tuono_interno_1", "rnd_tuono_interno_2", "tuono_solo", "rnd_01_tuono1", "rnd_01_tuono2",
                       "rnd_02_animal1", "rnd_02_animal2", "rnd_02_animal3", "trg_flash"})
            tone(n, 60);
        tone("amb_fire", 400);
        // The game's particle records, as the build made them.
        std::error_code ec;
        std::filesystem::copy_file(std::string(VH_BUILD_DIR) + "/resources/particles.json", res + "/particles.json", ec);
    }
    void TearDown() override {
        rt.reset();
        GameTest::TearDown();
    }

    // A descriptor TP.<id> with trimmed frames and its atlas.
    void writeSheet(const std::string& id, const std::vector<SheetEntry>& entries) {
        nlohmann::json frames = nlohmann::json::array(), index = nlohmann::json::object();
        int x = 2;
        for (size_t i = 0; i < entries.size(); ++i) {
            const auto& e = entries[i];
            frames.push_back({{"x", x}, {"y", 2}, {"width", e.w}, {"height", e.h}, {"sourceX", e.sourceX},
                              {"sourceY", e.sourceY}, {"sourceWidth", 1280}, {"sourceHeight", 800}});
            index[e.name] = static_cast<int>(i) + 1;
            x += e.w + 2;
        }
        nlohmann::json d = {{"sheet", {{"frames", frames}, {"sheetContentWidth", x}, {"sheetContentHeight", 600}}},
                            {"frameIndex", index}};
        writeFile(res + "/TP/" + id + ".json", d.dump());
        writePng(res + "/TP/" + id + ".png", x, 600, {{0, 0, x, 600, 180, 120, 60}});
    }

    // The database: objects (id, state) of the given frames.
    void makeGameDb(const std::vector<std::pair<int64_t, int>>& objects) {
        std::string rows;
        for (auto& [id, state] : objects)
            rows += "INSERT INTO tab_oggetti VALUES (" + std::to_string(id) + ", " + std::to_string(state) + ", " +
                    std::to_string(id / 100 * 100) + ");\n";
        makeDb(res + "/Corvellan.sqlite", rows);
    }

    // The real start-up with views of these names, then the first one shown.
    void startGame(const std::vector<std::string>& views) {
        for (auto& v : views) engine::scenes().registerScene(v, [] { return std::make_unique<ViewScene>(); });
        vh::StartupOptions o;
        o.firstScene = views.front();
        androidPhone(o);
        rt = vh::startup(o, {});
        // A game under way: the player's copy of the database.
        ASSERT_TRUE(vh::vhdb().createUserDataIfNeeded());
        stepTo(loop->now() + 1000);
    }
    // Goes to a view through the curtain and waits until it is open.
    void go(const std::string& name) {
        vh::gotoScene(name);
        stepTo(loop->now() + 1500);
        ASSERT_EQ(engine::scenes().currentName(), name);
    }
    ViewScene& view() { return *dynamic_cast<ViewScene*>(engine::scenes().currentScene()); }

    // The channels (3..32) playing a sound whose file name holds `name`.
    std::vector<int> channelsPlaying(const std::string& name) {
        std::vector<int> out;
        auto& a = engine::audio();
        for (int c = 3; c <= engine::Audio::kChannels; ++c) {
            auto s = a.soundOn(c);
            if (s && a.isChannelActive(c) && s->path().find(name) != std::string::npos) out.push_back(c);
        }
        return out;
    }
    // Steps one frame of 10 ms at a time while pred is false, up to `ms`.
    bool stepUntil(const std::function<bool()>& pred, engine::Ms ms) {
        const engine::Ms end = loop->now() + ms;
        while (!pred()) {
            if (loop->now() >= end) return false;
            loop->step(10, 10);
        }
        return true;
    }
};

}  // namespace effectstest
