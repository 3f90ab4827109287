#pragma once
// The puzzle frames 170300, 180400, 180500 and 190100 in the real game,
// headless, on a small fixture database: the frames, the objects their hosts
// read and write, one rule per missing piece that fits it with a tap on a
// hotspot in the bottom-left corner (away from every puzzle piece), the
// knob of the planetarium, and one rule per frame that changes an object
// unrelated to the puzzle.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/online/gn.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "runtime/sound/SoundDirector.h"
#include "tests/runtime/scene/RoomFixture.h"
#include "support/DriverFixture.h"
#include "support/LifetimeCheck.h"
#include "support/PuzzleDriving.h"

namespace p19test {

using scenetest::Frame;
using scenetest::objectSql;
using scenetest::Rule;

// The hotspots that fit the missing pieces, the knob, an unrelated rule.
constexpr double kFitX = 50, kFitY = 410, kFit2X = 130, kKnobX = 1230, kKnobY = 50, kOtherX = 1230, kOtherY = 450;
// A frame away from the puzzles.
constexpr int64_t kElsewhere = 170000;

inline std::string puzzleRows() {
    std::string s;
    // 170300: the missing tile; the solve's objects; an unrelated object.
    s += objectSql(170311, 0) + Rule(170311, 0).area(20, 380, 60, 60).set("170311=-1");
    s += objectSql(170115, 1) + objectSql(170312, 0) + objectSql(170313, 0);
    s += objectSql(170399, 0) + Rule(170399, 0).area(1200, 420, 60, 60).set("170399=1");
    // 180400: the sun and the Earth; the knob behind the eclipse.
    s += objectSql(180411, 0) + Rule(180411, 0).area(20, 380, 60, 60).set("180411=-1");
    s += objectSql(180412, 0) + Rule(180412, 0).area(100, 380, 60, 60).set("180412=-1");
    s += objectSql(180413, 2) + Rule(180413, 0).area(1200, 20, 60, 60).set("180413=1");
    s += objectSql(180499, 0) + Rule(180499, 0).area(1200, 420, 60, 60).set("180499=1");
    // 180500: the letter of slot 4; the seven objects of the solve.
    s += objectSql(180513, 0) + Rule(180513, 0).area(20, 380, 60, 60).set("180513=-1");
    for (int64_t o : {180019, 180114, 180116, 180510, 180511, 180018, 180113}) s += objectSql(o, 0);
    s += objectSql(180599, 0) + Rule(180599, 0).area(1200, 420, 60, 60).set("180599=1");
    // 190100: the top piece of knob 1; the wardrobe.
    s += objectSql(190115, 0) + Rule(190115, 0).area(20, 380, 60, 60).set("190115=1");
    for (int64_t o : {190014, 190315, 190112}) s += objectSql(o, 1);
    s += objectSql(190199, 0) + Rule(190199, 0).area(1200, 420, 60, 60).set("190199=1");
    return s;
}

template <class Base>
class PuzzleFixture : public vhtest::PuzzleDriving<Base> {
public:
    using Base::step;
    using vhtest::PuzzleDriving<Base>::set;
    using States = std::vector<std::pair<int64_t, int>>;
    using Records = std::vector<std::pair<int64_t, std::string>>;

    // Starts the game with the fixture frames, then writes the object
    // states; `params` gives a frame its progress record at the start.
    void startPuzzles(const States& states = {}, const Records& params = {}) {
        std::vector<Frame> frames;
        for (int64_t id : {170000, 170100, 170300, 180000, 180100, 180400, 180500, 190000, 190100}) {
            Frame f(id);
            for (const auto& [pid, p] : params)
                if (pid == id) f.params(p);
            frames.push_back(f);
        }
        this->loop->setHeadless(true);
        this->startGame(frames, puzzleRows());
        vh::sr().stopSuoniRandom();
        // The room music and the interior rain belong to the run, not to a
        // frame: started before, so that the counts compare visits.
        vh::sr().musicIsPlaying = true;
        vh::sr().checkPioggia(0.5);
        for (auto [object, st] : states) set(object, st);
    }

    // Whether a channel plays (or, with `paused`, holds) the sound of that name now.
    static bool soundOn(const std::string& name, bool paused = false) {
        auto& a = engine::audio();
        for (int ch = vh::GameUI::kSoundtrackChannels + 1; ch <= engine::Audio::kChannels; ++ch) {
            auto s = a.soundOn(ch);
            const bool busy = paused ? a.isChannelActive(ch) : a.isChannelPlaying(ch);
            if (busy && s && s->path().find("/" + name + ".") != std::string::npos) return true;
        }
        return false;
    }
    // Forgets an achievement, so that a later unlock shows.
    static void forget(const std::string& key) { vh::gn().earnedAch.erase(key); }
};

using PuzzleTest = PuzzleFixture<scenetest::RoomTest>;

}  // namespace p19test
