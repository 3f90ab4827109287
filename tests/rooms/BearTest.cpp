// The bear's paw of 220300 on a fixture: it turns 1500 ms after the view is
// built once 10411 is 1, shows turned from the start once 220312 is 1, and
// stays still otherwise; leaving before it turns still writes the four
// states at 1500 ms and nothing else. Also the ghost of 220000, once only.
#include "runtime/effects/Paura.h"
#include "support/LifetimeCheck.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

using scenetest::objectSql;

constexpr std::array<int64_t, 4> kPaw = {220309, 220310, 220311, 220312};

std::shared_ptr<engine::DisplayObject> named(const engine::Group& layer, const std::string& name) {
    for (const auto& c : layer.children())
        if (c->name == name) return c;
    return nullptr;
}

class Bear : public RoomsTest {
protected:
    void startWith(int trigger, int turned) {
        std::string rows = objectSql(10411, trigger);
        for (int64_t id : kPaw) rows += objectSql(id, id == 220312 ? turned : 0);
        startFixture({220300, 230000}, rows);
    }
    std::shared_ptr<engine::DisplayObject> paw() { return named(*room()->layer3, "OB_22_D3_zampa_orso"); }
    std::string states() {
        std::string s;
        for (int64_t id : kPaw) s += std::to_string(state(id).value_or(99)) + " ";
        return s;
    }
};

TEST_F(Bear, ThePawTurnsOnceItsTriggerIsSet) {
    struct Case {
        int trigger, turned;
        double atStart, after;   // rotation when shown, 3 s later
        const char* states;      // 220309 to 220312, 3 s later
    };
    for (const Case& c : {Case{1, 0, 0, 15, "1 1 1 1 "}, Case{1, 1, 15, 15, "0 0 0 1 "}, Case{0, 0, 0, 0, "0 0 0 0 "},
                          Case{2, 0, 0, 0, "0 0 0 0 "}, Case{-1, 1, 15, 15, "0 0 0 1 "}}) {
        SCOPED_TRACE(std::to_string(c.trigger) + "/" + std::to_string(c.turned));
        if (!runtime) startWith(c.trigger, c.turned);
        leave();
        vh::vhdb().setOggettoStato(10411, c.trigger);
        for (int64_t id : kPaw) vh::vhdb().setOggettoStato(id, id == 220312 ? c.turned : 0);
        ASSERT_TRUE(go("220300"));
        ASSERT_TRUE(paw());
        EXPECT_DOUBLE_EQ(paw()->rotation, c.atStart);
        step(3000, 10);
        EXPECT_DOUBLE_EQ(paw()->rotation, c.after);
        EXPECT_EQ(states(), c.states);
    }
}

TEST_F(Bear, ThePawTurnsAt1500MsOverOneSecond) {
    startWith(1, 0);
    // From the create step on.
    arrive("220300");
    const engine::Ms created = loop->now();
    auto p = paw();
    ASSERT_TRUE(p);
    // About its painted place: the 200 x 200 canvas centred at (649, 382).
    auto b = p->contentBounds();
    EXPECT_DOUBLE_EQ(b.xMin, 649 - 100 + 21);
    EXPECT_DOUBLE_EQ(b.yMin, 382 - 100 + 53);
    stepTo(created + 1480);
    EXPECT_EQ(states(), "0 0 0 0 ");
    EXPECT_DOUBLE_EQ(p->rotation, 0);
    stepTo(created + 1520);
    EXPECT_EQ(states(), "1 1 1 1 ");
    stepTo(created + 2000);
    EXPECT_NEAR(p->rotation, 7.5, 0.5);
    stepTo(created + 2530);
    EXPECT_DOUBLE_EQ(p->rotation, 15);
    // The bear over its paw, on its painted place.
    auto bear = named(*room()->layer3, "OB_22_D3_orso");
    ASSERT_TRUE(bear);
    EXPECT_GT(room()->layer3->indexOf(bear.get()), room()->layer3->indexOf(p.get()));
    auto bb = bear->contentBounds();
    EXPECT_DOUBLE_EQ(bb.xMin, 564);
    EXPECT_DOUBLE_EQ(bb.yMin, 302);
    EXPECT_DOUBLE_EQ(bb.xMax - bb.xMin, 132);
    EXPECT_DOUBLE_EQ(bb.yMax - bb.yMin, 154);
}

TEST_F(Bear, LeftAt500MsTheStatesLandAt1500AndNothingElseRuns) {
    startWith(1, 0);
    vhtest::LifetimeCheck check(*loop);
    vh::sr().musicIsPlaying = true;
    // The visit: 500 ms after the curtain opened; the states come later.
    EXPECT_EQ(check.visit("220300", 500), "");
    EXPECT_EQ(states(), "1 1 1 1 ");
    // The next visit shows the paw turned from the start and starts nothing.
    ASSERT_TRUE(go("220300"));
    ASSERT_TRUE(paw());
    EXPECT_DOUBLE_EQ(paw()->rotation, 15);
}

TEST_F(Bear, EveryStayWithThePawAboutToTurnLeavesNothingBehind) {
    startWith(1, 0);
    vhtest::LifetimeCheck check(*loop);
    vh::sr().musicIsPlaying = true;
    for (engine::Ms stay : {0.0, 100.0, 500.0, 1000.0, 5000.0}) {
        SCOPED_TRACE(stay);
        for (int64_t id : kPaw) vh::vhdb().setOggettoStato(id, 0);
        EXPECT_EQ(check.visit("220300", stay), "");
        EXPECT_EQ(states(), "1 1 1 1 ");
        EXPECT_EQ(check.visit("220300", 50), "");
    }
}

TEST_F(Bear, TheLateWriteDoesNotRedrawTheFrameShownThen) {
    startWith(1, 0);
    ASSERT_TRUE(go("230000"));
    arrive("220300");
    leaveSoon();
    arrive("230000");
    auto* other = room();
    ASSERT_TRUE(other);
    auto sprites = other->graficaOggettiContent;
    step(2000, 10);
    EXPECT_EQ(states(), "1 1 1 1 ");
    // The view shown then was not rebuilt by the late write.
    EXPECT_EQ(other->graficaOggettiContent, sprites);
}

// The paw's row opens it at 250 ms (the four states to 1) and the Earth is
// taken at 1000 ms (220309 to 2); at 1500 ms the turn writes nothing, whether
// the player stays (the paw still turns) or has left at once.
TEST_F(Bear, AnEarthTakenBeforeTheTurnStaysTaken) {
    for (bool stays : {true, false}) {
        SCOPED_TRACE(stays ? "stays" : "leaves at once");
        if (!runtime) startWith(1, 0);
        leave();
        for (int64_t id : kPaw) vh::vhdb().setOggettoStato(id, 0);
        arrive("220300");
        const engine::Ms created = loop->now();
        stepTo(created + 250);
        for (int64_t id : kPaw) vh::RoomScene::setState(id, 1);   // the paw's row
        stepTo(created + 1000);
        vh::RoomScene::setState(220309, 2);                   // the Earth taken
        if (!stays) leaveAtOnce(0);
        step(3000, 10);
        EXPECT_EQ(states(), "2 1 1 1 ");
        if (stays) {
            ASSERT_TRUE(paw());
            EXPECT_DOUBLE_EQ(paw()->rotation, 15);
        }
    }
}

class Ghost : public RoomsTest {
protected:
    void SetUp() override {
        RoomsTest::SetUp();
        startFixture({220000}, objectSql(220014, 0));
    }
};

TEST_F(Ghost, ShowsOnceThenNeverAgain) {
    ASSERT_TRUE(go("220000"));
    ASSERT_TRUE(vh::paura().ghost);
    EXPECT_GT(vh::paura().ghost->alpha, 0);
    step(500, 10);
    EXPECT_EQ(played("trg_flash"), 1);
    EXPECT_EQ(state(220014), -1);
    leave();
    ASSERT_TRUE(go("220000"));
    for (int i = 0; i < 300; ++i) {
        step(10, 10);
        if (vh::paura().ghost) {
            ASSERT_EQ(vh::paura().ghost->alpha, 0);
        }
    }
    EXPECT_EQ(played("trg_flash"), 1);
    EXPECT_EQ(state(220014), -1);
}

TEST_F(Ghost, EveryStayLeavesNothingBehind) {
    vhtest::LifetimeCheck check(*loop);
    vh::sr().musicIsPlaying = true;
    for (engine::Ms stay : {0.0, 100.0, 500.0, 1000.0, 5000.0}) {
        SCOPED_TRACE(stay);
        vh::vhdb().setOggettoStato(220014, 0);
        EXPECT_EQ(check.visit("220000", stay), "");
        EXPECT_EQ(check.visit("220000", 50), "");
    }
}

TEST_F(Ghost, LeavingBeforeItShowsKeepsItForTheNextVisit) {
    arrive("220000");
    leaveAtOnce(150);
    ASSERT_EQ(sceneName(), kRest);
    step(2000, 10);
    EXPECT_EQ(played("trg_flash"), 0);
    EXPECT_EQ(state(220014), 0);
    ASSERT_TRUE(go("220000"));
    step(500, 10);
    EXPECT_EQ(played("trg_flash"), 1);
    EXPECT_EQ(state(220014), -1);
}

}  // namespace
}  // namespace roomstest
