// The ghosts of the frames that show one a moment after the entry (the
// girl of 150000, the figure of 190000): once, half a second after the
// entry step, its object then at -1; never early, never over the next
// screen when the frame is left before, and never again once seen.
#include "RoomsFixture.h"

namespace roomstest {
namespace {

struct GhostCase {
    int64_t frame;
    int64_t object;    // 0 while the ghost is to come, -1 once seen
    States more;       // other states of the frame at the start
    int64_t next;      // a frame to leave for
    engine::Ms leftAfter;   // a visit left before the ghost
};

class GhostOfAFrame : public RoomsTest, public ::testing::WithParamInterface<GhostCase> {};

TEST_P(GhostOfAFrame, ShowsOnceHalfASecondAfterTheEntryAndNeverOverAnotherScreen) {
    const auto& c = GetParam();
    States states = c.more;
    states.emplace_back(c.object, 0);
    startRooms(states);
    // Left before its 500 ms: the frame's timer goes with it, and the ghost
    // is still to come.
    goUntilEntered(c.frame);
    step(c.leftAfter);
    leaveNow(c.next);
    step(2000);
    EXPECT_EQ(played("trg_flash"), 0);
    EXPECT_EQ(state(c.object), 0) << "the ghost is still to come";
    // The next visit: not early, then once.
    goUntilEntered(c.frame);
    step(450);
    EXPECT_EQ(played("trg_flash"), 0) << "no early ghost from the visit before";
    step(100);
    EXPECT_EQ(played("trg_flash"), 1);
    EXPECT_EQ(state(c.object), -1);
    step(3000);
    // Never again.
    go(c.next);
    go(c.frame);
    step(2000);
    EXPECT_EQ(played("trg_flash"), 1);
}

INSTANTIATE_TEST_SUITE_P(Rooms, GhostOfAFrame,
                         ::testing::Values(GhostCase{150000, 150032, {{150013, 0}}, 150200, 200},
                                           GhostCase{190000, 190015, {}, 200100, 100}),
                         [](const ::testing::TestParamInfo<GhostCase>& i) { return std::to_string(i.param.frame); });

}  // namespace
}  // namespace roomstest
