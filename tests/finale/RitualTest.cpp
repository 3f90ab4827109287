// The final ritual 280000: what it shows for each state it is entered in,
// the heart's place among the lights, the fire's and the bear smoke's ticks,
// the replay that ends in the ending, and leaving it half way.
#include "FinaleFixture.h"

#include "engine/tween/Tween.h"

namespace finaletest {
namespace {

class Ritual : public Finale {
protected:
    std::shared_ptr<engine::Sprite> heart() const {
        return std::dynamic_pointer_cast<engine::Sprite>(inRoom("cuore"));
    }
    // The lights' group is reached through the parent of luce1. That parent is a plain pointer,
    // and shared_from_this turns it into an owning one; without luce1 or a parent the result is
    // null.
    std::shared_ptr<engine::Group> front() const {
        auto h = inRoom("luce1");
        return h && h->parent() ? std::static_pointer_cast<engine::Group>(h->parent()->shared_from_this()) : nullptr;
    }
    // A larger index lies further in front. The result is -1 when the group or the object is not
    // there, so a "below" comparison also needs a check that the index is not negative.
    int indexIn(const std::string& name) const {
        auto g = front();
        auto o = inRoom(name);
        return g && o ? g->indexOf(o.get()) : -1;
    }
};

// (potion 280017, heart 280016, sequence 280012) at entry.
struct EntryCase {
    // State 0 is the one that shows a thing: potion 0 brings the glows and the smoke, heart 0 the
    // beating heart, and 1 leaves them out.
    int potion, heart, sequence;
    bool glows, smoke, beating;
};

class RitualEntry : public Ritual, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(RitualEntry, ShowsWhatTheStatesSayBeforeAnyTap) {
    const EntryCase c = GetParam();
    start(c.potion, c.heart, c.sequence);
    enterAtCreate("280000");
    step(500);
    auto p1 = inRoom("pozione1"), p2 = inRoom("pozione2");
    ASSERT_TRUE(p1 && p2);
    EXPECT_EQ(p1->alpha, c.glows ? 1.0 : 0.0);
    EXPECT_EQ(p2->alpha, c.glows ? 1.0 : 0.0);
    EXPECT_EQ(engine::particles().hasEmitter("fumo"), c.smoke);
    EXPECT_EQ(playing("trg_pozione_braciere_loop"), c.smoke);
    EXPECT_EQ(heart() != nullptr, c.beating);
    EXPECT_EQ(playing("trg_cuore_veloce"), c.beating);
    if (c.beating) {
        EXPECT_EQ(heart()->sequence(), "batteVeloce");
    }
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(inRoom("luce" + std::to_string(i))) << i;
    EXPECT_FALSE(engine::particles().hasEmitter("fuocoFinale"));
    EXPECT_EQ(sceneName(), "280000");
}

// The rows are the four pairings of potion and heart with the sequence at 0, so each effect is
// seen to follow its own state alone.
INSTANTIATE_TEST_SUITE_P(Finale, RitualEntry,
                         ::testing::Values(EntryCase{1, 1, 0, false, false, false},
                                           EntryCase{0, 1, 0, true, true, false},
                                           EntryCase{1, 0, 0, false, false, true},
                                           EntryCase{0, 0, 0, true, true, true}));

TEST_F(Ritual, FinaleRitualReplaysTheWholeSequenceAndEndsInTheEnding) {
    start(0, 0, 4);
    enterAtCreate("280000");
    step(100);
    ASSERT_TRUE(heart());
    EXPECT_EQ(heart()->sequence(), "fermo") << "still until the 3000 ms step";
    EXPECT_EQ(count("cinematica_finale"), 1);
    EXPECT_TRUE(engine::particles().isRunning("fuocoFinale"));
    step(3000);
    EXPECT_EQ(heart()->sequence(), "batteLento");
    // 3100 ms have passed, so this stops at 31200, 200 ms before the end at 31400; the next step
    // goes on to 31600.
    step(31400 - 3100 - 200);
    EXPECT_EQ(sceneName(), "280000");
    step(400);
    settle();
    EXPECT_EQ(sceneName(), "290000");
}

TEST_F(Ritual, FinaleRitualHeartLaidAtCreateLiesBelowTheLightsAndLaidLaterAbove) {
    start(1, 0, 0);
    enterAtCreate("280000");
    step(100);
    EXPECT_LT(indexIn("cuore"), indexIn("luce1"));
    // A heart that is not there would give -1 and still pass the comparison above; this rules that
    // out.
    EXPECT_GE(indexIn("cuore"), 0);

    // Leaving and coming back builds the room again with the heart's state at 1, so none is laid
    // at create. The onState calls below go to the room directly and bring the heart in on top.
    vh::vhdb().setOggettoStato(280016, 1);
    enterFrame("110000");
    enterAtCreate("280000");
    step(100);
    EXPECT_FALSE(heart());
    room()->onState(280016, 0);
    ASSERT_TRUE(heart());
    EXPECT_GT(indexIn("cuore"), indexIn("luce6"));
    EXPECT_TRUE(playing("trg_cuore_veloce"));
    room()->onState(280017, 0);
    EXPECT_TRUE(engine::particles().hasEmitter("fumo"));
    room()->onState(280016, 1);   // ignored
    EXPECT_TRUE(heart());
}

TEST_F(Ritual, FinaleRitualTheHeartStopsAtThe81stFireTick) {
    start(0, 0, 4);
    enterAtCreate("280000");
    step(16100);
    ASSERT_TRUE(heart());
    EXPECT_EQ(heart()->sequence(), "batteLento");
    EXPECT_TRUE(playing("trg_cuore_veloce"));
    // The scale after tick n is 1.01 - 0.01 n, so the 80th tick leaves 0.21. With a tick every 200
    // ms the 81st falls at 16200, between the two checks, and brings the fire to 0.20.
    EXPECT_NEAR(*engine::particles().emitterScale("fuocoFinale"), 0.21, 1e-9);
    step(200);
    EXPECT_EQ(heart()->sequence(), "fermo");
    EXPECT_FALSE(playing("trg_cuore_veloce"));
    EXPECT_TRUE(engine::particles().isRunning("fuocoFinale")) << "the fire burns on at a fifth";
    // This reaches 19100, just past the 95th tick at 95 x 200 = 19000, where the fire and smoke
    // stop. The smoke's scale is then 1.01 - 0.95 = 0.06.
    step(19000 - 16300 + 100);
    EXPECT_FALSE(engine::particles().isRunning("fuocoFinale"));
    EXPECT_FALSE(engine::particles().isRunning("fumo"));
    EXPECT_NEAR(*engine::particles().emitterScale("fumo"), 0.06, 1e-9);
}

TEST_F(Ritual, FinaleRitualTheBearSmokeGrowsThinnerTickByTick) {
    start(1, 0, 4);
    enterAtCreate("280000");
    auto* smoke = engine::particles().type("Smoke2");
    ASSERT_TRUE(smoke);
    EXPECT_EQ(*engine::particles().emitterScale("fuocoFinaleOrso"), 0.05);
    step(350);   // the first tick
    smoke = engine::particles().type("Smoke2");
    EXPECT_DOUBLE_EQ(smoke->width, 256);
    EXPECT_DOUBLE_EQ(smoke->fadeOutDelay, 2000);
    EXPECT_DOUBLE_EQ(smoke->height, 768);
    // These ticks are 300 ms apart, and tick n scales width and fade-out delay by 1.01 - 0.01 n.
    // The clock stops at 28400, after tick 94, so the factor is 0.07. Tick 95 at 28500 makes it
    // 0.06: 256 x 0.06 = 15.36 and 2000 x 0.06 = 120, while the height stays whole.
    step(28500 - 350 - 100);
    EXPECT_NEAR(engine::particles().type("Smoke2")->width, 256 * 0.07, 1e-9);
    step(200);   // the 95th tick
    smoke = engine::particles().type("Smoke2");
    EXPECT_NEAR(smoke->width, 15.36, 1e-9);
    EXPECT_NEAR(smoke->fadeOutDelay, 120, 1e-9);
    EXPECT_DOUBLE_EQ(smoke->height, 768);
    EXPECT_FALSE(engine::particles().isRunning("fumoFinaleOrso"));
    EXPECT_FALSE(engine::particles().isRunning("fuocoFinaleOrso"));
}

TEST_F(Ritual, FinaleRitualWithoutAHeartOrAPotionTheSequenceStillEnds) {
    start(1, 1, 4);
    const int before = consoleCount("fumo");
    enterAtCreate("280000");
    // 20000 is past the last tick at 19000, so the console count below covers the whole run of
    // ticks.
    step(20000);
    EXPECT_FALSE(heart());
    EXPECT_EQ(consoleCount("fumo"), before) << "no tick reaches the potion's missing emitter";
    step(11600);
    settle();
    EXPECT_EQ(sceneName(), "290000");
}

TEST_F(Ritual, FinaleRitualTheSequenceStartsFromTheHookAndHidesTheHud) {
    start(0, 0, 0);
    enterAtCreate("280000");
    step(1000);
    // The HUD must be up first, or finding it hidden after the hook would prove nothing.
    ASSERT_GT(vh::gameUI().group->alpha, 0.9);
    room()->onState(280012, 4);
    room()->onState(280012, 4);   // a second call starts nothing
    step(700);
    EXPECT_LT(vh::gameUI().group->alpha, 0.01);
    EXPECT_EQ(count("cinematica_finale"), 1);
}

// A tap on the way back to the vault while the sequence plays: the frame is
// covered, the sequence goes on to the ending.
TEST_F(Ritual, FinaleRitualAStrayTapDuringTheSequenceChangesNothing) {
    start(0, 0, 0, scenetest::objectSql(280001, 0) + scenetest::Rule(280001, 0).area(0, 200, 80, 400).go("110000"));
    enterAtCreate("280000");
    step(1000);
    room()->onState(280012, 4);
    step(5000);
    ASSERT_TRUE(tapObject(280001));   // the hotspot is there, under the cover
    step(2000);
    EXPECT_EQ(sceneName(), "280000");
    // At least 7000 ms of the sequence have passed, so this ends 400 ms or more beyond its end at
    // 31400.
    step(31400 - 7000 + 400);
    settle();
    EXPECT_EQ(sceneName(), "290000");
}

TEST_F(Ritual, FinaleRitualLeftAt20SecondsEndsWithNoSceneChange) {
    start(0, 0, 4);
    enterAtCreate("280000");
    step(20000);
    enterFrame("110000");
    // 20000 plus 15000 goes past 31400, so an ending still scheduled would have changed the scene
    // by now.
    step(15000);
    EXPECT_EQ(sceneName(), "110000");
    EXPECT_FALSE(playing("cinematica_finale"));
}

TEST_F(Ritual, FinaleRitualLifetime) {
    start(0, 0, 4);
    // The three visits leave at different stages: after the last fire tick, before the heart's
    // 3000 ms step, and, with the sequence state back at 0, from a room where no sequence plays.
    EXPECT_EQ(visitAndLeave("280000", 20000), "");
    EXPECT_EQ(visitAndLeave("280000", 1000), "");
    vh::vhdb().setOggettoStato(280012, 0);
    EXPECT_EQ(visitAndLeave("280000", 3000), "");
}

}  // namespace
}  // namespace finaletest
