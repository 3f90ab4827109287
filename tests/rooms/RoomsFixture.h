#pragma once
// The frames of the house in the real game, headless, on the hand-driven
// clock with the loop's seeded generator and the driver at hand. A test
// plays one of two games:
//   - ShippedRooms: the shipped content, a new game on the player's copy of
//     the shipped database (started by its set-up);
//   - RoomsTest::startFixture / startRooms: a small fixture database (frame
//     rows, objects and rules of the test's own; startRooms gives a row to
//     every exploration frame of the house) over the shipped pictures
//     and sheets, so that the frames draw their own sheet frames on the
//     fixture background. A rule that reports a state is played with
//     VHScene::applySetStato, which is what a fired rule's setStato does.
// Both record every sound the HUD starts.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/loop/Lifetime.h"
#include "engine/particles/Particles.h"
#include "engine/scene/Scene.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "rooms/RoomRegistry.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/GameUI.h"
#include "runtime/online/gn.h"
#include "runtime/scene/VHScene.h"
#include "runtime/sound/SoundDirector.h"
#include "runtime/sound/SoundPlayback.h"
#include "runtime/startup/Startup.h"
#include "support/DriverFixture.h"
#include "support/GameSetup.h"
#include "support/ShippedFrames.h"
#include "tests/runtime/scene/RoomFixture.h"

namespace roomstest {

// Object states, as (object id, state) pairs.
using States = std::vector<std::pair<int64_t, int>>;

class RoomsTest : public vhtest::DriverTest<scenetest::RoomTest> {
protected:
    using Records = std::vector<std::pair<int64_t, std::string>>;

    // A scene that starts nothing, to leave a frame for.
    static constexpr const char* kRest = "roomsRest";

    // The shipped game, a new game's data made.
    void startShipped() {
        startShippedGame(std::getenv("VH_TEST_ECHO") != nullptr);
        startDriver();
        listen();
    }

    // The game on a fixture database: a row for each of `frames` (each with
    // the fixture background and the shipped sheet of its frame) and `rows`
    // (objects and rules).
    void startFixtureFrames(const std::vector<scenetest::Frame>& frames, const std::string& rows) {
        std::string sql;
        for (const auto& f : frames) sql += f.sql();
        vhtest::makeDb(docs + "/Corvellan.sqlite", sql + rows);
        loop->setHeadless(true);
        vh::StartupOptions o = vhtest::desktopStartup(res, docs, tmp);
        o.devMode = false;
        o.is_iPad = false;
        runtime = vh::startup(o, vhtest::gameBehindStandIn());
        ASSERT_TRUE(runtime);
        loop->setConsoleEcho(std::getenv("VH_TEST_ECHO") != nullptr);
        step(1000);
        vh::gameUI().draw();
        vh::gameUI().show(0);
        step(50);
        startDriver();
        listen();
    }
    void startFixture(const std::vector<int64_t>& frames, const std::string& rows) {
        std::vector<scenetest::Frame> f;
        for (int64_t id : frames) f.emplace_back(id);
        startFixtureFrames(f, rows);
    }

    // The fixture game on every exploration frame of the house, their objects
    // at the given states and `rows` (more objects and rules); `params` gives
    // frames a progress record. Only what a frame starts plays: the ambience
    // is stopped and the room music's gate held shut.
    void startRooms(const States& states = {}, const std::string& rows = {}, const Records& params = {}) {
        std::vector<scenetest::Frame> frames;
        for (int64_t id : vhtest::explorationFrames()) {
            scenetest::Frame f(id);
            for (const auto& [pid, p] : params)
                if (pid == id) f.params(p);
            frames.push_back(f);
        }
        std::string sql;
        for (const auto& [id, st] : states) sql += scenetest::objectSql(id, st);
        startFixtureFrames(frames, sql + rows);
        vh::sr().stopSuoniRandom();
        vh::sr().musicIsPlaying = true;
        sounds.clear();
    }

    // Shows a frame with its curtain open; false when it is not shown.
    bool go(const std::string& frame) {
        enterFrame(frame);
        EXPECT_EQ(sceneName(), frame);
        return sceneName() == frame;
    }
    bool go(int64_t frame) { return go(std::to_string(frame)); }

    // Asks for a frame and steps 5 ms at a time until its enter step has
    // run (the curtain is still opening then).
    void goUntilEntered(int64_t frame) {
        for (int i = 0; i < 100 && vh::isChangingScene(); ++i) step(10, 10);
        vh::gotoScene(std::to_string(frame));
        for (int i = 0; i < 400; ++i) {
            step(5, 5);
            if (sceneName() == std::to_string(frame) && !engine::scenes().isChanging()) break;
        }
        ASSERT_EQ(sceneName(), std::to_string(frame));
    }
    // Asks for a frame and steps until it is built (its create step ran).
    void arrive(const std::string& frame) {
        while (vh::isChangingScene() || engine::scenes().isChanging()) step(5, 5);
        vh::gotoScene(frame);
        for (int i = 0; i < 400 && sceneName() != frame; ++i) step(5, 5);
    }

    // Leaves for the rest scene, its curtain open.
    void leave() {
        registerRest();
        enterFrame(kRest);
    }
    // Asks for the rest scene as soon as a change may be asked for (once the
    // curtain of the last one is open) and steps until the frame shown now
    // has been left.
    void leaveSoon() {
        const std::string from = sceneName();
        while (vh::isChangingScene() || engine::scenes().isChanging()) step(5, 5);
        registerRest();
        vh::gotoScene(kRest);
        for (int i = 0; i < 400 && sceneName() == from; ++i) step(5, 5);
    }
    // Leaves the frame shown now for the rest scene at once, without the
    // curtain (as a change made by the scene manager directly), `afterMs`
    // from now.
    void leaveAtOnce(engine::Ms afterMs) {
        step(afterMs, 5);
        registerRest();
        engine::scenes().gotoScene(kRest);
        step(0);
    }
    // Changes frame at once through the scene manager (no curtain), as a
    // frame that leaves by code does, and lets the change end.
    void leaveNow(int64_t frame) {
        engine::scenes().gotoScene(std::to_string(frame));
        for (int i = 0; i < 400 && (sceneName() != std::to_string(frame) || engine::scenes().isChanging()); ++i)
            step(5, 5);
        ASSERT_EQ(sceneName(), std::to_string(frame));
    }

    // A rule of the frame shown reports states ("130017=0"), as from a tap
    // on one of its hotspots: within the visit.
    void report(const std::string& setStato) {
        auto* scene = engine::scenes().currentScene();
        ASSERT_TRUE(scene && scene->lifetime);
        engine::Lifetime::Scope visit(scene->lifetime);
        vh::VHScene::applySetStato(setStato);
    }
    void setState(int64_t id, int s) { vh::vhdb().setOggettoStato(id, s); }

    // A touch of one phase at a point, and a display frame.
    void touch(const char* phase, double x, double y, int id = 0) {
        engine::input().injectTouch(phase, x, y, id);
        step(1000.0 / 60.0);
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

    // The rain loop's level, as a share of the music volume; -1 when it
    // does not play.
    double rainLevel() const {
        auto& d = vh::sr();
        if (!d.pioggiaChan) return -1;
        return engine::audio().getVolume(*d.pioggiaChan) / vh::settings.volumeMusic;
    }

    // How often a sound was started.
    int played(const std::string& name) const {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), name));
    }
    static bool earned(const std::string& key) { return vh::gn().earned(key).has_value(); }

    // The pages in the clue book with that id.
    int pages(int64_t page) {
        int n = 0;
        for (const auto& p : vh::vhdb().getBookPage()) n += p.id_pagina == page;
        return n;
    }

    // The pictures of a layer drawn from the frame's sheet frame of that
    // name (the sprites of the objects are elsewhere).
    std::vector<std::shared_ptr<engine::Image>> pictures(const std::shared_ptr<engine::Group>& layer, const char* name) {
        std::vector<std::shared_ptr<engine::Image>> out;
        auto index = room()->sheetInfo->getFrameIndex(name);
        if (!index || !layer) return out;
        for (const auto& c : layer->children())
            if (auto img = std::dynamic_pointer_cast<engine::Image>(c); img && img->frameIndex() == *index) out.push_back(img);
        return out;
    }
    // The first picture of that sheet frame in a group or in the groups
    // inside it, or null.
    std::shared_ptr<engine::Image> picture(const std::shared_ptr<engine::Group>& group, const char* name) {
        auto index = room()->sheetInfo->getFrameIndex(name);
        if (!index || !group) return nullptr;
        for (const auto& c : group->children()) {
            if (auto img = std::dynamic_pointer_cast<engine::Image>(c); img && img->frameIndex() == *index) return img;
            if (auto g = std::dynamic_pointer_cast<engine::Group>(c))
                if (auto img = picture(g, name)) return img;
        }
        return nullptr;
    }

    // The group of the frame's layer that holds an emitter (the layer itself
    // or a group inside it), or null.
    static const engine::Group* weatherHolder(const std::string& emitter) {
        auto g = engine::particles().emitterGroup(emitter);
        return g ? g->parent() : nullptr;
    }

    template <class T>
    T* frameScene() const {
        return dynamic_cast<T*>(engine::scenes().currentScene());
    }

    std::vector<std::string> sounds;   // every sound the HUD started, by name

private:
    void listen() {
        vh::soundPlayback().onSoundStarted = [this](const std::string& name) { sounds.push_back(name); };
    }
    static void registerRest() {
        if (!engine::scenes().hasScene(kRest))
            engine::scenes().registerScene(kRest, [] { return std::make_unique<vhtest::StandInScene>(); });
    }
};

class ShippedRooms : public RoomsTest {
protected:
    void SetUp() override {
        RoomsTest::SetUp();
        startShipped();
    }
};

}  // namespace roomstest
