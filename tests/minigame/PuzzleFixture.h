#pragma once
// The puzzle frames of the game in the real game, headless, with the driver
// in-process:
//   PuzzleTest         every puzzle frame on one small fixture database: the
//                      frames, the objects their hosts read and write, one
//                      rule per missing piece that fits it with a tap on a
//                      hotspot away from the puzzle's pieces (or with the
//                      fixture's item selected), and one rule per frame
//                      that changes an object unrelated to the puzzle;
//   startShipped()     or a new game on the shipped content instead, for the
//                      puzzles whose pieces are played by name as the
//                      walkthrough plays them (ShippedPuzzleTest starts it in
//                      SetUp).
// Object ids and states are the ones the hosts use; hotspots and item keys
// are the fixture's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/loop/Lifetime.h"
#include "engine/scene/Scene.h"
#include "runtime/core/GameGeneration.h"
#include "runtime/online/gn.h"
#include "runtime/sound/SoundDirector.h"
#include "tests/runtime/scene/RoomFixture.h"
#include "support/DriverFixture.h"
#include "support/LifetimeCheck.h"
#include "support/PuzzleDriving.h"

namespace puzzletest {

using scenetest::Frame;
using scenetest::itemSql;
using scenetest::objectSql;
using scenetest::Rule;

// A point on the canvas; a fixture hotspot is the 60 x 60 square around it.
struct Spot {
    double x, y;
};

// The hotspots that fit a frame's missing piece (and a second one), the
// unrelated rule of a frame, the key of the clock (100200) and the knob of
// the planetarium (180400), and the dust's place of the balance (260100),
// under its dust area.
constexpr double kFitX = 50, kFitY = 410, kFit2X = 130, kOtherX = 1230, kOtherY = 450;
constexpr double kKeyX = 1230, kKeyY = 50, kKnobX = 1230, kKnobY = 50, kDustX = 490, kDustY = 510;
// 110100 the ball, 110200 the squares (0 -> 1 -> -1), 120100 the lions and
// the keys (a key fits a hole at 1).
constexpr Spot kBall{50, 410}, kSquares{50, 410};
constexpr Spot kLionSx{50, 300}, kLionDx{130, 300}, kKeySx{50, 500}, kKeyDx{130, 500};
constexpr Spot kOther{kOtherX, kOtherY};
// A hotspot of 140100 under tile 6, which the tiles cover until they are solved.
constexpr Spot kUnderTile6{751, 456};
// 210300: the ring's fragment, the centre wheel, the key; the tile slot lies
// under the gear lock's drag area, in its middle.
constexpr Spot kFragment{50, 410}, kWheel{50, 490}, kKey{220, 410}, kTileSlot{680, 430};
// 240200 the flask, 240400 the ingredients and the pestle, 250100 the spring.
constexpr Spot kFlask{50, 410};
constexpr Spot kPeyote{50, 410}, kMandrake{930, 330}, kMushroom{930, 410}, kPestle{930, 490};
constexpr Spot kSpring{50, 410};
// 250400: the sheets are brought under the window's take-down area.
constexpr Spot kSheetSpots[4] = {{450, 150}, {530, 150}, {610, 150}, {690, 150}};
// The item the manhole's rule takes for the brooch (the fixture's key).
inline const std::string kBrooch = "spilla";
// A frame away from the puzzles.
constexpr int64_t kElsewhere = 170000;

// A rule of `object` at `state` on the hotspot around `s`.
inline Rule spot(int64_t object, int state, Spot s) { return Rule(object, state).area(s.x - 30, s.y - 30, 60, 60); }

inline std::string puzzleRows() {
    std::string r;
    // 10400: the gate tiles, played while 10412 is 0.
    r += objectSql(10303, 0) + objectSql(10411, -1) + spot(10411, 0, {kFitX, kFitY}).set("010411=1") + objectSql(10412, 0);
    // 70200: knob 2 fitted by a tap.
    r += objectSql(70204, 0) + spot(70204, 0, {kFitX, kFitY}).set("070204=1") + objectSql(70201, 0) + objectSql(70002, 0);
    // 100200: the two balls, the key, an unrelated rule of the frame.
    r += objectSql(100202, 0) + spot(100202, 0, {kFitX, kFitY}).set("100202=-1") + objectSql(100203, 0) +
         spot(100203, 0, {kFit2X, kFitY}).set("100203=-1") + objectSql(100207, 0) +
         spot(100207, 0, {kKeyX, kKeyY}).set("100207=1").items("chiave_orologio=1") + objectSql(100208, 0) +
         objectSql(100209, 0) + objectSql(100210, 0) + spot(100210, 0, kOther).set("100210=1") +
         spot(100210, 1, kOther).set("100210=0") + objectSql(100005, 0);
    // 100400: the finger wheel fitted by a tap.
    r += objectSql(100402, 0) + spot(100402, 0, {kFitX, kFitY}).set("100402=1") + objectSql(100404, 0);
    r += itemSql("chiave_orologio", "1", "1");

    // 110100: the ball, the solve's objects, the ghost's flag (seen), an
    // unrelated switch.
    r += objectSql(110106, 0) + spot(110106, 0, kBall).set("110106=1");
    for (int64_t o = 110016; o <= 110021; ++o) r += objectSql(o, 5);
    r += objectSql(110116, 0) + objectSql(110119, -1) + objectSql(110130, 0) + spot(110130, 0, kOther).set("110130=1");
    // 110200: the two squares, found one after the other, and the solve's objects.
    r += objectSql(110212, 0) + spot(110212, 0, kSquares).set("110212=1") + spot(110212, 1, kSquares).set("110212=-1");
    r += objectSql(110014, 0);
    for (int64_t o = 110213; o <= 110216; ++o) r += objectSql(o, 5);
    r += objectSql(110230, 0) + spot(110230, 0, kOther).set("110230=1");
    // 120100: lions, key holes, the door's objects (10303 and 10412 are the
    // gate's above).
    r += objectSql(120111, 0) + spot(120111, 0, kLionSx).set("120111=-1");
    r += objectSql(120112, 0) + spot(120112, 0, kLionDx).set("120112=-1");
    r += objectSql(120113, 0) + spot(120113, 1, kKeySx).set("120113=-1");
    r += objectSql(120114, 0) + spot(120114, 1, kKeyDx).set("120114=-1");
    r += objectSql(120130, 0) + spot(120130, 0, kOther).set("120130=1");
    for (int64_t o : {10002, 10201, 10204, 10205, 110111, 10410}) r += objectSql(o, 5);
    r += objectSql(120013, 0);
    // 140100: the solve's objects, an unrelated rule and the one under tile 6.
    r += objectSql(140011, 0) + objectSql(140111, 5) + objectSql(140130, 0) + spot(140130, 0, kOther).set("140130=1");
    r += objectSql(140131, 0) + spot(140131, 0, kUnderTile6).set("140131=1");

    // 170300: the missing tile; the solve's objects; an unrelated object.
    r += objectSql(170311, 0) + spot(170311, 0, {kFitX, kFitY}).set("170311=-1");
    r += objectSql(170115, 1) + objectSql(170312, 0) + objectSql(170313, 0);
    r += objectSql(170399, 0) + spot(170399, 0, kOther).set("170399=1");
    // 180400: the sun and the Earth; the knob behind the eclipse.
    r += objectSql(180411, 0) + spot(180411, 0, {kFitX, kFitY}).set("180411=-1");
    r += objectSql(180412, 0) + spot(180412, 0, {kFit2X, kFitY}).set("180412=-1");
    r += objectSql(180413, 2) + spot(180413, 0, {kKnobX, kKnobY}).set("180413=1");
    r += objectSql(180499, 0) + spot(180499, 0, kOther).set("180499=1");
    // 180500: the letter of slot 4; the seven objects of the solve.
    r += objectSql(180513, 0) + spot(180513, 0, {kFitX, kFitY}).set("180513=-1");
    for (int64_t o : {180019, 180114, 180116, 180510, 180511, 180018, 180113}) r += objectSql(o, 0);
    r += objectSql(180599, 0) + spot(180599, 0, kOther).set("180599=1");
    // 190100: the top piece of knob 1; the wardrobe.
    r += objectSql(190115, 0) + spot(190115, 0, {kFitX, kFitY}).set("190115=1");
    for (int64_t o : {190014, 190315, 190112}) r += objectSql(o, 1);
    r += objectSql(190199, 0) + spot(190199, 0, kOther).set("190199=1");

    // 210300: fragment, wheel, tile (only with the slot open), the key.
    r += objectSql(210311, 0) + spot(210311, 0, kFragment).item("frammento").set("210311=-1").items("frammento=0");
    r += objectSql(210313, 0) + spot(210313, 0, kWheel).item("ruota").set("210313=-1").items("ruota=0");
    r += objectSql(210312, 0) + spot(210312, 1, kTileSlot).item("tassello").set("210312=2").items("tassello=0");
    r += objectSql(210314, 2) + spot(210314, 0, kKey).set("210314=1").items("chiave_tomba=1");
    // 240200: the flask behind the door; the blackboard's views.
    r += objectSql(240211, -1) + spot(240211, 0, kFlask).set("240211=1").items("ampolla=1");
    r += objectSql(240006, 7) + objectSql(240010, 0) + objectSql(240312, 0);
    // 240400: three ingredients and the pestle.
    r += objectSql(240429, 0) + spot(240429, 0, kPeyote).item("peyote").set("240429=1").items("peyote=0");
    r += objectSql(240431, 0) + spot(240431, 0, kMandrake).item("mandragola").set("240431=1").items("mandragola=0");
    r += objectSql(240430, 0) + spot(240430, 0, kMushroom).item("fungo").set("240430=1").items("fungo=0");
    r += objectSql(240411, 0) + spot(240411, 0, kPestle).item("pestello").set("240411=-1").items("pestello=0");
    // 250100: the spring; the drawer.
    r += objectSql(250113, 0) + spot(250113, 0, kSpring).item("molla").set("250113=-1").items("molla=0");
    r += objectSql(250114, -1);
    // 250200: the objects its solve writes.
    r += objectSql(250012, 0) + objectSql(250024, 1) + objectSql(250211, 1) + objectSql(250212, 1);
    // 250400: the four sheets, the pegs, the line, the sheets shown at first.
    const int64_t bring[4] = {250417, 250419, 250421, 250423};
    for (int n = 0; n < 4; ++n) {
        r += objectSql(bring[n], 0) +
             spot(bring[n], 0, kSheetSpots[n]).item("foglio" + std::to_string(n + 1)).set(std::to_string(bring[n]) + "=1");
        r += objectSql(bring[n] + 1, 0);
    }
    r += objectSql(250413, 0) + objectSql(250414, 0) + objectSql(250415, -1) + objectSql(250019, -1);
    for (const char* k : {"frammento", "ruota", "tassello", "chiave_tomba", "ampolla", "peyote", "mandragola", "fungo",
                          "pestello", "composto", "molla", "foglio1", "foglio2", "foglio3", "foglio4"})
        r += itemSql(k, "1", "1");

    // 260100: the dust put in and the weighed dust taken once the scale is
    // solved, both on the pan (under the dust area), and the weight brought.
    r += objectSql(260114, 0) + spot(260114, 0, {kDustX, kDustY}).set("260114=1");
    r += objectSql(260112, 0) + spot(260112, 0, {kFitX, kFitY}).set("260112=1");
    r += objectSql(260115, 5) + spot(260115, 0, {kDustX, kDustY}).set("260115=1");
    r += objectSql(260111, 0) + objectSql(260113, 0) + objectSql(260015, 0) + objectSql(260012, 0);
    // 260200: the bulb, the heart.
    r += objectSql(260211, 0) + spot(260211, 0, {kFitX, kFitY}).set("260211=-1");
    r += objectSql(260212, -1) + spot(260212, 0, kOther).set("260212=1");
    // 260300: the sheet laid.
    r += objectSql(260312, 0) + spot(260312, 0, {kFitX, kFitY}).set("260312=-1") + objectSql(260305, 5);
    // 270000, 270100, 270300.
    for (int64_t o : {270012, 270008, 270009, 270010, 270011, 270312, 270211}) r += objectSql(o, 5);
    r += objectSql(270111, 0) + spot(270111, 0, {kFitX, kFitY}).set("270111=-1");
    r += objectSql(270311, 0) + spot(270311, 0, {kFitX, kFitY}).set("270311=-1");
    // 280100: the brooch on the slot once the wheel stands at 0.
    r += objectSql(280110, 0) + spot(280110, 1, {kFitX, kFitY}).item(kBrooch).set("280110=2");
    for (int64_t o : {280010, 280011, 280012}) r += objectSql(o, 5);
    r += itemSql(kBrooch, "1", "1");
    return r;
}

// A test's own call into the puzzle of the frame shown (a strike, a hit, a
// sheet laid), made as the frame's own work: with the frame's visit current,
// so that what the call starts (a timer, a tween) belongs to the visit and
// ends with it, as it does when a touch or a step of the frame starts it.
template <class F>
void asTheFrame(F&& f) {
    engine::Scene* shown = engine::scenes().currentScene();
    engine::Lifetime::Scope visit(shown ? shown->lifetime : nullptr);
    std::forward<F>(f)();
}

class PuzzleTest : public vhtest::PuzzleDriving<vhtest::DriverTest<scenetest::RoomTest>> {
public:
    // The helpers are public: the contract table's moves call them.
    using Driving = vhtest::PuzzleDriving<vhtest::DriverTest<scenetest::RoomTest>>;
    using Driving::tap;
    using scenetest::RoomTest::enterFrame;
    using scenetest::RoomTest::loop;
    using scenetest::RoomTest::sceneName;
    using scenetest::RoomTest::state;
    using scenetest::RoomTest::step;
    using scenetest::RoomTest::tapObject;
    using States = std::vector<std::pair<int64_t, int>>;
    using Records = std::vector<std::pair<int64_t, std::string>>;

    // A frame away from the rooms' puzzles, where a first visit comes from.
    static constexpr int64_t kRest = 110000;
    // The frames of the fixture, and the puzzle frames among them that draw
    // from their shipped sheets (the view through the door, the blackboard,
    // the window's sheets) rather than from the fixture's three test frames.
    static constexpr int64_t kFrames[] = {10000,  10300,  10400,  10500,  70000,  70200,  100000, 100200, 100400,
                                          110000, 110100, 110200, 120000, 120100, 140000, 140100, 170000, 170100,
                                          170300, 180000, 180100, 180400, 180500, 190000, 190100, 210300, 240000,
                                          240200, 240300, 240400, 250000, 250100, 250200, 250400, 260000, 260100,
                                          260200, 260300, 270000, 270100, 270200, 270300, 280000, 280100, 300400};
    static constexpr int64_t kShippedSheets[] = {110100, 210300, 240200, 240400, 250100, 250200, 250400};

    // Starts the game with the fixture frames, then writes the object
    // states; `params` gives a frame its progress record at the start.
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
        for (int64_t id : kShippedSheets) useShippedSheet(id);
        settleTheRun();
        for (auto [object, st] : states) set(object, st);
        scriptName = "walk.vhs";
        startDriver();
        registerGive();
    }

    // The shipped game instead: a new game on the player's copy of the
    // shipped database, the HUD drawn as the front end leaves it (sound on
    // the game clock: a busy machine cannot end one during a counted visit).
    void startShipped() {
        scriptName = "puzzle.vhs";
        startShippedGame();
        startDriver();
        registerGive();
    }

    // The visit shown ends as in the game (its exit step runs), so that no
    // module of the run holds anything of this test's frames into the next.
    void TearDown() override {
        if (runtime) {
            vh::gotoScene("10000");
            step(1500);
        }
        DriverTest::TearDown();
    }

    void useShippedSheet(int64_t frameId) {
        namespace fs = std::filesystem;
        for (const char* ext : {".json", ".png"}) {
            const std::string name = "/TP/" + std::to_string(frameId) + ext;
            fs::remove(res + name);
            if (fs::exists(shipped + name)) fs::create_symlink(shipped + name, res + name);
        }
    }

    void tap(Spot s) { tap(s.x, s.y); }
    // The centre of a named display object on the stage (nothing when none).
    std::optional<std::pair<double, double>> centreOf(const std::string& name) {
        auto* o = named(name);
        if (!o) return std::nullopt;
        auto b = o->contentBounds();
        return std::pair{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    // A tap at the centre of a named object, the point taken once, before
    // the touch (as the driver's tap-named); false when there is none.
    bool tapNamed(const std::string& name) {
        auto c = centreOf(name);
        if (!c) return false;
        tap(c->first, c->second);
        return true;
    }
    // The item in the bag, selected, then a tap on the fitting hotspot.
    void useItem(const std::string& item, double x, double y) {
        vh::gameUI().addInventoryItem(item, false);
        step(100);
        ASSERT_TRUE(vh::gameUI().tapInventoryItem(item)) << item;
        step(100);
        tap(x, y);
        step(100);
    }
    void useItem(const std::string& item, Spot s) { useItem(item, s.x, s.y); }
    // One touch event at the centre of a named object, then a frame.
    bool touchNamed(const std::string& name, const char* phase) {
        auto c = centreOf(name);
        if (!c) return false;
        touch(phase, c->first, c->second);
        return true;
    }
    // The item in the bag, selected, then used on the object's hotspot.
    void fit(const std::string& item, int64_t objectId) {
        vh::gameUI().addInventoryItem(item, false);
        step(100);
        ASSERT_TRUE(vh::gameUI().tapInventoryItem(item)) << item;
        step(100);
        ASSERT_TRUE(tapObject(objectId)) << objectId;
        step(100);
    }
    // A property of a named object (-1 when it has none, -1000 when there is no such object).
    double prop(const std::string& name, const char* p) {
        auto* o = named(name);
        return o ? o->property(p).value_or(-1) : -1000;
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

    // A solve script of tests/minigame/walks (<frame>.txt, or <frame>.vhs
    // for one that enters its frame itself); empty when there is none.
    static std::string walk(const std::string& frame) {
        for (const char* ext : {".txt", ".vhs"}) {
            std::ifstream in(std::string(VH_SOURCE_DIR) + "/tests/minigame/walks/" + frame + ext);
            if (!in) continue;
            std::stringstream ss;
            ss << in.rdbuf();
            return ss.str();
        }
        return "";
    }

protected:
    // The random sounds stopped; the room music and the interior rain
    // belong to the run, not to a frame: started before, so that the counts
    // compare visits.
    static void settleTheRun() {
        vh::sr().stopSuoniRandom();
        vh::sr().musicIsPlaying = true;
        vh::sr().checkPioggia(0.5);
    }
    // The bag as the progression fills it: "test give KEY", the item arrives
    // without its flight.
    void registerGive() {
        driver->commands().registerCommand("test give", [](const vh::app::Args& a, vh::app::DriverContext& ctx) {
            vh::gameUI().addInventoryItem(a.at(0), false);
            ctx.frame();
            return vh::app::CommandResult::pass();
        });
    }
};

// A new game on the shipped content, for the tests whose puzzles play there
// from SetUp on; its record() is an empty object for a frame with none.
class ShippedPuzzleTest : public PuzzleTest {
protected:
    void SetUp() override {
        PuzzleTest::SetUp();
        startShipped();
    }
    nlohmann::json record(int64_t frameId) {
        auto j = PuzzleTest::record(frameId);
        return j.is_object() ? j : nlohmann::json::object();
    }
};

}  // namespace puzzletest
