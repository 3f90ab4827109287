#pragma once
// Tests that need a headless display and the scene manager.
#include <SDL.h>
#include <SDL_image.h>

#include <map>

#include "Support.h"
#include "engine/display/Display.h"
#include "engine/scene/Scene.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "runtime/hud/GameUI.h"

namespace vhtest {

// A scene that records when its steps ran and opens the curtain in its enter
// step, as every scene of the game does.
struct SceneLog {
    std::map<std::string, std::vector<std::pair<std::string, engine::Ms>>> steps;  // scene -> (step, time)
    std::optional<engine::Ms> time(const std::string& scene, const std::string& step) const {
        auto it = steps.find(scene);
        if (it == steps.end()) return std::nullopt;
        for (auto& s : it->second)
            if (s.first == step) return s.second;
        return std::nullopt;
    }
    int count(const std::string& scene, const std::string& step) const {
        auto it = steps.find(scene);
        int n = 0;
        if (it != steps.end())
            for (auto& s : it->second) n += s.first == step;
        return n;
    }
};

class LoggingScene : public engine::Scene {
public:
    explicit LoggingScene(SceneLog& log) : log_(log) {}
    void create(const engine::SceneEvent&) override { note("create"); }
    void willEnter(const engine::SceneEvent&) override { note("willEnter"); }
    void enter(const engine::SceneEvent&) override {
        note("enter");
        if (vh::hasGameUI()) vh::gameUI().sceneFadeOut();
    }
    void exit(const engine::SceneEvent&) override { note("exit"); }

private:
    void note(const char* step) { log_.steps[name].emplace_back(step, engine::now()); }
    SceneLog& log_;
};

class DisplayTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        engine::DisplayOptions o;
        o.headless = true;
        display = std::make_unique<engine::Display>(o);
    }
    void TearDown() override {
        display.reset();
        CoreTest::TearDown();
    }
    void registerLogging(const std::string& name) {
        engine::scenes().registerScene(name, [this] { return std::make_unique<LoggingScene>(log); });
    }
    // Steps the clock in frames of 10 ms up to the time t.
    void stepTo(engine::Ms t) {
        if (t > loop->now()) loop->step(t - loop->now(), 10);
    }

    SceneLog log;
    std::unique_ptr<engine::Display> display;
};

// Writes a PNG of w x h, transparent but for the given rectangles.
struct FilledRect {
    int x, y, w, h;
    uint8_t r, g, b;
};
inline void writePng(const std::string& path, int w, int h, const std::vector<FilledRect>& rects) {
    fs::create_directories(fs::path(path).parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    for (auto& f : rects) {
        SDL_Rect rc{f.x, f.y, f.w, f.h};
        SDL_FillRect(s, &rc, SDL_MapRGBA(s->format, f.r, f.g, f.b, 255));
    }
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

}  // namespace vhtest
