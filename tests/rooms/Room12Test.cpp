// The entrance 120000: the storm seen through the front door.
#include "runtime/effects/Tuono.h"
#include "RoomsFixture.h"

namespace roomstest {
namespace {

// Enters 120000 twice in one running game, with 120013 at 0 and then at 1: the outside view and
// both emitters belong to the back group either way, while the thunder runs only at 1.
class FrontDoor : public RoomsTest {};

TEST_F(FrontDoor, TheFrontDoorShowsTheStormOutsideBehindThePicture) {
    for (int door : {0, 1}) {
        SCOPED_TRACE(door);
        if (door == 0) startRooms({{120013, 0}});
        else setState(120013, 1);
        go(door == 0 ? 120200 : 200100);
        go(120000);
        auto& back = room()->backGroup;
        EXPECT_EQ(weatherHolder("E1"), back.get());
        EXPECT_EQ(weatherHolder("E2"), back.get());
        // E2 has the lower index, so it is drawn behind E1.
        EXPECT_LT(back->indexOf(engine::particles().emitterGroup("E2").get()),
                  back->indexOf(engine::particles().emitterGroup("E1").get()));
        EXPECT_GE(back->numChildren(), 3) << "the outside view under both emitters";
        EXPECT_EQ(vh::tuono().running(), door == 1);
    }
}

}  // namespace
}  // namespace roomstest
