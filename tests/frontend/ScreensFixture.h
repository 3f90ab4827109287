#pragma once
// The painted screens of the front end on the hand-driven clock: the real
// start-up and cinematic, the menu, then the screen under test through the
// game's own scene change.
#include <gtest/gtest.h>

#include <functional>

#include "FrontendFixture.h"
#include "engine/device/Device.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/Settings.h"
#include "runtime/core/Testi.h"
#include "support/LifetimeCheck.h"

namespace fetest {

class ScreensTest : public FrontendTest {
protected:
    vh::GameUI& ui() { return rt->ui(); }
    template <class S>
    S* shown() {
        return dynamic_cast<S*>(engine::scenes().currentScene());
    }
    // The game's change of scene, run until the new scene's curtain is open.
    void goTo(const std::string& name) {
        vh::gotoScene(name);
        stepFor(1000);
        ASSERT_EQ(scene(), engine::SceneManager::normalizeName(name));
    }
    // The first object of that name in the stage, depth first.
    static engine::ObjectPtr named(const std::string& name) {
        std::function<engine::ObjectPtr(engine::Group&)> find = [&](engine::Group& g) -> engine::ObjectPtr {
            for (const auto& c : g.children()) {
                if (c->name == name && !c->removed()) return c;
                if (auto sub = std::dynamic_pointer_cast<engine::Group>(c))
                    if (auto f = find(*sub)) return f;
            }
            return nullptr;
        };
        return find(engine::Display::current().stage());
    }
    // The centre of an object on the canvas.
    static std::pair<double, double> centre(const engine::ObjectPtr& o) {
        auto b = o->contentBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    void touch(const std::string& phase, double x, double y) {
        engine::input().injectTouch(phase, x, y);
        stepFor(4);
    }
    void tapNamed(const std::string& name) {
        auto o = named(name);
        ASSERT_TRUE(o) << name;
        auto [x, y] = centre(o);
        tap(x, y);
    }
    // The lifetime check's rest scene, with every effect sound of the run
    // so far played out (the mixer keeps real time), so that what the
    // check counts is the visit's own.
    void restQuietly(vhtest::LifetimeCheck& check) {
        check.rest();
        waitFor([] {
            for (int ch = vh::GameUI::kSoundtrackChannels + 1; ch <= engine::Audio::kChannels; ++ch)
                if (engine::audio().isChannelActive(ch)) return false;
            return true;
        });
    }
    const std::vector<std::string>& urls() { return engine::device().openedURLs(); }
    // Replaces the English and Italian text of a record of the text table in use.
    static void setText(int id, const std::string& text) {
        auto& rec = vh::testiJSON.at(static_cast<size_t>(id - 1));
        rec.texts["en"] = text;
        rec.texts["it"] = text;
    }
    std::vector<int64_t> bookPages() {
        std::vector<int64_t> v;
        for (auto& r : vh::vhdb().getBookPage()) v.push_back(r.id_pagina);
        return v;
    }
};

}  // namespace fetest
