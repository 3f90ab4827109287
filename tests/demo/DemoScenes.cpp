/*
 * Sets up two small rooms from plain shapes and switches between them behind a black rectangle
 * that sits on the stage itself, outside both scenes. A button ends in gotoScene, which fades that
 * rectangle in, waits, and hands over to the scene manager; the entering scene then fades it out
 * again and clears the changing flag. Tap count, flag and curtain live in a service of the loop,
 * so they outlast the scene objects that use them. start must run first, because it registers the
 * scenes and creates the curtain that each tween works on.
 */
#include "demo/DemoScenes.h"

#include <SDL.h>

#include <memory>

#include "app/App.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"

namespace demo {

namespace {

DemoState& state() { return engine::loop().service<DemoState>(); }

// The position is the centre: the 1280 x 800 background is placed at 640, 400 to cover 0 to 1280
// and 0 to 800. The name is what scripts use to find the object.
std::shared_ptr<engine::Rect> addRect(engine::Group& g, const std::string& name, double x, double y, double w,
                                      double h, engine::Color c) {
    auto r = engine::Rect::create(x, y, w, h);
    r->x = x;
    r->y = y;
    r->fill = c;
    r->name = name;
    g.insert(r);
    return r;
}

std::shared_ptr<engine::Text> addText(engine::Group& g, const std::string& name, const std::string& text, double x,
                                      double y, double size) {
    engine::TextOptions o;
    o.text = text;
    o.size = size;
    auto t = engine::Text::create(o);
    t->x = x;
    t->y = y;
    t->name = name;
    g.insert(t);
    return t;
}

// A button: a grey rectangle with a label that acts when a touch ends on it.
void addButton(engine::Group& g, const std::string& name, const std::string& label, std::function<void()> action) {
    auto b = addRect(g, name, Layout::buttonX, Layout::buttonY, Layout::buttonW, Layout::buttonH, {0.5f, 0.5f, 0.5f, 1});
    addText(g, name + "-label", label, Layout::buttonX, Layout::buttonY, 32);
    // The listener claims every phase by returning true, but only Ended runs the action, so
    // pressing alone changes nothing.
    b->addTouchListener([action = std::move(action)](const engine::TouchEvent& e) {
        if (e.phase == engine::TouchPhase::Ended) action();
        return true;
    });
}

// A two-frame sheet drawn in memory: frame 1 a yellow and black checker,
// frame 2 a blue and white one, 128 x 128 each, side by side.
std::shared_ptr<engine::ImageSheet> makeSheet() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 128, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    const Uint32 colours[2][2] = {{SDL_MapRGBA(s->format, 240, 200, 0, 255), SDL_MapRGBA(s->format, 0, 0, 0, 255)},
                                  {SDL_MapRGBA(s->format, 30, 60, 220, 255), SDL_MapRGBA(s->format, 255, 255, 255, 255)}};
    for (int f = 0; f < 2; ++f)
        for (int cy = 0; cy < 4; ++cy)
            for (int cx = 0; cx < 4; ++cx) {
                SDL_Rect r{f * 128 + cx * 32, cy * 32, 32, 32};
                // The parity of column plus row picks the colour. For f = 1, cx = 2, cy = 1 the
                // cell starts at x = 128 + 64 = 192, y = 32, and 3 % 2 = 1 makes it white.
                SDL_FillRect(s, &r, colours[f][(cx + cy) % 2]);
            }
    auto tex = engine::Texture::fromSurface(s);
    // Freed before the texture is checked, so the surface is released on both paths.
    SDL_FreeSurface(s);
    if (!tex) return nullptr;
    std::vector<engine::SheetFrame> frames(2);
    frames[0] = {0, 0, 128, 128};
    frames[1] = {128, 0, 128, 128};
    return engine::ImageSheet::create(tex, frames);
}

// The curtain opens again; called from each scene's enter step.
void openCurtain() {
    auto& st = state();
    engine::TweenOptions o;
    o.time = kCurtainOpenMs;
    o.onComplete = [] { state().changing = false; };
    engine::loop().service<engine::Tweens>().to(st.curtain, {{"alpha", 0}}, o);
}

class SceneA : public engine::Scene {
public:
    void create(const engine::SceneEvent&) override {
        addRect(*view, "background", 640, 400, 1280, 800, {0.05f, 0.08f, 0.25f, 1});
        addText(*view, "title", "Scene A", 640, 80, 48);
        auto& st = state();
        target_ = addRect(*view, "target", Layout::targetX, Layout::targetY, Layout::targetW, Layout::targetH, {});
        label_ = addText(*view, "target-label", "", Layout::targetX, Layout::targetY + 160, 32);
        // The count comes from the shared state, so a newly built scene shows the taps of earlier
        // visits. It needs target_ and label_, hence its place after both.
        show(st.taps);
        target_->addTouchListener([this](const engine::TouchEvent& e) {
            if (e.phase == engine::TouchPhase::Ended) show(++state().taps);
            return true;
        });
        addButton(*view, "next", "next", [] { gotoScene("demoB"); });
    }
    void enter(const engine::SceneEvent&) override { openCurtain(); }

private:
    void show(int taps) {
        target_->fill = taps > 0 ? engine::Color{0.1f, 0.8f, 0.2f, 1} : engine::Color{0.85f, 0.1f, 0.1f, 1};
        label_->setText("Taps: " + std::to_string(taps));
    }
    std::shared_ptr<engine::Rect> target_;
    std::shared_ptr<engine::Text> label_;
};

class SceneB : public engine::Scene {
public:
    void create(const engine::SceneEvent&) override {
        addRect(*view, "background", 640, 400, 1280, 800, {0.25f, 0.05f, 0.05f, 1});
        addText(*view, "title", "Scene B", 640, 80, 48);
        sheet_ = makeSheet();
        // Without a sheet the room still works, only without its two images.
        if (sheet_) {
            for (int f = 1; f <= 2; ++f) {
                auto img = engine::Image::create(sheet_, f);
                // Frames count from 1, which puts the images at x = 450 and x = 700.
                img->x = 200 + 250 * f;
                img->y = 400;
                img->name = "sheet-" + std::to_string(f);
                view->insert(img);
            }
        }
        addButton(*view, "back", "back", [] { gotoScene("demoA"); });
    }
    void enter(const engine::SceneEvent&) override { openCurtain(); }

private:
    std::shared_ptr<engine::ImageSheet> sheet_;
};

bool startDemo(vh::app::StartupContext&) {
    start();
    return true;
}

// Kept for its side effect: initialising this constant registers the "demo" startup before anyone
// asks for it by name.
[[maybe_unused]] const bool registered = vh::app::registerStartup("demo", startDemo);

}  // namespace

void start() {
    auto& scenes = engine::scenes();
    scenes.registerScene("demoA", [] { return std::make_unique<SceneA>(); });
    scenes.registerScene("demoB", [] { return std::make_unique<SceneB>(); });
    auto& st = state();
    st.taps = 0;
    st.changing = false;
    // Above the scenes (the scene manager's root is at the bottom).
    st.curtain = addRect(engine::Display::current().stage(), "curtain", 640, 400, 1280, 800, {0, 0, 0, 1});
    st.curtain->alpha = 0;
    // Goes straight to the scene manager, so the first room appears without a closing curtain.
    scenes.gotoScene("demoA");
}

void gotoScene(const std::string& name) {
    auto& st = state();
    if (st.changing) {
        engine::print("demo: change under way");
        return;
    }
    // Set before the tween starts, so a second tap during the closing finds it and is turned away.
    // Only the end of openCurtain's tween clears it.
    st.changing = true;
    engine::TweenOptions o;
    o.time = kCurtainCloseMs;
    // The name is captured by value because the caller's string may be gone when the tween ends
    // 250 ms later, and again when the timer fires after another 100 ms.
    o.onComplete = [name] {
        engine::timers().performWithDelay(kCurtainHoldMs,
                                          [name] { engine::scenes().gotoScene(name, "crossFade", kEffectMs); });
    };
    engine::loop().service<engine::Tweens>().to(st.curtain, {{"alpha", 1}}, o);
}

}  // namespace demo
