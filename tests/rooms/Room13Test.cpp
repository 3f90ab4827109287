// The scripted frames of room 13: the flickering light and the ladder of
// 130000 and the face panel of 130100, on the hand-driven clock with the
// seeded generator.
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

// ---- 130000 ------------------------------------------------------------------------------

class Flicker : public RoomsTest {};

// The window is 3600 steps of a sixtieth of a second, one minute on the loop's clock. Gaps of 1 to
// 7 s fit between 8 (60 / 7 = 8.57) and 60 flashes into it, which gives the two bounds on the
// count.
TEST_F(Flicker, Room13FlickersAtGapsOfOneToSevenSecondsEachFlashWithItsCrackle) {
    startRooms({{130017, 0}, {130019, 1}});
    go(130000);
    auto light = pictures(room()->layer3, "OB_13_sfarfallio");
    ASSERT_EQ(light.size(), 1u);
    // Flashes: the rises of the picture's alpha above 0.2.
    std::vector<engine::Ms> flashes;
    bool lit = false;
    const engine::Ms start = loop->now();
    for (int i = 0; i < 60 * 60; ++i) {
        step(1000.0 / 60.0);
        // Only the step that crosses 0.2 upward counts, since lit still holds the previous step's
        // answer here; a flash that stays bright over several steps is one entry.
        if (!lit && light[0]->alpha > 0.2) flashes.push_back(loop->now());
        lit = light[0]->alpha > 0.2;
    }
    ASSERT_GE(flashes.size(), 8u);
    EXPECT_LE(flashes.size(), 60u);
    engine::Ms before = start;
    for (engine::Ms t : flashes) {
        // The first gap runs from the entry. A rise is seen up to one step (16.7 ms) late, so a
        // gap may measure slightly short of its real length.
        EXPECT_GE(t - before, 1000 - 20);
        EXPECT_LE(t - before, 7000 + 300);
        before = t;
    }
    const int crackles = played("rnd_01_lucicasa3");
    EXPECT_GE(crackles, static_cast<int>(flashes.size()) - 1);
    EXPECT_LE(crackles, static_cast<int>(flashes.size()) + 1);
    EXPECT_TRUE(pictures(room()->darkness, "OB_13_scala").empty());
}

// Starts with both objects at 1, so that entering draws neither picture, then reports the zeros
// three times; a handler that did not notice a running flicker would add a picture and a loop per
// report.
TEST_F(Flicker, Room13StartsOneFlickerAndOneLadderHoweverOftenTheyAreReported) {
    startRooms({{130017, 1}, {130019, 1}});
    go(130000);
    step(10000);
    EXPECT_TRUE(pictures(room()->layer3, "OB_13_sfarfallio").empty()) << "no flicker until a rule sets 130017 to 0";
    EXPECT_EQ(played("rnd_01_lucicasa3"), 0);
    for (int i = 0; i < 3; ++i) report("130017=0;130019=0");
    EXPECT_EQ(pictures(room()->layer3, "OB_13_sfarfallio").size(), 1u);
    auto ladder = pictures(room()->darkness, "OB_13_scala");
    ASSERT_EQ(ladder.size(), 1u);
    // Above the darkness overlay.
    auto overlay = vh::VHScene::darkness ? vh::VHScene::darkness->gruppo() : nullptr;
    // A later child is drawn in front, so the ladder needs the higher index to show over the
    // darkness.
    EXPECT_GT(room()->darkness->indexOf(ladder[0].get()), room()->darkness->indexOf(overlay.get()));
    // One loop: never two flashes within the shortest gap, one crackle each.
    auto light = pictures(room()->layer3, "OB_13_sfarfallio")[0];
    std::vector<engine::Ms> flashes;
    bool lit = false;
    // Emptied so that the count of crackles covers the same 40 s as the flashes.
    sounds.clear();
    for (int i = 0; i < 60 * 40; ++i) {
        step(1000.0 / 60.0);
        if (!lit && light->alpha > 0.2) flashes.push_back(loop->now());
        lit = light->alpha > 0.2;
    }
    ASSERT_GE(flashes.size(), 4u);
    // Two loops running side by side would interleave their flashes and sooner or later leave less
    // than 1000 ms between two of them.
    for (size_t i = 1; i < flashes.size(); ++i) EXPECT_GE(flashes[i] - flashes[i - 1], 1000 - 20);
    EXPECT_LE(played("rnd_01_lucicasa3"), static_cast<int>(flashes.size()) + 1);
    // Entered with both at 0: the same, once.
    go(130200);
    go(130000);
    EXPECT_EQ(pictures(room()->layer3, "OB_13_sfarfallio").size(), 1u);
    EXPECT_EQ(pictures(room()->darkness, "OB_13_scala").size(), 1u);
}

// ---- 130100 ------------------------------------------------------------------------------

class FacePanel : public RoomsTest {
protected:
    // Null when the frame did not draw the picture. The mouth lies in layer3, the eyes and their
    // base in layer0, hence the flag.
    std::shared_ptr<engine::Image> picture(const char* name, bool mouth = false) {
        auto v = pictures(mouth ? room()->layer3 : room()->layer0, name);
        return v.empty() ? nullptr : v[0];
    }
};

TEST_F(FacePanel, OneEyeShowsWhereItStartsAndNothingMore) {
    startRooms({{130112, 1}, {130113, 0}, {130114, 1}, {130011, 0}, {130202, 0}, {130111, 0}});
    go(130100);
    auto left = picture("occhio_sx"), right = picture("occhio_dx"), mouth = picture("bocca", true);
    ASSERT_TRUE(left && right && mouth && picture("base_occhi"));
    EXPECT_DOUBLE_EQ(left->alpha, 1);
    EXPECT_DOUBLE_EQ(right->alpha, 0);
    step(5000);
    EXPECT_DOUBLE_EQ(left->x, 624);
    EXPECT_DOUBLE_EQ(right->x, 620);
    EXPECT_DOUBLE_EQ(mouth->y, 400);
    EXPECT_EQ(state(130114), 1);
}

// 130113 is the missing eye, and its report starts the sequence: the eyes reach x 640 by 1580 ms,
// then the mouth goes from y 400 to 410.
TEST_F(FacePanel, BothEyesRunTheSequenceOnceAndTheFaceIsDone) {
    startRooms({{130112, 1}, {130113, 0}, {130114, 1}, {130011, 0}, {130202, 0}, {130111, 0}});
    go(130100);
    auto left = picture("occhio_sx"), right = picture("occhio_dx"), mouth = picture("bocca", true);
    report("130113=1");
    EXPECT_DOUBLE_EQ(right->alpha, 1);
    step(1560 + 20);
    EXPECT_NEAR(left->x, 640, 1e-6);
    EXPECT_NEAR(right->x, 640, 1e-6);
    EXPECT_NEAR(mouth->y, 400, 0.5);
    // A second report while it runs starts nothing more.
    report("130112=1");
    // 3230 ms after the start the states are still untouched, 3430 ms after it they are written. A
    // restart at the second report would push the end beyond that, and 130114 would still be 1.
    step(1750 - 100);
    EXPECT_EQ(state(130114), 1);
    step(200);
    EXPECT_EQ(state(130114), 0);
    EXPECT_EQ(state(130011), 1);
    EXPECT_EQ(state(130202), -1);
    EXPECT_EQ(state(130111), -1);
    for (const auto& img : {left, right, mouth, picture("base_occhi")}) EXPECT_DOUBLE_EQ(img->alpha, 0);
    step(3000);
    EXPECT_NEAR(left->x, 640, 1e-6);
    EXPECT_NEAR(mouth->y, 410, 1e-6);
    // Done at every later visit.
    go(130200);
    go(130100);
    for (const char* n : {"occhio_sx", "occhio_dx", "base_occhi"}) EXPECT_DOUBLE_EQ(picture(n)->alpha, 0) << n;
    EXPECT_DOUBLE_EQ(picture("bocca", true)->alpha, 0);
}

// Leaving has to write the end states itself; the 7 set afterwards is a marker that a leftover
// tween would overwrite with 1 within the 5000 ms.
TEST_F(FacePanel, LeftAtOneSecondTheStatesAreWrittenOnceAndTheMusicComesBack) {
    startRooms({{130112, 1}, {130113, 1}, {130114, 1}, {130011, 0}, {130202, 0}, {130111, 0}});
    // Room music playing, as after a frame's entry.
    vh::sr().musicIsPlaying = false;
    go(130100);
    ASSERT_TRUE(vh::sr().musicChan) << "the room music of the frame";
    const int music = *vh::sr().musicChan;
    const engine::TimerId gate = vh::sr().musicTimer;
    step(1000);
    EXPECT_EQ(state(130114), 1) << "the sequence runs";
    go(130200);
    EXPECT_EQ(state(130114), 0);
    EXPECT_EQ(state(130011), 1);
    EXPECT_EQ(state(130202), -1);
    EXPECT_EQ(state(130111), -1);
    // No second write later, when the mouth's tween would have ended.
    setState(130011, 7);
    step(5000);
    EXPECT_EQ(state(130011), 7);
    // The music and its gate run again.
    EXPECT_FALSE(engine::audio().isChannelPaused(music));
    EXPECT_FALSE(engine::timers().isPaused(gate));
    // Back in the panel: done.
    go(130100);
    EXPECT_DOUBLE_EQ(picture("bocca", true)->alpha, 0);
}

TEST_F(FacePanel, LeftForTheMenuDuringTheSequenceTheRoomMusicStaysSilent) {
    startRooms({{130112, 1}, {130113, 1}, {130114, 1}, {130011, 0}, {130202, 0}, {130111, 0}});
    vh::sr().musicIsPlaying = false;
    go(130100);
    ASSERT_TRUE(vh::sr().musicChan);
    const int music = *vh::sr().musicChan;
    step(1500);
    vh::gameUI().handleMenu();
    step(1500);
    ASSERT_EQ(sceneName(), "menu");
    step(3000);
    EXPECT_EQ(state(130114), 0);
    auto& a = engine::audio();
    // The channel number alone proves nothing, as another sound may hold it by now, so the sound
    // on it is compared with the room music's handler.
    const bool heard = a.isChannelActive(music) && !a.isChannelPaused(music) && a.getVolume(music) > 0.01 &&
                       a.soundOn(music) == vh::sr().musicHandler;
    EXPECT_FALSE(heard);
    EXPECT_FALSE(vh::sr().musicTimer && engine::timers().isPaused(vh::sr().musicTimer)) << "the gate runs again";
}

// 130114 at 0 alone marks the face as done, even with both eyes at 1. 130011 is given no value
// here, so nullopt shows that entering wrote no end state.
TEST_F(FacePanel, EnteredDoneItShowsNoneOfItsPictures) {
    startRooms({{130112, 1}, {130113, 1}, {130114, 0}});
    go(130100);
    for (const char* n : {"occhio_sx", "occhio_dx", "base_occhi"}) EXPECT_DOUBLE_EQ(picture(n)->alpha, 0) << n;
    EXPECT_DOUBLE_EQ(picture("bocca", true)->alpha, 0);
    step(4000);
    EXPECT_DOUBLE_EQ(picture("occhio_sx")->x, 624) << "no sequence";
    EXPECT_EQ(state(130011), std::nullopt);
}

}  // namespace
}  // namespace roomstest
