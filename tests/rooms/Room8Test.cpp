// The scripted details of rooms 7, 8 and 10: the strike the greenhouse door
// asks for, the small drawer's flaps and gear, and the gramophone.
#include "runtime/online/gn.h"
#include "runtime/effects/Tuono.h"
#include "runtime/sound/SoundDirector.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

class Details : public ShippedRooms {
protected:
    // The drawer pictures in backGroup, bottom to top: base, gear, lower
    // flap, upper flap (after the frame picture's own children, if any).
    std::vector<std::shared_ptr<engine::Image>> drawer() {
        std::vector<std::shared_ptr<engine::Image>> out;
        for (const auto& c : room()->backGroup->children())
            if (auto img = std::dynamic_pointer_cast<engine::Image>(c)) out.push_back(img);
        return out;
    }
};

// 80500 entered with the drawer and the gear in these states.
struct DrawerCase {
    int drawerState, gearState;
    double upperY, lowerY, gearAlpha;
};

TEST_F(Details, TheDrawerIsDrawnFromItsStatesAtEveryVisit) {
    for (const DrawerCase& c : std::vector<DrawerCase>{
             {0, 0, 400, 400, 1}, {1, 0, 400, 400, 1}, {5, 0, 380, 420, 1}, {5, 1, 380, 420, 0}, {0, 1, 400, 400, 0}}) {
        SCOPED_TRACE(std::to_string(c.drawerState) + " " + std::to_string(c.gearState));
        setState(80511, c.drawerState);
        setState(80512, c.gearState);
        go("80500");
        auto d = drawer();
        ASSERT_EQ(d.size(), 4u);
        EXPECT_DOUBLE_EQ(d[0]->alpha, 1);
        EXPECT_DOUBLE_EQ(d[1]->alpha, c.gearAlpha);
        EXPECT_DOUBLE_EQ(d[2]->y, c.lowerY);
        EXPECT_DOUBLE_EQ(d[3]->y, c.upperY);
        go("80000");
    }
}

TEST_F(Details, TheDrawersHookOpensTheFlapsHidesTheGearAndClosesTheBag) {
    go("80500");
    auto d = drawer();
    ASSERT_EQ(d.size(), 4u);
    auto* r = room();
    r->onState(80511, 5);
    step(750);
    EXPECT_NEAR(d[3]->y, 390, 1);
    step(800);
    EXPECT_DOUBLE_EQ(d[3]->y, 380);
    EXPECT_DOUBLE_EQ(d[2]->y, 420);
    EXPECT_DOUBLE_EQ(d[1]->alpha, 1);
    r->onState(80512, 1);
    EXPECT_DOUBLE_EQ(d[1]->alpha, 0);
    for (const auto& [id, st] : std::vector<std::pair<vh::ObjectId, int>>{{80511, 1}, {80513, -1}}) {
        vh::gameUI().openInventory(0);
        step(50);
        r->onState(id, st);
        step(600);
        EXPECT_TRUE(vh::gameUI().inventory.closed) << id;
    }
    vh::gameUI().openInventory(0);
    step(50);
    r->onState(80513, 1);
    step(600);
    EXPECT_FALSE(vh::gameUI().inventory.closed);
}

TEST_F(Details, TheGreenhouseDoorStrikes200msAfterItsRule) {
    go("70100");
    auto& t = vh::tuono();
    const auto pending = t.timerLampo;
    room()->onState(70001, 1);
    step(150, 10);
    EXPECT_EQ(t.timerLampo, pending);
    step(100, 10);
    EXPECT_NE(t.timerLampo, pending) << "the strike came and the schedule restarted from it";
    // Asked for and left at once: the strike never reaches the next frame.
    room()->onState(70001, 1);
    vh::gotoScene("70000", "crossFade", 0);
    for (int i = 0; i < 100 && sceneName() != "70000"; ++i) step(10, 10);
    ASSERT_EQ(sceneName(), "70000");
    const auto next = t.timerLampo;
    const auto flash = t.lampoSpeed;
    step(300, 10);
    EXPECT_EQ(t.timerLampo, next);
    EXPECT_EQ(t.lampoSpeed, flash);
}

TEST_F(Details, TheGramophoneStartsOnceWithItsAchievement) {
    go("100300");
    room()->onState(100306, 1);
    step(300);
    EXPECT_TRUE(vh::gn().earned("grammofono"));
    EXPECT_TRUE(vh::sr().grammofonoOn);
    const auto near = vh::sr().grammCloseCHAN;
    room()->onState(100306, 1);
    EXPECT_EQ(vh::sr().grammCloseCHAN, near) << "the music does not restart";
    go("100000");
    EXPECT_TRUE(vh::sr().grammofonoOn) << "it outlives the frame";
}

}  // namespace
}  // namespace roomstest
