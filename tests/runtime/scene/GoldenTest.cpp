// Frame 10000 of the shipped content as the plain room scene draws it (the
// background, the object sprites of a new game and the darkness overlay at
// its lowest point), compared with tests/golden/room_10000.png.
//
// After a deliberate change of the drawing or of the content, run the test
// with VH_UPDATE_GOLDEN=1 to write the picture again, and look at it before
// committing it.
#include "RoomFixture.h"
#include "support/Golden.h"

namespace scenetest {
namespace {

struct EnterClock : vh::RoomScene {
    static inline engine::Ms enteredAt = -1;
    void onEnter(const engine::SceneEvent&) override { enteredAt = engine::now(); }
};

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

TEST_F(RoomTest, GoldenFrame10000OfTheShippedContent) {
    EnterClock::enteredAt = -1;
    vh::registerRoom(10000, [] { return std::make_unique<EnterClock>(); });
    // The shipped database, opened read-only (no player's copy).
    runtime = vh::startup(vhtest::desktopStartup(shipped, docs, tmp, "10000"), vh::gameStartupSteps());
    for (int i = 0; i < 200 && EnterClock::enteredAt < 0; ++i) step(10, 10);
    ASSERT_GE(EnterClock::enteredAt, 0);
    ASSERT_EQ(sceneName(), "10000");
    step(EnterClock::enteredAt + 2000 - loop->now(), 10);

    Surface actual(display->capture());
    ASSERT_TRUE(actual);
    // A tight channel tolerance: the software renderer draws the same
    // content the same way every time; a few stray pixels may differ.
    vhtest::GoldenCheck check;
    check.goldenPath = std::string(VH_SOURCE_DIR) + "/tests/golden/room_10000.png";
    check.name = "room_10000";
    check.tolerance = {6, 0.001};
    EXPECT_TRUE(vhtest::matchesGolden(actual.get(), check));
}

}  // namespace
}  // namespace scenetest
