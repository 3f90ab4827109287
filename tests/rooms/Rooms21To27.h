#pragma once
// The frames of rooms 21 to 27 in the real game, headless, on the hand-driven
// clock with the loop's seeded generator:
//   - ShippedRooms2127: the shipped content, a new game on the player's copy
//     of the shipped database;
//   - FixtureRooms2127: a small fixture database (tab_frame, tab_oggetti and
//     tab_stati rows of the test's own) over the shipped pictures and sheets,
//     so that the frames draw their own sheet frames.
// Both record every sound the HUD starts.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/online/gn.h"
#include "engine/input/Input.h"
#include "engine/loop/Lifetime.h"
#include "engine/particles/Particles.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "rooms/RoomRegistry.h"
#include "runtime/core/SceneChange.h"
#include "runtime/startup/Startup.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/GameUI.h"
#include "runtime/scene/VHScene.h"
#include "runtime/sound/SoundDirector.h"
#include "runtime/sound/SoundPlayback.h"
#include "tests/runtime/scene/RoomFixture.h"
#include "support/GameSetup.h"

namespace rooms2127 {

class Rooms2127 : public scenetest::RoomTest {
protected:
    // Starts the game on the resources `resources` and draws the HUD.
    void start(const std::string& resources) {
        loop->setHeadless(true);
        runtime = vh::startup(vhtest::desktopStartup(resources, docs, tmp), vhtest::gameBehindStandIn());
        ASSERT_TRUE(runtime);
        loop->setConsoleEcho(std::getenv("VH_TEST_ECHO") != nullptr);
        step(1000);
        vh::gameUI().draw();
        vh::gameUI().show(0);
        step(50);
        vh::soundPlayback().onSoundStarted = [this](const std::string& name) { sounds.push_back(name); };
    }

    // Shows a frame with its curtain open; false when it is not shown.
    bool go(const std::string& frame) {
        enterFrame(frame);
        return sceneName() == frame;
    }
    // Leaves for a scene that starts nothing, its curtain open.
    void leave() {
        if (!engine::scenes().hasScene("rest2127"))
            engine::scenes().registerScene("rest2127", [] { return std::make_unique<vhtest::StandInScene>(); });
        enterFrame("rest2127");
    }

    // Asks for another scene as soon as a change may be asked for (once the
    // curtain of the last one is open) and steps until the frame shown now
    // has been left.
    void leaveSoon() {
        const std::string from = sceneName();
        while (vh::isChangingScene() || engine::scenes().isChanging()) step(5, 5);
        if (!engine::scenes().hasScene("rest2127"))
            engine::scenes().registerScene("rest2127", [] { return std::make_unique<vhtest::StandInScene>(); });
        vh::gotoScene("rest2127");
        for (int i = 0; i < 400 && sceneName() == from; ++i) step(5, 5);
    }
    // Asks for a frame and steps until it is built (its create step ran).
    void arrive(const std::string& frame) {
        while (vh::isChangingScene() || engine::scenes().isChanging()) step(5, 5);
        vh::gotoScene(frame);
        for (int i = 0; i < 400 && sceneName() != frame; ++i) step(5, 5);
    }

    // Leaves the frame shown now at once, without the curtain (as a change
    // made by the scene manager directly), `afterMs` after its create step.
    void leaveAtOnce(engine::Ms afterMs) {
        step(afterMs, 5);
        if (!engine::scenes().hasScene("rest2127"))
            engine::scenes().registerScene("rest2127", [] { return std::make_unique<vhtest::StandInScene>(); });
        engine::scenes().gotoScene("rest2127");
        step(0);
    }

    // A tap at the centre of an object's hotspot, began and ended at once.
    bool press(int64_t objectId) {
        auto* r = room();
        auto h = r ? r->hotspotOf(objectId) : nullptr;
        if (!h) return false;
        auto b = h->contentBounds();
        const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
        engine::input().injectTouch("began", x, y);
        engine::input().injectTouch("ended", x, y);
        return true;
    }

    int played(const std::string& name) const {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), name));
    }
    static bool earned(const std::string& key) { return vh::gn().earned(key).has_value(); }

    template <class T>
    T* frameScene() const {
        return dynamic_cast<T*>(engine::scenes().currentScene());
    }

    std::vector<std::string> sounds;
};

class ShippedRooms2127 : public Rooms2127 {
protected:
    void SetUp() override {
        Rooms2127::SetUp();
        start(shipped);
        ASSERT_TRUE(vh::vhdb().createUserDataIfNeeded());
    }
};

class FixtureRooms2127 : public Rooms2127 {
protected:
    // The fixture database as the player's copy; the frames keep the
    // shipped sheets (TP/<id>) and draw on the fixture's background.
    void startFixture(const std::vector<int64_t>& frames, const std::string& rows) {
        std::string sql;
        for (int64_t f : frames) sql += scenetest::Frame(f).sql();
        vhtest::makeDb(docs + "/Corvellan.sqlite", sql + rows);
        start(res);
    }
};

}  // namespace rooms2127
