#pragma once
// The exploration frames of rooms 11 to 20 on a small fixture database: the
// real game headless with its own room scenes, the thirty frames' rows (each
// with the fixture background and the shipped sheet of its frame), and the
// object states a test gives. A rule that reports a state is played with
// VHScene::applySetStato, which is what a fired rule's setStato does.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/Audio.h"
#include "runtime/core/SceneChange.h"
#include "engine/input/Input.h"
#include "engine/loop/Lifetime.h"
#include "engine/scene/Scene.h"
#include "engine/particles/Particles.h"
#include "runtime/core/VHDB.h"
#include "runtime/scene/VHScene.h"
#include "runtime/sound/SoundDirector.h"
#include "tests/runtime/scene/RoomFixture.h"

namespace rooms1120 {

// The thirty exploration frames of rooms 11 to 20.
inline const std::vector<int64_t>& explorationFrames() {
    static const std::vector<int64_t> f = {
        110000, 120000, 120200, 120300, 130000, 130100, 130200, 140000, 140200, 140300,
        140400, 150000, 150100, 150200, 160000, 160100, 160200, 170000, 170100, 170200,
        180000, 180100, 180200, 180300, 190000, 190200, 190300, 200000, 200100, 200200};
    return f;
}

class RoomsTest : public scenetest::RoomTest {
protected:
    using States = std::vector<std::pair<int64_t, int>>;
    using Records = std::vector<std::pair<int64_t, std::string>>;

    // The game on the thirty frames, their objects at the given states and
    // `rows` (more objects and rules); `params` gives frames a progress
    // record. Sounds last their length on the hand-driven clock; the ambience
    // is stopped and the room music's gate held shut, so only what a frame
    // starts plays.
    void startRooms(const States& states = {}, const std::string& rows = {}, const Records& params = {}) {
        std::string sql;
        for (int64_t id : explorationFrames()) {
            scenetest::Frame f(id);
            for (const auto& [pid, p] : params)
                if (pid == id) f.params(p);
            sql += f.sql();
        }
        for (const auto& [id, st] : states) sql += scenetest::objectSql(id, st);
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
        vh::sr().stopSuoniRandom();
        vh::sr().musicIsPlaying = true;
        sounds.clear();
        vh::soundPlayback().onSoundStarted = [this](const std::string& name) { sounds.push_back(name); };
    }

    void go(int64_t frame) {
        enterFrame(std::to_string(frame));
        ASSERT_EQ(sceneName(), std::to_string(frame));
    }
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
    void set(int64_t id, int st) { vh::vhdb().setOggettoStato(id, st); }

    void touch(const char* phase, double x, double y, int id = 0) {
        engine::input().injectTouch(phase, x, y, id);
        step(1000.0 / 60.0);
    }

    // The rain loop's level, as a share of the music volume.
    double rainLevel() const {
        auto& d = vh::sr();
        if (!d.pioggiaChan) return -1;
        return engine::audio().getVolume(*d.pioggiaChan) / vh::settings.volumeMusic;
    }

    int count(const std::string& sound) const {
        int n = 0;
        for (const auto& s : sounds) n += s == sound;
        return n;
    }

    // The pages in the clue book with that id.
    int pages(int64_t page) {
        int n = 0;
        for (const auto& p : vh::vhdb().getBookPage()) n += p.id_pagina == page;
        return n;
    }

    std::vector<std::string> sounds;   // every sound the HUD started, by name
};

}  // namespace rooms1120
