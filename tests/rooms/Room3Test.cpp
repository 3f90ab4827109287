// The electric meter of 30100: the counter and its progress record, the
// code flag, and the lever that springs back when it is not ready.
#include <algorithm>

#include "runtime/online/gn.h"
#include "engine/scene/Scene.h"
#include "engine/timer/Timer.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

// Works the meter of 30100 as a player does, by tapping its hotspots, and checks three things
// against each other: the digits drawn in layer0, the object states, and the record kept in the
// frame's params. The tests leave through 30000 and come back to see what outlasts a visit.
class Meter : public ShippedRooms {
protected:
    // The four digits as shown.
    std::string shown() {
        std::string out;
        // The digits are joined in child order, so this relies on layer0 holding no other text and
        // on the digits being added from first to last.
        for (const auto& c : room()->layer0->children())
            if (auto t = std::dynamic_pointer_cast<engine::Text>(c)) out += t->text();
        return out;
    }
    // Digits count from 1: digit 1 is object 30105 and digit 4 is 30108. A failed ASSERT here ends
    // this helper only, not the test that called it.
    void tapDigit(int digit, int times = 1) {
        for (int i = 0; i < times; ++i) ASSERT_TRUE(tapObject(30104 + digit));
    }
    nlohmann::json record() {
        auto row = vh::vhdb().getFrame(30100);
        if (!row || !row->params) return nullptr;
        // The false turns exceptions off: a damaged text gives a discarded value instead of a
        // throw.
        return nlohmann::json::parse(*row->params, nullptr, false);
    }
};

TEST_F(Meter, TheCodeIsRightAtTheTapThatCompletesItOnly) {
    go("30100");
    EXPECT_EQ(shown(), "0000");
    EXPECT_EQ(state(30102), 0);
    // From 0000, nine, five and seven taps give 9570, which is still wrong; the third tap on the
    // last digit completes 9573.
    tapDigit(1, 9);
    tapDigit(2, 5);
    tapDigit(3, 7);
    EXPECT_EQ(state(30102), 0);
    tapDigit(4, 3);
    EXPECT_EQ(shown(), "9573");
    EXPECT_EQ(state(30102), 1);
    // The record holds the digits as strings, not numbers.
    EXPECT_EQ(record()["contatori"], nlohmann::json({"9", "5", "7", "3"}));
    // One more tap on any digit: wrong again (9 goes round to 0).
    tapDigit(1);
    EXPECT_EQ(shown(), "0573");
    EXPECT_EQ(state(30102), 0);
    // The digits survive the visit; entering changes no flag.
    setState(30102, 1);
    go("30000");
    go("30100");
    EXPECT_EQ(shown(), "0573");
    // The flag was forced to 1 against the wrong digits 0573. An entry that worked the code out
    // anew would have put it back to 0.
    EXPECT_EQ(state(30102), 1);
}

TEST_F(Meter, TenTapsBringADigitRoundAndEachSavesTheRecord) {
    go("30100");
    for (int i = 1; i <= 10; ++i) {
        tapDigit(2);
        // Index 1 is the second digit. Tap 9 saves "9" and tap 10 saves "0".
        EXPECT_EQ(record()["contatori"][1], std::to_string(i % 10));
    }
    EXPECT_EQ(shown(), "0000");
}

TEST_F(Meter, ADamagedRecordShowsNoughts) {
    // Too few digits, a letter, numbers for strings, a string for the array, entries not one
    // character long, and no JSON at all. One bad entry drops the good ones beside it too.
    for (const char* params : {R"({"contatori":["9","5"]})", R"({"contatori":["9","x","7","3"]})",
                               R"({"contatori":[9,5,7,3]})", R"({"contatori":"9573"})", R"({"contatori":["95","","7","3"]})",
                               "not json"}) {
        SCOPED_TRACE(params);
        vh::vhdb().setFrameParams(30100, nlohmann::json::object());
        // Written as plain SQL because the last text is not JSON. The texts must hold no single
        // quote, which would end the SQL literal.
        vh::vhdb().query(std::string("UPDATE tab_frame SET params = '") + params + "' WHERE id_frame = 30100");
        go("30100");
        EXPECT_EQ(shown(), "0000");
        tapDigit(4);
        // The first tap replaces the damaged record with a whole one of four strings.
        EXPECT_EQ(record()["contatori"], nlohmann::json({"0", "0", "0", "1"}));
        go("30000");
    }
}

// The lever at rest (2) with the conditions it needs: 30102 at 1, 30103 not
// 0, 30104 at 2.
struct LeverCase {
    int code, knob, bulb;
    bool springsBack;
};

TEST_F(Meter, TheLeverSpringsBackUnlessEverythingIsReady) {
    // The first three cases each miss one condition and the fourth misses all; knob 5 shows that
    // any value but 0 will do.
    for (const LeverCase& c : std::vector<LeverCase>{
             {0, 1, 2, true}, {1, 0, 2, true}, {1, 1, 0, true}, {0, 0, 0, true}, {1, 1, 2, false}, {1, 5, 2, false}}) {
        SCOPED_TRACE(std::to_string(c.code) + std::to_string(c.knob) + std::to_string(c.bulb));
        setState(30101, 2);
        setState(30102, c.code);
        setState(30103, c.knob);
        setState(30104, c.bulb);
        go("30100");
        ASSERT_TRUE(tapObject(30101));
        if (c.springsBack) {
            EXPECT_EQ(state(30101), 4);
            const auto text = vh::gameUI().shownTextId();
            // Either hint is accepted.
            EXPECT_TRUE(text == std::optional<int64_t>(11) || text == std::optional<int64_t>(12));
            // A second tap while it is down does nothing of the frame's own.
            ASSERT_TRUE(tapObject(30101));
            EXPECT_EQ(state(30101), 4);
            step(520);
            EXPECT_EQ(state(30101), 2);
        } else {
            step(520);
            EXPECT_EQ(state(30101), 2);
        }
        go("30000");
    }
}

TEST_F(Meter, ALeverAt1GoesToRestAtTheEndOfTheTap) {
    setState(30101, 1);
    go("30100");
    ASSERT_TRUE(tapObject(30101));
    // No step() comes before this check: the state must be written within the tap itself.
    EXPECT_EQ(state(30101), 2);
}

TEST_F(Meter, LeavingWhileTheLeverIsDownStillPlaysTheUpSoundOnce) {
    setState(30101, 2);
    go("30100");
    ASSERT_TRUE(tapObject(30101));
    ASSERT_EQ(state(30101), 4);
    sounds.clear();
    // This change reaches 30000 within 200 ms, before the up sound is due, so the lever has to
    // return after its frame is gone.
    engine::scenes().gotoScene("30000");
    step(200);
    ASSERT_EQ(sceneName(), "30000");
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "trg_03_leva_up"), 0);
    step(500);
    EXPECT_EQ(state(30101), 2);
    // Exactly one by 700 ms: leaving neither loses the sound nor doubles it.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "trg_03_leva_up"), 1);
}

TEST_F(Meter, LeavingWhileTheLeverIsDownStillStoresItAtRest) {
    setState(30101, 2);
    go("30100");
    ASSERT_TRUE(tapObject(30101));
    ASSERT_EQ(state(30101), 4);
    vh::gotoScene("30000");
    step(1500);
    ASSERT_EQ(sceneName(), "30000");
    EXPECT_EQ(state(30101), 2);
}

TEST_F(Meter, TheTunnelLightUnlocksTheAchievementOnlyAt1) {
    go("30100");
    auto* r = room();
    // The 2 must come first; once the 1 has unlocked the achievement, this check could no longer
    // tell them apart.
    r->onState(20003, 2);
    EXPECT_FALSE(vh::gn().earned("contatore"));
    r->onState(20003, 1);
    step(100);
    EXPECT_TRUE(vh::gn().earned("contatore"));
}

}  // namespace
}  // namespace roomstest
