#pragma once
// The lifetime check every room, puzzle and screen test uses: enter a scene,
// stay a chosen time, leave it, and check that nothing it started is alive.
//
// What is counted: live timers and tweens (but the sound director's 180 s
// music gate, which a frame's entry starts for the run), frame listeners, busy effect
// channels (3 to 32), particle emitters and types, atlases built from
// sheets. The counts are taken on a neutral scene ("lifetimeCheckRest", a
// scene that starts nothing) before the visit and again after it, with the
// sound director's random ambience stopped so that nothing of the run comes
// and goes meanwhile. Use it on a game started by the real start-up:
//
//   vhtest::LifetimeCheck check(*loop);
//   EXPECT_EQ(check.visit("10000", 1000), "");   // "" when nothing leaked
#include <map>
#include <sstream>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/loop/Loop.h"
#include "engine/particles/Particles.h"
#include "engine/scene/Scene.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/Sheets.h"
#include "runtime/hud/GameUI.h"
#include "runtime/sound/SoundDirector.h"

namespace vhtest {

class LifetimeCheck {
public:
    static constexpr const char* kRest = "lifetimeCheckRest";

    explicit LifetimeCheck(engine::Loop& loop) : loop_(loop) {
        auto& scenes = engine::scenes();
        if (!scenes.hasScene(kRest))
            scenes.registerScene(kRest, [] { return std::make_unique<RestScene>(); });
    }

    using Counts = std::map<std::string, size_t>;

    // What is alive now.
    static Counts count() {
        Counts c;
        size_t runLong = 0;
        if (vh::hasSoundDirector() && engine::timers().exists(vh::sr().musicTimer)) ++runLong;
        c["timers"] = engine::timers().count() - runLong;
        c["tweens"] = engine::tweens().count();
        c["frame listeners"] = engine::loop().frameListenerCount();
        size_t busy = 0;
        for (int ch = vh::GameUI::kSoundtrackChannels + 1; ch <= engine::Audio::kChannels; ++ch)
            busy += engine::audio().isChannelActive(ch);
        c["busy effect channels"] = busy;
        c["emitters"] = engine::particles().emitterCount();
        c["particle types"] = engine::particles().typeCount();
        c["atlases"] = vh::liveAtlasCount();
        return c;
    }

    // Goes to the rest scene and lets the run settle there.
    void rest() {
        if (vh::hasSoundDirector()) vh::sr().stopSuoniRandom();
        change(kRest);
        // One-shot sounds of the run play out; the curtain opens.
        loop_.step(3000);
    }

    // Enters `scene` from the rest scene, stays `stayMs`, goes back and
    // waits `settleMs`. Returns "" when every count is as before, else what
    // differs ("timers 3 -> 4; emitters 0 -> 1").
    std::string visit(const std::string& scene, engine::Ms stayMs, engine::Ms settleMs = 3000) {
        rest();
        Counts before = count();
        change(scene);
        if (engine::scenes().currentName() != engine::SceneManager::normalizeName(scene))
            return "the scene " + scene + " was not entered (" + engine::scenes().currentName() + " is shown)";
        loop_.step(stayMs);
        change(kRest);
        loop_.step(settleMs);
        return diff(before, count());
    }

    static std::string diff(const Counts& before, const Counts& after) {
        std::ostringstream out;
        for (const auto& [what, n] : after) {
            auto it = before.find(what);
            const size_t was = it == before.end() ? 0 : it->second;
            if (was == n) continue;
            if (out.tellp() > 0) out << "; ";
            out << what << " " << was << " -> " << n;
        }
        return out.str();
    }

private:
    // A scene that starts nothing and opens the curtain.
    class RestScene : public engine::Scene {
    public:
        void enter(const engine::SceneEvent&) override {
            if (vh::hasGameUI()) vh::gameUI().sceneFadeOut();
        }
    };

    // The game's scene change, curtain and all, run until it is over.
    void change(const std::string& scene) {
        for (int i = 0; i < 200 && vh::isChangingScene(); ++i) loop_.step(50);
        vh::gotoScene(scene);
        for (int i = 0; i < 200; ++i) {
            loop_.step(50);
            if (!engine::scenes().isChanging() && !vh::isChangingScene()) break;
        }
    }

    engine::Loop& loop_;
};

}  // namespace vhtest
