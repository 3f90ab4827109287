// The hall 110000: its flames and the greenhouse seen through it.
#include "runtime/effects/Tuono.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

class Hall : public RoomsTest {};

// The hall's flame points burn and smoke (their places, sizes and rates
// are their lines', checked with every frame's weather); the greenhouse
// behind the frame picture, the strikes' flash over it.
TEST_F(Hall, TheFlamesBurnAndTheGreenhouseLiesUnderTheStrikesFlash) {
    startRooms();
    go(110000);
    auto& p = engine::particles();
    EXPECT_EQ(p.emitterCount(), 27u);
    step(2000);
    for (int i = 1; i <= 53; i += 2) {
        EXPECT_GT(p.count("E" + std::to_string(i)), 0u) << i;
    }
    // The greenhouse behind the frame picture, the strikes' flash over it.
    const auto serra = room()->sheetInfo->getFrameIndex("serra");
    ASSERT_TRUE(serra);
    int greenhouse = -1;
    for (int i = 0; i < room()->backGroup->numChildren(); ++i)
        if (auto img = std::dynamic_pointer_cast<engine::Image>(room()->backGroup->children()[static_cast<size_t>(i)]);
            img && img->frameIndex() == *serra)
            greenhouse = i;
    ASSERT_GE(greenhouse, 0);
    ASSERT_TRUE(vh::tuono().lampo);
    EXPECT_GT(room()->backGroup->indexOf(vh::tuono().lampo->parent()), greenhouse);
}

}  // namespace
}  // namespace roomstest
