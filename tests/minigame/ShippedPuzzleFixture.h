#pragma once
// The puzzles of rooms 5, 7, 8 and 9 on the shipped content: a new game on
// the player's copy of the database, the HUD drawn as the front end leaves
// it, the driver in-process, and helpers that touch named pieces, fit items
// and read progress records.
#include <gtest/gtest.h>

#include <string>

#include "runtime/online/gn.h"
#include "engine/input/Input.h"
#include "tests/runtime/scene/RoomFixture.h"
#include "support/DriverFixture.h"
#include "support/LifetimeCheck.h"

namespace shippedpuzzles {

using namespace vh::app;

class PuzzleTest : public vhtest::DriverTest<scenetest::RoomTest> {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        scriptName = "puzzle.vhs";
        // Sound on the game clock: a busy machine cannot end one during a
        // counted visit.
        startShippedGame();
        startDriver();
        // The bag as the progression fills it: the item arrives without its flight.
        driver->commands().registerCommand("test give", [](const Args& a, DriverContext& ctx) {
            vh::gameUI().addInventoryItem(a.at(0), false);
            ctx.frame();
            return CommandResult::pass();
        });
    }

    // The visit shown ends as in the game (its exit step runs), so that no
    // module of the run holds anything of this test's frames into the next.
    void TearDown() override {
        if (runtime) {
            vh::gotoScene("10000");
            step(1500);
        }
        DriverTest::TearDown();
    }

    // The object named `name` in the stage (depth first), or null.
    engine::DisplayObject* named(const std::string& name) { return find(display->stage(), name); }
    static engine::DisplayObject* find(engine::DisplayObject& o, const std::string& name) {
        if (o.name == name && !o.removed()) return &o;
        if (auto* g = dynamic_cast<engine::Group*>(&o))
            for (auto& c : g->children())
                if (auto* f = find(*c, name)) return f;
        return nullptr;
    }
    // One touch event at the centre of a named object, then a frame.
    bool touchNamed(const std::string& name, const std::string& phase) {
        auto* o = named(name);
        if (!o) return false;
        auto b = o->contentBounds();
        engine::input().injectTouch(phase, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        step(1000.0 / 60.0);
        return true;
    }
    // A tap (began, a frame, ended, a frame) at the centre of a named object,
    // as the driver's tap-named: the point is taken once, before the touch.
    bool tapNamed(const std::string& name) {
        auto* o = named(name);
        if (!o) return false;
        auto b = o->contentBounds();
        const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
        engine::input().injectTouch("began", x, y);
        step(1000.0 / 60.0);
        engine::input().injectTouch("ended", x, y);
        step(1000.0 / 60.0);
        return true;
    }

    // The progress record of a frame as stored now (an empty object when none).
    static nlohmann::json record(int64_t frameId) {
        auto f = vh::vhdb().getFrame(frameId);
        if (!f || !f->params) return nlohmann::json::object();
        auto j = nlohmann::json::parse(*f->params, nullptr, false);
        return j.is_object() ? j : nlohmann::json::object();
    }
    static std::string rawRecord(int64_t frameId) {
        auto f = vh::vhdb().getFrame(frameId);
        return f && f->params ? *f->params : std::string("NULL");
    }
    // The item in the bag, selected, then used on the object's hotspot.
    void fit(const std::string& item, int64_t objectId) {
        vh::gameUI().addInventoryItem(item, false);
        step(100);
        ASSERT_TRUE(vh::gameUI().tapInventoryItem(item));
        step(100);
        ASSERT_TRUE(tapObject(objectId));
        step(100);
    }
    static bool achieved(const std::string& key) { return vh::gn().earned(key).has_value(); }
    double prop(const std::string& name, const char* p) {
        auto* o = named(name);
        return o ? o->property(p).value_or(-1) : -1000;
    }
};

}  // namespace shippedpuzzles
