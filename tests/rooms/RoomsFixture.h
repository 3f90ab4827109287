#pragma once
// The frames of rooms 1 to 10 on the shipped content: the real game headless
// with its own room scenes, a new game on the player's copy of the shipped
// database, the HUD drawn as the front end leaves it, and the driver at hand.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "rooms/RoomRegistry.h"
#include "runtime/core/SceneChange.h"
#include "runtime/startup/Startup.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/GameUI.h"
#include "runtime/scene/VHScene.h"
#include "tests/runtime/scene/RoomFixture.h"
#include "support/DriverFixture.h"
#include "support/GameSetup.h"

namespace roomstest {

class ShippedRooms : public vhtest::DriverTest<scenetest::RoomTest> {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        startShippedGame(std::getenv("VH_TEST_ECHO") != nullptr);
        startDriver();
        vh::soundPlayback().onSoundStarted = [this](const std::string& name) { effects.push_back(name); };
    }

    // Whether the frame is shown now with its curtain open.
    void go(const std::string& frame) {
        enterFrame(frame);
        ASSERT_EQ(sceneName(), frame);
    }
    std::optional<int> state(int64_t id) { return vh::vhdb().getOggettoStato(id); }
    void setState(int64_t id, int s) { vh::vhdb().setOggettoStato(id, s); }
    // A touch of one phase at a point, and a display frame.
    void touch(const char* phase, double x, double y) {
        engine::input().injectTouch(phase, x, y);
        step(1000.0 / 60.0);
    }

    std::vector<std::string> effects;   // every sound the HUD started
};

}  // namespace roomstest
