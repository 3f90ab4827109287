// The scripted frames of room 15: the terrace door and lightning of 150000
// (its ghost: GhostTest.cpp) and the mirror curtain of 150100, on the
// hand-driven clock with the seeded generator.
#include "runtime/online/gn.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

class Terrace : public RoomsTest {
protected:
    int thunders() const { return played("rnd_tuono_interno_1") + played("rnd_tuono_interno_2"); }
};

// ---- 150000 ------------------------------------------------------------------------------

struct DoorCase {
    int atEntry;                    // 150013 when entered
    std::optional<int> reported;    // then reported by a rule
    bool drops;                     // E2 emitting afterwards
    bool openFlash;                 // which door the next strike lights
    bool rainRaised;                // the rain loop at 0.3
};

TEST_F(Terrace, TheTerraceDoorDecidesDropsRainAndWhichDoorTheLightningShows) {
    const std::vector<DoorCase> cases = {
        {0, std::nullopt, true, false, false},
        {1, std::nullopt, true, false, false},
        {2, std::nullopt, false, true, true},
        {0, 2, false, true, true},
        {2, 1, true, false, true},
        {2, 0, true, false, true},
        {1, 3, true, false, false},
    };
    startRooms({{150013, 0}, {150032, -1}});
    for (const auto& c : cases) {
        SCOPED_TRACE("door " + std::to_string(c.atEntry) + (c.reported ? " then " + std::to_string(*c.reported) : ""));
        go(150200);
        vh::sr().checkPioggia(0.05);
        setState(150013, c.atEntry);
        go(150000);
        if (c.reported) report("150013=" + std::to_string(*c.reported));
        auto& p = engine::particles();
        EXPECT_EQ(p.isRunning("E2"), c.drops);
        EXPECT_TRUE(p.isRunning("E1"));
        EXPECT_TRUE(p.isRunning("E3"));
        step(1100);
        EXPECT_NEAR(rainLevel(), c.rainRaised ? 0.3 : 0.05, 1e-6);
        // The next strike: its thunder at full volume, the flash of the door
        // as it stands and of the terrace, with no darkness flash.
        auto open = picture(room()->layer3, "lampo_porta_aperta");
        auto shut = picture(room()->layer3, "lampo_porta_chiusa");
        auto terrace = picture(room()->backgroundGroup, "lampo_terrazzo");
        ASSERT_TRUE(open && shut && terrace);
        auto dark = vh::VHScene::darkness->gruppo();
        const int before = thunders();
        double openPeak = 0, shutPeak = 0, terracePeak = 0, darkLow = 1;
        for (int i = 0; i < 60 * 16 && thunders() == before; ++i) step(1000.0 / 60.0);
        ASSERT_EQ(thunders(), before + 1);
        for (int i = 0; i < 10; ++i) {
            openPeak = std::max(openPeak, open->alpha);
            shutPeak = std::max(shutPeak, shut->alpha);
            terracePeak = std::max(terracePeak, terrace->alpha);
            darkLow = std::min(darkLow, dark->alpha);
            step(1000.0 / 60.0);
        }
        EXPECT_EQ(openPeak > 0.3, c.openFlash);
        EXPECT_EQ(shutPeak > 0.3, !c.openFlash);
        EXPECT_GT(terracePeak, 0.3);
        EXPECT_GT(darkLow, 0.5) << "the room's own strikes leave the darkness";
    }
}

TEST_F(Terrace, TheTerraceAndItsWeatherLieBehindThePicture) {
    startRooms({{150013, 0}});
    go(150000);
    auto& bg = room()->backgroundGroup;
    auto weather = engine::particles().emitterGroup("E1")->parent();
    auto terrace = picture(bg, "OB_15_terrazzo");
    ASSERT_TRUE(terrace && weather);
    EXPECT_EQ(bg->indexOf(terrace->parent()), 0);
    EXPECT_EQ(bg->indexOf(weather), 1);
    EXPECT_EQ(bg->indexOf(room()->background.get()), 2);
}

// ---- 150100 ------------------------------------------------------------------------------

class Mirror : public RoomsTest {
protected:
    std::shared_ptr<engine::Image> curtain() { return picture(room()->layer3, "OB_15_D1_tenda"); }
    // A drag on the curtain whose moves' x values add up to `sum`, made of
    // moves at x, then the release.
    void dragSum(double x, double sum, int extraMoves = 0) {
        touch("began", 450, 400);
        double total = 0;
        while (total < sum) {
            touch("moved", x, 400);
            total += x;
        }
        for (int i = 0; i < extraMoves; ++i) touch("moved", x, 400);
        touch("ended", x, 400);
    }
    int slideAchievements() { return vh::gn().earnedAch.count("slideSpecchio") ? 1 : 0; }
};

TEST_F(Mirror, TheCurtainCanBeMovedOnlyOnceItsObjectIsMinus1) {
    startRooms({{150111, 0}, {150032, -1}});
    go(150100);
    auto c = curtain();
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(c->alpha, 0);
    EXPECT_DOUBLE_EQ(c->x, 450);
    touch("began", 450, 400);
    touch("moved", 700, 400);
    touch("ended", 700, 400);
    EXPECT_DOUBLE_EQ(c->x, 450);
    report("150111=-1");
    EXPECT_DOUBLE_EQ(c->alpha, 1);
    touch("began", 450, 400);
    touch("moved", 700, 420);
    EXPECT_DOUBLE_EQ(c->x, 700);
    EXPECT_DOUBLE_EQ(c->y, 420);
    touch("ended", 700, 420);
}

TEST_F(Mirror, TheCurtainStopsAtTheEdges) {
    startRooms({{150111, -1}, {150032, -1}});
    go(150100);
    auto c = curtain();
    ASSERT_TRUE(c);
    touch("began", 450, 400);
    for (const auto& [x, y, ex, ey] : std::vector<std::tuple<double, double, double, double>>{
             {0, 0, 50, 50}, {1279, 799, 1200, 600}, {640, 300, 640, 300}, {10, 700, 50, 600}}) {
        touch("moved", x, y);
        EXPECT_DOUBLE_EQ(c->x, ex);
        EXPECT_DOUBLE_EQ(c->y, ey);
    }
    touch("ended", 640, 300);
}

TEST_F(Mirror, BelowTheThresholdNothingAndTheSumStartsAgainAtTheNextVisit) {
    startRooms({{150111, -1}, {150032, -1}});
    go(150100);
    // 74999: every move added, the sum still below 75000, then released.
    touch("began", 450, 400);
    double total = 0;
    while (total + 1000 <= 74000) {
        touch("moved", 1000, 400);
        total += 1000;
    }
    touch("moved", 999, 400);
    total += 999;
    ASSERT_EQ(total, 74999);
    touch("moved", 1, 400);   // 75000 reached by this move...
    touch("ended", 1, 400);   // ...but no move after it, so no mark yet
    EXPECT_EQ(pages(34), 0);
    EXPECT_EQ(state(150032), -1);
    EXPECT_EQ(slideAchievements(), 0);
    // Next visit: from 0 again; a drag of 60000 gives nothing.
    go(150200);
    go(150100);
    dragSum(1000, 60000, 1);
    EXPECT_EQ(pages(34), 0);
}

TEST_F(Mirror, PastTheThresholdTheClueIsGivenOnceHoweverManyReleasesFollow) {
    startRooms({{150111, -1}, {150032, -1}});
    go(150100);
    dragSum(1000, 75000, 1);
    EXPECT_EQ(pages(34), 1);
    EXPECT_EQ(state(150032), 0) << "the ghost of 150000 is armed";
    EXPECT_EQ(slideAchievements(), 1);
    auto f = vh::vhdb().getFrame(150100);
    ASSERT_TRUE(f && f->params);
    EXPECT_EQ(nlohmann::json::parse(*f->params), (nlohmann::json{{"indizioDato", true}}));
    // More drags and releases in the same visit: nothing more.
    setState(150032, -1);
    for (int i = 0; i < 3; ++i) dragSum(1000, 80000, 2);
    EXPECT_EQ(pages(34), 1);
    EXPECT_EQ(state(150032), -1);
    // Nor in a later visit.
    go(150200);
    go(150100);
    dragSum(1000, 80000, 2);
    EXPECT_EQ(pages(34), 1);
}

}  // namespace
}  // namespace roomstest
