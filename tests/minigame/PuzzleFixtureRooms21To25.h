#pragma once
// The six puzzle frames of rooms 21 to 25 in the real game, headless, on a
// small fixture database: the frames, the objects their hosts read and
// write, one rule per item that fits a piece (a hotspot to tap with the item
// selected), and the driver in-process for the solve scripts of walks/.
//
// Item keys and hotspots are the fixture's own; object ids and states are
// the ones the hosts use.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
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

namespace p22test {

using scenetest::Frame;
using scenetest::itemSql;
using scenetest::objectSql;
using scenetest::Rule;

// Hotspots of the fixture (top-left corner, 60 x 60 unless said).
struct Spot {
    double x, y;
    double cx() const { return x + 30; }
    double cy() const { return y + 30; }
};
inline constexpr Spot kFragment{20, 380}, kWheel{20, 460}, kKey{190, 380};
// The tile slot lies under the gear lock's drag area, in its middle.
inline constexpr Spot kTileSlot{650, 400};
inline constexpr Spot kFlask{20, 380};
inline constexpr Spot kPeyote{20, 380}, kMandrake{900, 300}, kMushroom{900, 380}, kPestle{900, 460};
inline constexpr Spot kSpring{20, 380};
// The sheets are brought under the window's take-down area.
inline constexpr Spot kSheetSpots[4] = {{420, 120}, {500, 120}, {580, 120}, {660, 120}};

inline std::string puzzleRows() {
    std::string s;
    // 210300: fragment, wheel, tile (only with the slot open), the key.
    s += objectSql(210311, 0) + Rule(210311, 0).area(kFragment.x, kFragment.y, 60, 60).item("frammento").set("210311=-1").items("frammento=0");
    s += objectSql(210313, 0) + Rule(210313, 0).area(kWheel.x, kWheel.y, 60, 60).item("ruota").set("210313=-1").items("ruota=0");
    s += objectSql(210312, 0) + Rule(210312, 1).area(kTileSlot.x, kTileSlot.y, 60, 60).item("tassello").set("210312=2").items("tassello=0");
    s += objectSql(210314, 2) + Rule(210314, 0).area(kKey.x, kKey.y, 60, 60).set("210314=1").items("chiave_tomba=1");
    // 240200: the flask behind the door; the blackboard's views.
    s += objectSql(240211, -1) + Rule(240211, 0).area(kFlask.x, kFlask.y, 60, 60).set("240211=1").items("ampolla=1");
    s += objectSql(240006, 7) + objectSql(240010, 0) + objectSql(240312, 0);
    // 240400: three ingredients and the pestle.
    s += objectSql(240429, 0) + Rule(240429, 0).area(kPeyote.x, kPeyote.y, 60, 60).item("peyote").set("240429=1").items("peyote=0");
    s += objectSql(240431, 0) + Rule(240431, 0).area(kMandrake.x, kMandrake.y, 60, 60).item("mandragola").set("240431=1").items("mandragola=0");
    s += objectSql(240430, 0) + Rule(240430, 0).area(kMushroom.x, kMushroom.y, 60, 60).item("fungo").set("240430=1").items("fungo=0");
    s += objectSql(240411, 0) + Rule(240411, 0).area(kPestle.x, kPestle.y, 60, 60).item("pestello").set("240411=-1").items("pestello=0");
    // 250100: the spring; the drawer.
    s += objectSql(250113, 0) + Rule(250113, 0).area(kSpring.x, kSpring.y, 60, 60).item("molla").set("250113=-1").items("molla=0");
    s += objectSql(250114, -1);
    // 250200: the objects its solve writes.
    s += objectSql(250012, 0) + objectSql(250024, 1) + objectSql(250211, 1) + objectSql(250212, 1);
    // 250400: the four sheets, the pegs, the line, the sheets shown at first.
    const int64_t bring[4] = {250417, 250419, 250421, 250423};
    for (int n = 0; n < 4; ++n) {
        const std::string key = "foglio" + std::to_string(n + 1);
        s += objectSql(bring[n], 0) +
             Rule(bring[n], 0).area(kSheetSpots[n].x, kSheetSpots[n].y, 60, 60).item(key).set(std::to_string(bring[n]) + "=1");
        s += objectSql(bring[n] + 1, 0);
    }
    s += objectSql(250413, 0) + objectSql(250414, 0) + objectSql(250415, -1) + objectSql(250019, -1);
    for (const char* k : {"frammento", "ruota", "tassello", "chiave_tomba", "ampolla", "peyote", "mandragola", "fungo",
                          "pestello", "composto", "molla", "foglio1", "foglio2", "foglio3", "foglio4"})
        s += itemSql(k, "1", "1");
    return s;
}

class P22Test : public vhtest::PuzzleDriving<vhtest::DriverTest<scenetest::RoomTest>> {
public:
    using States = std::vector<std::pair<int64_t, int>>;
    using Records = std::vector<std::pair<int64_t, std::string>>;
    using scenetest::RoomTest::step;

    static constexpr int64_t kFrames[] = {210300, 240200, 240400, 250100, 250200, 250400, 240000, 240300, 250000, 10500};

    // The game on the fixture, then the object states; `params` gives a
    // frame its progress record at the start.
    void startPuzzles(const States& states = {}, const Records& params = {}) {
        std::vector<Frame> frames;
        for (int64_t id : kFrames) {
            Frame f(id);
            for (const auto& [pid, p] : params)
                if (pid == id) f.params(p);
            frames.push_back(f);
        }
        loop->setHeadless(true);
        startGame(frames, puzzleRows());
        useShippedSheets();
        vh::sr().stopSuoniRandom();
        vh::sr().musicIsPlaying = true;
        for (auto [object, st] : states) set(object, st);
        scriptName = "walk.vhs";
        startDriver();
        // The bag as the progression fills it: the item arrives without its flight.
        driver->commands().registerCommand("test give", [](const vh::app::Args& a, vh::app::DriverContext& ctx) {
            vh::gameUI().addInventoryItem(a.at(0), false);
            ctx.frame();
            return vh::app::CommandResult::pass();
        });
    }

    // The puzzles' own frames draw from their shipped sheets (the blackboard,
    // the window's sheets), not from the fixture's three test frames.
    void useShippedSheets() {
        for (int64_t id : {210300, 240200, 240400, 250100, 250200, 250400})
            for (const char* ext : {".json", ".png"}) {
                const std::string from = shipped + "/TP/" + std::to_string(id) + ext;
                const std::string to = res + "/TP/" + std::to_string(id) + ext;
                std::filesystem::remove(to);
                if (std::filesystem::exists(from)) std::filesystem::create_symlink(from, to);
            }
    }

    // The item into the bag, selected, and the hotspot tapped.
    void useItem(const std::string& item, const Spot& spot) {
        vh::gameUI().addInventoryItem(item, false);
        step(100);
        ASSERT_TRUE(vh::gameUI().tapInventoryItem(item)) << item;
        step(100);
        tap(spot.cx(), spot.cy());
        step(100);
    }

    std::string rawRecord(int64_t frameId) {
        auto f = vh::vhdb().getFrame(frameId);
        return f && f->params ? *f->params : std::string("NULL");
    }
    // The channel carrying a sound (playing or paused), or 0.
    static int channelOf(const std::string& name) {
        auto& a = engine::audio();
        for (int ch = vh::GameUI::kSoundtrackChannels + 1; ch <= engine::Audio::kChannels; ++ch) {
            auto s = a.soundOn(ch);
            if (a.isChannelActive(ch) && s && s->path().find("/" + name + ".") != std::string::npos) return ch;
        }
        return 0;
    }

    // A solve script of walks/.
    static std::string walk(const std::string& frame) {
        std::ifstream in(std::string(VH_SOURCE_DIR) + "/tests/minigame/walks/" + frame + ".txt");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

}  // namespace p22test
