#pragma once
// A fresh game per test for the front-end screens: the real start-up on the
// resource folder the build made, private documents and temporary folders,
// a headless display and the clock driven by hand. Frames the menu leads to
// are stood in by logging scenes that open the curtain.
#include <sqlite3.h>

#include <functional>

#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/particles/Particles.h"
#include "app/GameStartup.h"
#include "frontend/Intro.h"
#include "frontend/Menu.h"
#include "runtime/core/SceneChange.h"
#include "runtime/startup/Startup.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/GameUI.h"
#include "runtime/sound/SoundDirector.h"
#include "support/GameFixture.h"

namespace fetest {

namespace fs = std::filesystem;

inline const std::string kResources = std::string(VH_BUILD_DIR) + "/resources";

class FrontendTest : public vhtest::GameTest {
protected:
    // How many objects of that name the stage holds.
    static int countNamed(const std::string& name) {
        std::function<int(engine::Group&)> count = [&](engine::Group& g) {
            int n = 0;
            for (const auto& c : g.children()) {
                n += c->name == name && !c->removed();
                if (auto sub = std::dynamic_pointer_cast<engine::Group>(c)) n += count(*sub);
            }
            return n;
        };
        return count(engine::Display::current().stage());
    }
    void SetUp() override {
        GameTest::SetUp();
        engine::files().setResourceDir(kResources);
        ASSERT_TRUE(fs::exists(kResources + "/Corvellan.sqlite")) << "the resource folder is not built";
    }
    // The game's start-up (app/GameStartup.h); the frames in `standIns` are
    // logging scenes.
    void start(vh::StartupOptions o = {}, std::vector<std::string> standIns = {"10000", "20000", "110000"}) {
        o.deviceLang = o.deviceLang.value_or("en");
        vh::StartupSteps steps = vh::gameStartupSteps();
        steps.registerScenes = [this, game = steps.registerScenes, standIns] {
            game();
            for (auto& name : standIns) registerLogging(name);
        };
        rt = vh::startup(o, steps);
    }

    // A settings file, so that this run is not the first one.
    void notFirstRun() { vhtest::writeFile(docs + "/settings.json", R"({"versione":"1.8.1","lang":"en"})"); }

    // The player's copy of the database with these frames entered, the last
    // one last.
    void visited(const std::vector<int64_t>& frames) {
        fs::create_directories(docs);
        fs::copy_file(kResources + "/Corvellan.sqlite", docs + "/Corvellan.sqlite",
                      fs::copy_options::overwrite_existing);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((docs + "/Corvellan.sqlite").c_str(), &db), SQLITE_OK);
        int64_t t = 1700000000;
        for (int64_t f : frames) {
            std::string sql = "UPDATE tab_frame SET last_visit = " + std::to_string(t++) +
                              " WHERE id_frame = " + std::to_string(f) + ";";
            ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        sqlite3_close(db);
    }

    vh::IntroScene* intro() { return dynamic_cast<vh::IntroScene*>(engine::scenes().currentScene()); }
    vh::MenuScene* menu() { return dynamic_cast<vh::MenuScene*>(engine::scenes().currentScene()); }
    std::string scene() const { return vh::currentSceneName(); }

    // Steps in frames of 4 ms (every time of the cinematic is a multiple of
    // 4 ms from its start) until the time t.
    void stepTo(engine::Ms t) {
        if (t > loop->now()) loop->step(t - loop->now(), 4);
    }
    void stepFor(engine::Ms ms) { stepTo(loop->now() + ms); }

    // Until the cinematic has started its timeline; false after 2 s.
    bool untilIntroStarts() {
        for (int i = 0; i < 500 && !(intro() && intro()->startTime); ++i) stepFor(4);
        return intro() && intro()->startTime;
    }
    // The time of the cinematic, from its step A.
    void introAt(engine::Ms t) { stepTo(*introStart + t); }
    void beginIntro() {
        ASSERT_TRUE(untilIntroStarts());
        introStart = *intro()->startTime;
    }

    // Start-up, the cinematic skipped, the menu shown with its curtain open.
    void toMenu(vh::StartupOptions o = {}) {
        start(o);
        beginIntro();
        introAt(1000);
        tap(640, 400);
        stepFor(1500);
        ASSERT_EQ(scene(), "menu");
    }

    void tap(double x, double y) {
        engine::input().injectTouch("began", x, y);
        stepFor(4);
        engine::input().injectTouch("ended", x, y);
        stepFor(4);
    }

    std::optional<engine::Ms> introStart;
};

}  // namespace fetest
