#pragma once
// The four puzzle frames of rooms 1 and 7 and 10 in the real game, headless,
// on a small fixture database: the frames, the objects their hosts read and
// write, and one rule per missing piece that fits it with a tap on a
// hotspot in the bottom-left corner (away from every puzzle piece).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/audio/Audio.h"
#include "runtime/online/gn.h"
#include "tests/runtime/scene/RoomFixture.h"
#include "support/LifetimeCheck.h"
#include "support/PuzzleDriving.h"

namespace puzzletest {

using scenetest::Frame;
using scenetest::objectSql;
using scenetest::Rule;

// The hotspots that fit the missing pieces (and a second one).
constexpr double kFitX = 50, kFitY = 410, kFit2X = 130, kOtherX = 1230, kOtherY = 450, kKeyX = 1230, kKeyY = 50;

inline std::string puzzleRows() {
    return objectSql(10303, 0) + objectSql(10411, -1) + Rule(10411, 0).area(20, 380, 60, 60).set("010411=1") + objectSql(10412, 0) +
           // 70200: knob 2 fitted by a tap
           objectSql(70204, 0) + Rule(70204, 0).area(20, 380, 60, 60).set("070204=1") + objectSql(70201, 0) +
           objectSql(70002, 0) +
           // 100200: the two balls, the key, an unrelated rule of the frame
           objectSql(100202, 0) + Rule(100202, 0).area(20, 380, 60, 60).set("100202=-1") + objectSql(100203, 0) +
           Rule(100203, 0).area(100, 380, 60, 60).set("100203=-1") + objectSql(100207, 0) +
           Rule(100207, 0).area(1200, 20, 60, 60).set("100207=1").items("chiave_orologio=1") + objectSql(100208, 0) + objectSql(100209, 0) +
           objectSql(100210, 0) + Rule(100210, 0).area(1200, 420, 60, 60).set("100210=1") +
           Rule(100210, 1).area(1200, 420, 60, 60).set("100210=0") + objectSql(100005, 0) +
           // 100400: the finger wheel fitted by a tap
           objectSql(100402, 0) + Rule(100402, 0).area(20, 380, 60, 60).set("100402=1") + objectSql(100404, 0) +
           scenetest::itemSql("chiave_orologio", "1", "1");
}

class PuzzleTest : public vhtest::PuzzleDriving<scenetest::RoomTest> {
public:
    // The helpers are public: the contract table's moves call them.
    using scenetest::RoomTest::step;
    using States = std::vector<std::pair<int64_t, int>>;
    using Records = std::vector<std::pair<int64_t, std::string>>;
    // Starts the game with the puzzle frames, then writes the object states;
    // `params` gives a frame its progress record at the start.
    void startPuzzles(const States& states = {}, const Records& params = {}) {
        std::vector<Frame> frames;
        for (int64_t id : {10300, 10400, 10500, 70000, 70200, 100000, 100200, 100400}) {
            Frame f(id);
            for (const auto& [pid, p] : params)
                if (pid == id) f.params(p);
            frames.push_back(f);
        }
        // Sounds play for their length on the hand-driven clock.
        loop->setHeadless(true);
        startGame(frames, puzzleRows());
        vh::sr().stopSuoniRandom();
        // The room music of rooms 7 and 10 belongs to the run, not to a
        // frame: its gate stays closed so that the counts compare visits.
        vh::sr().musicIsPlaying = true;
        // The interior rain of rooms 7 and 10 is the director's, for the run.
        vh::sr().checkPioggia(0.5);
        for (auto [object, st] : states) set(object, st);
    }

};

}  // namespace puzzletest
