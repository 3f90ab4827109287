#pragma once
// The ritual, the ending and the flashbacks on a small fixture database: the
// frames they lead to and come from, the ritual's three objects, and the
// shipped sheets of 280000 and 290000 (the fixture's sheet stands in for the
// others). Sound follows the game clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/particles/Particles.h"
#include "engine/scene/Scene.h"
#include "runtime/core/SceneChange.h"
#include "runtime/hud/GameUI.h"
#include "runtime/sound/SoundDirector.h"
#include "tests/runtime/scene/RoomFixture.h"
#include "support/LifetimeCheck.h"

namespace finaletest {

namespace fs = std::filesystem;
using scenetest::Frame;

class Finale : public scenetest::RoomTest {
protected:
    // The frames of the fixture, and the ritual's objects in their states.
    void start(int potion = 1, int heart = 1, int sequence = 0, const std::string& extraRows = "") {
        loop->setHeadless(true);
        std::vector<Frame> frames;
        for (int64_t id : {100000, 110000, 60000, 230000, 260200, 280000, 290000, 300100, 300200, 300300, 300400})
            frames.push_back(Frame(id));
        const std::string rows = scenetest::objectSql(280016, heart) + scenetest::objectSql(280017, potion) +
                                 scenetest::objectSql(280012, sequence) + extraRows;
        startGame(frames, rows);
        for (const char* sheet : {"280000", "290000"}) {
            for (const char* ext : {".json", ".png"}) {
                const std::string name = std::string("/TP/") + sheet + ext;
                fs::remove(res + name);
                fs::create_symlink(shipped + name, res + name);
            }
        }
        vh::soundPlayback().onSoundStarted = [this](const std::string& name) { sounds.push_back(name); };
    }

    // Asks for a scene and runs the clock until it is created; the time from
    // then on counts from its create step (within one display frame).
    void enterAtCreate(const std::string& name) {
        for (int i = 0; i < 100 && vh::isChangingScene(); ++i) step(10, 10);
        vh::gotoScene(name);
        for (int i = 0; i < 200 && sceneName() != name; ++i) step(1000.0 / 60.0);
        ASSERT_EQ(sceneName(), name);
    }

    // Runs the clock until the cinematic of the host shown has started (its
    // grain exists); the time from then on counts from its start.
    void untilPlaying() {
        for (int i = 0; i < 100 && !engine::particles().hasEmitter("noise"); ++i) step(1000.0 / 60.0);
        ASSERT_TRUE(engine::particles().hasEmitter("noise"));
    }

    // Lets a change under way run to its end.
    void settle() {
        for (int i = 0; i < 200; ++i) {
            if (!engine::scenes().isChanging() && !vh::isChangingScene()) return;
            step(50);
        }
    }

    // The first display object of that name under a group, or null.
    static engine::ObjectPtr find(const std::shared_ptr<engine::Group>& g, const std::string& name) {
        if (!g) return nullptr;
        for (const auto& c : g->children()) {
            if (c->name == name) return c;
            if (auto sub = std::dynamic_pointer_cast<engine::Group>(c))
                if (auto hit = find(sub, name)) return hit;
        }
        return nullptr;
    }
    engine::ObjectPtr inRoom(const std::string& name) const {
        auto* r = room();
        return r ? find(r->group, name) : nullptr;
    }

    // The channel (3..32) that carries a sound of that name, or 0.
    static int channelOf(const std::string& sound) {
        auto& audio = engine::audio();
        for (int ch = 3; ch <= engine::Audio::kChannels; ++ch) {
            auto s = audio.soundOn(ch);
            if (s && s->path().find(sound) != std::string::npos) return ch;
        }
        return 0;
    }
    static bool playing(const std::string& sound) {
        const int ch = channelOf(sound);
        return ch != 0 && engine::audio().isChannelPlaying(ch);
    }

    int count(const std::string& sound) const {
        int n = 0;
        for (const auto& s : sounds) n += s == sound;
        return n;
    }

    // Enters a scene, stays, leaves it for the rest scene and compares what
    // is alive with before, the random ambience (which a cinematic gives
    // back when it is left) stopped on both sides.
    std::string visitAndLeave(const std::string& scene, engine::Ms stayMs, const std::string& from = "") {
        vhtest::LifetimeCheck check(*loop);
        // The indoor rain loop is the run's: started once, never stopped.
        vh::sr().checkPioggia();
        check.rest();
        auto before = vhtest::LifetimeCheck::count();
        if (!from.empty()) {
            enterAtCreate(from);
            settle();
        }
        enterAtCreate(scene);
        step(stayMs);
        settle();
        vh::gotoScene(vhtest::LifetimeCheck::kRest);
        settle();
        vh::sr().stopSuoniRandom();
        // A cinematic played to its end leads to a room whose entry may
        // start room music: the director's, for the run, not the visit's.
        auto& director = vh::sr();
        if (director.musicChan && vh::SoundDirector::carries(director.musicChan, director.musicHandler))
            engine::audio().stop(*director.musicChan);
        step(3000);
        std::string out = vhtest::LifetimeCheck::diff(before, vhtest::LifetimeCheck::count());
        if (!out.empty()) out += " (busy: " + busyChannels() + ")";
        return out;
    }

    static std::string busyChannels() {
        std::string out;
        for (int ch = 3; ch <= engine::Audio::kChannels; ++ch)
            if (auto s = engine::audio().soundOn(ch)) out += s->path() + " ";
        return out;
    }

    std::vector<std::string> sounds;   // every sound the HUD started
};

}  // namespace finaletest
