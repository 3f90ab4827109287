// A scripted frame of rooms 13 to 20 left midway through its script leaves
// nothing of its own alive: no timer, tween, listener, busy effect channel,
// emitter, particle type or atlas (the frames left at rest are checked by the
// lifetime suite over every frame, tests/rooms/LifetimeTest.cpp).
#include "support/LifetimeCheck.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

// A scripted frame, its states at the entry and what a rule reports in it.
struct ScriptCase {
    int64_t frame;
    std::vector<std::pair<int64_t, int>> atEntry;
    std::string reported;
};

class ScriptLeftMidway : public RoomsTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptLeftMidway, LeavesNothingBehind) {
    const auto& c = GetParam();
    startRooms(c.atEntry);
    vh::sr().checkPioggia(0.1);
    vhtest::LifetimeCheck check(*loop);
    for (engine::Ms stay : {0.0, 100.0, 1000.0, 4000.0}) {
        SCOPED_TRACE(std::to_string(c.frame) + " left " + std::to_string(stay) + " ms after " + c.reported);
        for (const auto& [id, st] : c.atEntry) setState(id, st);
        check.rest();
        const auto before = vhtest::LifetimeCheck::count();
        go(c.frame);
        report(c.reported);
        step(stay);
        vh::gotoScene(vhtest::LifetimeCheck::kRest);
        step(4000);
        ASSERT_EQ(sceneName(), vhtest::LifetimeCheck::kRest);
        EXPECT_EQ(vhtest::LifetimeCheck::diff(before, vhtest::LifetimeCheck::count()), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rooms11To20, ScriptLeftMidway,
    ::testing::Values(ScriptCase{130000, {{130017, 1}, {130019, 1}}, "130017=0;130019=0"},
                      ScriptCase{130100, {{130112, 1}, {130113, 0}, {130114, 1}}, "130113=1"},
                      ScriptCase{140200, {{140209, 0}, {140203, 0}}, "140209=2;140203=1"},
                      ScriptCase{140300, {{140322, 0}, {140312, 0}}, "140312=1"},
                      ScriptCase{150000, {{150013, 0}, {150032, -1}}, "150013=2"},
                      ScriptCase{150100, {{150111, 0}}, "150111=-1"},
                      ScriptCase{180100, {{180111, 0}, {180112, 0}}, "180112=2;180111=1"},
                      ScriptCase{200200, {{200211, 0}, {200215, 0}}, "200211=1"}));

}  // namespace
}  // namespace roomstest
