// The ghost of 190000: once, half a second after the entry, never over the
// next screen.
#include "RoomsFixture.h"

namespace roomstest {
namespace {

class Ghost190000 : public RoomsTest {};

TEST_F(Ghost190000, TheGhostOf190000ShowsOnceHalfASecondAfterTheEntryAndNeverAgain) {
    startRooms({{190015, 0}});
    goUntilEntered(190000);
    step(450);
    EXPECT_EQ(played("trg_flash"), 0);
    step(100);
    EXPECT_EQ(played("trg_flash"), 1);
    EXPECT_EQ(state(190015), -1);
    step(3000);
    go(200100);
    go(190000);
    step(2000);
    EXPECT_EQ(played("trg_flash"), 1);
}

TEST_F(Ghost190000, TheGhostTimerOf190000NeverActsOnTheNextScreen) {
    startRooms({{190015, 0}});
    goUntilEntered(190000);
    step(100);
    // Left within the 500 ms: the frame's timer goes with it.
    leaveNow(200100);
    step(2000);
    EXPECT_EQ(played("trg_flash"), 0);
    EXPECT_EQ(state(190015), 0) << "the ghost is still to come";
    goUntilEntered(190000);
    step(450);
    EXPECT_EQ(played("trg_flash"), 0) << "no early ghost from the visit before";
    step(100);
    EXPECT_EQ(played("trg_flash"), 1);
}

}  // namespace
}  // namespace roomstest
