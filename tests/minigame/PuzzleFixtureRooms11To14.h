#pragma once
// The puzzle frames of rooms 11, 12 and 14 in the real game, headless, on a
// small fixture database: the frames, the objects their hosts read and
// write, and one rule per missing piece that fits it with a tap on a
// hotspot in a corner (away from every puzzle piece), with the driver
// in-process for the walks.
#include <gtest/gtest.h>

#include <filesystem>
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

namespace puzzles1114 {

using scenetest::Frame;
using scenetest::objectSql;
using scenetest::Rule;

// The fixture's hotspots that fit the missing pieces.
struct Spot {
    double x, y;
};
constexpr Spot kBall{50, 410};            // 110100: the ball (110106 = 1)
constexpr Spot kSquares{50, 410};         // 110200: 110212 0 -> 1 -> -1
constexpr Spot kLionSx{50, 300}, kLionDx{130, 300};  // 120100: the lions (120111, 120112 = -1)
constexpr Spot kKeySx{50, 500}, kKeyDx{130, 500};    // 120100: the keys (120113, 120114 = -1, holes at 1)
constexpr Spot kOther{1230, 450};
constexpr Spot kUnderTile6{751, 456};         // a rule of each frame that has nothing to do with its puzzle

inline std::string spot(int64_t object, int state, Spot s, const std::string& set) {
    return Rule(object, state).area(s.x - 30, s.y - 30, 60, 60).set(set);
}

inline std::string puzzleRows() {
    std::string r;
    // 110100: the ball, the solve's objects, the ghost's flag (seen), an
    // unrelated switch.
    r += objectSql(110106, 0) + spot(110106, 0, kBall, "110106=1");
    for (int64_t o = 110016; o <= 110021; ++o) r += objectSql(o, 5);
    r += objectSql(110116, 0) + objectSql(110119, -1) + objectSql(110130, 0) + spot(110130, 0, kOther, "110130=1");
    // 110200: the two squares, found one after the other, and the solve's objects.
    r += objectSql(110212, 0) + spot(110212, 0, kSquares, "110212=1") + spot(110212, 1, kSquares, "110212=-1");
    r += objectSql(110014, 0);
    for (int64_t o = 110213; o <= 110216; ++o) r += objectSql(o, 5);
    r += objectSql(110230, 0) + spot(110230, 0, kOther, "110230=1");
    // 120100: lions, key holes (a key fits a hole at 1), the door's objects.
    r += objectSql(120111, 0) + spot(120111, 0, kLionSx, "120111=-1");
    r += objectSql(120112, 0) + spot(120112, 0, kLionDx, "120112=-1");
    r += objectSql(120113, 0) + spot(120113, 1, kKeySx, "120113=-1");
    r += objectSql(120114, 0) + spot(120114, 1, kKeyDx, "120114=-1");
    r += objectSql(120130, 0) + spot(120130, 0, kOther, "120130=1");
    for (int64_t o : {10002, 10201, 10204, 10205, 110111, 10303, 10410, 10412}) r += objectSql(o, 5);
    r += objectSql(120013, 0);
    // 140100: the solve's objects.
    r += objectSql(140011, 0) + objectSql(140111, 5) + objectSql(140130, 0) + spot(140130, 0, kOther, "140130=1");
    // A hotspot under tile 6, which the tiles cover until they are solved.
    r += objectSql(140131, 0) + spot(140131, 0, kUnderTile6, "140131=1");
    return r;
}

class PuzzleTest : public vhtest::PuzzleDriving<vhtest::DriverTest<scenetest::RoomTest>> {
public:
    using scenetest::RoomTest::step;
    using PuzzleDriving::tap;
    using States = std::vector<std::pair<int64_t, int>>;
    using Records = std::vector<std::pair<int64_t, std::string>>;

    static constexpr int64_t kRest = 110000;

    // Starts the game with the fixture frames, then writes the object
    // states; `params` gives a frame its progress record at the start.
    void startPuzzles(const States& states = {}, const Records& params = {}) {
        std::vector<Frame> frames;
        for (int64_t id : {kRest, int64_t{110100}, int64_t{110200}, int64_t{120000}, int64_t{120100}, int64_t{140000},
                           int64_t{140100}}) {
            Frame f(id);
            for (const auto& [pid, p] : params)
                if (pid == id) f.params(p);
            frames.push_back(f);
        }
        loop->setHeadless(true);
        startGame(frames, puzzleRows());
        // The chandeliers' frame shows its own sheet (the view through the door).
        useShippedSheet(110100);
        vh::sr().stopSuoniRandom();
        vh::sr().musicIsPlaying = true;
        vh::sr().checkPioggia(0.5);
        for (auto [object, st] : states) set(object, st);
        startDriver();
    }

    void useShippedSheet(int64_t frameId) {
        namespace fs = std::filesystem;
        for (const char* ext : {".json", ".png"}) {
            const std::string name = "/TP/" + std::to_string(frameId) + ext;
            fs::remove(res + name);
            fs::create_symlink(shipped + name, res + name);
        }
    }

    void tap(Spot s) { tap(s.x, s.y); }
    // The centre of a named object on the canvas.
    std::pair<double, double> centreOf(const std::string& name) {
        auto* o = named(name);
        if (!o) return {-1000, -1000};
        auto b = o->contentBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    void tapNamed(const std::string& name) {
        auto [x, y] = centreOf(name);
        tap(x, y);
    }
};

}  // namespace puzzles1114
