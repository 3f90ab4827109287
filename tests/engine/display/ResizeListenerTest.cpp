// The display tells its listeners of a window resize, once the view holds
// the new visible area.
#include <vector>

#include "engine/display/DisplayFixture.h"
#include "engine/loop/Lifetime.h"

namespace {

using displaytest::DisplayTest;

class ResizeListeners : public DisplayTest {};

TEST_F(ResizeListeners, ASizeChangeCallsEachListenerWithTheNewView) {
    struct Seen {
        double x, y, w, h;
    };
    std::vector<Seen> seen;
    // The lambda holds the test's locals by reference, so they must outlive the listener. It reads
    // the view from the display itself, which shows whether the view was already updated when the
    // call came.
    const uint64_t id = display->addResizeListener([&] {
        seen.push_back({display->viewOriginX(), display->viewOriginY(), display->viewW(), display->viewH()});
    });
    ASSERT_NE(id, 0u);
    display->setWindowSize(900, 800);
    display->setWindowSize(900, 800);   // the same size: nothing changes
    display->setWindowSize(1920, 1080);
    ASSERT_EQ(seen.size(), 2u);
    // At 900 x 800 the scale is 1, so 900 of the 1280 units show and the left edge is (1280 - 900)
    // / 2 = 190. At 1920 x 1080 the scale is 1.5, giving 1280 x 720 with its top at (800 - 720) /
    // 2 = 40.
    EXPECT_DOUBLE_EQ(seen[0].x, 190);
    EXPECT_DOUBLE_EQ(seen[0].w, 900);
    EXPECT_DOUBLE_EQ(seen[0].h, 800);
    EXPECT_DOUBLE_EQ(seen[1].y, 40);
    EXPECT_DOUBLE_EQ(seen[1].w, 1280);
    EXPECT_DOUBLE_EQ(seen[1].h, 720);
    display->removeResizeListener(id);
    display->setWindowSize(1280, 600);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(display->resizeListenerCount(), 0u);
}

TEST_F(ResizeListeners, AListenerEndsWithTheLifetimeThatAddedIt) {
    auto visit = engine::Lifetime::make("visit");
    int calls = 0;
    {
        engine::Lifetime::Scope s(visit);
        display->addResizeListener([&] {
            ++calls;
            // The scope that made the owner current has closed by the time of the resize, so the
            // display must restore it around the call.
            EXPECT_EQ(engine::Lifetime::current(), visit);   // runs with its owner current
        });
    }
    display->setWindowSize(900, 800);
    EXPECT_EQ(calls, 1);
    visit->end();
    EXPECT_EQ(display->resizeListenerCount(), 0u);
    display->setWindowSize(1280, 600);
    EXPECT_EQ(calls, 1);
    // Nothing is added for an owner that has ended.
    engine::Lifetime::Scope s(visit);
    EXPECT_EQ(display->addResizeListener([&] { ++calls; }), 0u);
}

TEST_F(ResizeListeners, AListenerMayRemoveAnotherOneDuringTheCall) {
    int second = 0;
    uint64_t other = 0;
    display->addResizeListener([&] { display->removeResizeListener(other); });
    // The first listener captures this id by reference, so it sees the value assigned here. It was
    // added first and runs first; the count staying at 0 shows that a removal takes effect within
    // the same round of calls.
    other = display->addResizeListener([&] { ++second; });
    display->setWindowSize(900, 800);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(display->resizeListenerCount(), 1u);
}

}  // namespace
