#pragma once
// The seven puzzle frames of rooms 26 to 28 in the real game, headless, on a
// small fixture database: the frames, the objects their hosts read and
// write, one rule per missing piece that fits it with a tap on a hotspot
// away from the puzzle's pieces, and the driver in-process for the walks.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/online/gn.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "runtime/core/GameGeneration.h"
#include "tests/runtime/scene/RoomFixture.h"
#include "support/DriverFixture.h"
#include "support/LifetimeCheck.h"
#include "support/PuzzleDriving.h"

namespace p2628 {

using scenetest::Frame;
using scenetest::objectSql;
using scenetest::Rule;

// The hotspot that fits a frame's missing piece (top-left 20, 380; 60 x 60),
// a second one, and the dust's place of the balance, under its dust area.
constexpr double kFitX = 50, kFitY = 410, kOtherX = 1230, kOtherY = 450, kDustX = 490, kDustY = 510;
// The item the manhole's rule takes for the brooch (the fixture's key).
inline const std::string kBrooch = "spilla";

inline std::string rows() {
    std::string s;
    // 260100: the dust put in and the weighed dust taken once the scale is
    // solved, both on the pan (under the dust area), and the weight brought.
    s += objectSql(260114, 0) + Rule(260114, 0).area(kDustX - 30, kDustY - 30, 60, 60).set("260114=1");
    s += objectSql(260112, 0) + Rule(260112, 0).area(20, 380, 60, 60).set("260112=1");
    s += objectSql(260115, 5) + Rule(260115, 0).area(kDustX - 30, kDustY - 30, 60, 60).set("260115=1");
    s += objectSql(260111, 0) + objectSql(260113, 0) + objectSql(260015, 0) + objectSql(260012, 0);
    // 260200: the bulb, the heart.
    s += objectSql(260211, 0) + Rule(260211, 0).area(20, 380, 60, 60).set("260211=-1");
    s += objectSql(260212, -1) + Rule(260212, 0).area(1200, 420, 60, 60).set("260212=1");
    // 260300: the sheet laid.
    s += objectSql(260312, 0) + Rule(260312, 0).area(20, 380, 60, 60).set("260312=-1") + objectSql(260305, 5);
    // 270000, 270100, 270300.
    for (int64_t o : {270012, 270008, 270009, 270010, 270011, 270312, 270211}) s += objectSql(o, 5);
    s += objectSql(270111, 0) + Rule(270111, 0).area(20, 380, 60, 60).set("270111=-1");
    s += objectSql(270311, 0) + Rule(270311, 0).area(20, 380, 60, 60).set("270311=-1");
    // 280100: the brooch on the slot once the wheel stands at 0.
    s += objectSql(280110, 0) + Rule(280110, 1).area(20, 380, 60, 60).item(kBrooch).set("280110=2");
    for (int64_t o : {280010, 280011, 280012}) s += objectSql(o, 5);
    s += scenetest::itemSql(kBrooch, "1", "1");
    return s;
}

class Puzzles2628 : public vhtest::PuzzleDriving<vhtest::DriverTest<scenetest::RoomTest>> {
public:
    using States = std::vector<std::pair<int64_t, int>>;
    using Records = std::vector<std::pair<int64_t, std::string>>;
    using scenetest::RoomTest::enterFrame;
    using scenetest::RoomTest::state;
    using scenetest::RoomTest::step;

    // Starts the game with the frames, then writes the object states; a
    // frame of `params` starts with that progress record.
    void startPuzzles(const States& states = {}, const Records& params = {}) {
        std::vector<Frame> frames;
        for (int64_t id : {10000, 260000, 260100, 260200, 260300, 270000, 270100, 270200, 270300, 280000, 280100,
                           300400}) {
            Frame f(id);
            for (const auto& [pid, p] : params)
                if (pid == id) f.params(p);
            frames.push_back(f);
        }
        loop->setHeadless(true);
        startGame(frames, rows());
        vh::sr().stopSuoniRandom();
        vh::sr().musicIsPlaying = true;
        for (auto [object, st] : states) set(object, st);
        startDriver();
        // The bag as the progression fills it: the item arrives without its flight.
        driver->commands().registerCommand("test give", [](const vh::app::Args& a, vh::app::DriverContext& ctx) {
            vh::gameUI().addInventoryItem(a.at(0), false);
            ctx.frame();
            return vh::app::CommandResult::pass();
        });
    }
    void TearDown() override {
        if (runtime) {
            vh::gotoScene("10000");
            step(1500);
        }
        DriverTest::TearDown();
    }
    // The centre of a named display object on the stage (nothing when none).
    std::optional<std::pair<double, double>> centreOf(const std::string& name) {
        auto* o = find(display->stage(), name);
        if (!o) return std::nullopt;
        auto b = o->contentBounds();
        return std::pair{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    bool tapNamed(const std::string& name) {
        auto c = centreOf(name);
        if (!c) return false;
        tap(c->first, c->second);
        return true;
    }
    // The balance's weights of these shelf places dragged one by one onto
    // the pan; then the beam is given its time to settle.
    void weighOnThePan(const std::vector<int>& shelfPlaces) {
        for (int w : shelfPlaces) {
            auto a = centreOf("pesoHotArea" + std::to_string(w));
            ASSERT_TRUE(a) << "weight " << w;
            drag(a->first, a->second, 790, 510);
            step(50);
        }
        step(1200);
    }
    // The item in the bag, selected, then a tap on the fitting hotspot.
    void useItem(const std::string& item, double x, double y) {
        vh::gameUI().addInventoryItem(item, false);
        step(100);
        ASSERT_TRUE(vh::gameUI().tapInventoryItem(item));
        step(100);
        tap(x, y);
        step(100);
    }
    // A walk script of tests/minigame/walks.
    static std::string walk(const std::string& frame) {
        std::ifstream in(std::string(VH_SOURCE_DIR) + "/tests/minigame/walks/" + frame + ".txt");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

}  // namespace p2628
