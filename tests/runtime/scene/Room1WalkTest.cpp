// Room 1 of the shipped content played by the driver, by object, as far as
// the database rules go with plain room scenes only: a new game on the
// player's copy of the database, the HUD drawn as the front end leaves it.
// The loose gate bar of 10300 and the fall through the trapdoor belong to
// those frames' own room scenes; the walk gives the bar as tearing it off does
// and stops before the fall.
#include "RoomFixture.h"
#include "support/DriverFixture.h"

namespace scenetest {
namespace {

using namespace vh::app;

class Room1Walk : public vhtest::DriverTest<RoomTest> {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        scriptName = "room1.vhs";
        runtime = vh::startup(vhtest::desktopStartup(shipped, docs, tmp), vhtest::gameBehindStandIn());
        ASSERT_TRUE(runtime);
        step(1000);
        // What the front end does: the HUD's controls once, then a new game.
        vh::gameUI().draw();
        vh::gameUI().show(0);
        ASSERT_TRUE(vh::vhdb().createUserDataIfNeeded());
        startDriver();
        driver->commands().registerCommand("test give", [](const Args& a, DriverContext& ctx) {
            vh::gameUI().addInventoryItem(a.at(0));
            ctx.frame();
            return CommandResult::pass();
        });
    }
};

TEST_F(Room1Walk, PlaysTheRulesOfRoom1ByObject) {
    const int status = run(R"(
goto 10000
wait 1000
expect scene 10000
expect text 100
expect sprite OB_01_cancello_chiuso shown
expect sprite OB_01_portone_aperto absent

# The trapdoor is bolted and its socket is empty.
tap-object 10003
wait 1000
expect scene 10100
expect text 118
tap-object 10105
expect text 114
tap-object 10102
expect text 110
expect state 10102 0

# Back to the gate, and through it to the bar.
tap 80 80
wait 1000
expect scene 10000
tap-object 10001
wait 1000
expect scene 10300
tap-object 10305
expect text 105
test give sbarra_cancello
wait 2000
expect bag sbarra_cancello in

# The bar goes into the socket as a lever; pulling it opens the trapdoor.
tap 80 80
wait 1000
expect scene 10000
tap-object 10003
wait 1000
expect scene 10100
select sbarra_cancello
tap-object 10102
expect state 10102 1
expect state 10003 1
expect text 111
expect bag sbarra_cancello out
expect sprite OB_01_D1_esterno_botola_leva_sx shown
tap-object 10102
expect state 10102 2
expect state 10105 2
expect state 10106 0
expect text 112
expect sprite OB_01_D1_esterno_botola_chiusa absent
expect sprite OB_01_D1_esterno_botola_leva_dx shown

# Back at the main view the lever shows in the trapdoor's place.
tap 80 80
wait 1000
expect scene 10000
expect sprite OB_01_leva_tirata shown
)");
    EXPECT_EQ(status, kExitOk) << messages.str();
}

// Each run ends the game as a player closes it: one run per test.
TEST_F(Room1Walk, TapObjectWithNoRoomSceneShownSaysSo) {
    EXPECT_EQ(run("tap-object 10003\n"), kExitFailed);
    EXPECT_NE(messages.str().find("no room scene is shown"), std::string::npos) << messages.str();
}

TEST_F(Room1Walk, TapObjectWithoutAHotspotNamesTheFrame) {
    EXPECT_EQ(run("goto 10000\nwait 1000\ntap-object 10999\n"), kExitFailed);
    EXPECT_NE(messages.str().find("object 10999 has no hotspot in frame 10000"), std::string::npos) << messages.str();
}

TEST_F(Room1Walk, ExpectSpriteSaysWhatIsShown) {
    EXPECT_EQ(run("goto 10000\nwait 1000\nexpect sprite OB_01_cancello_chiuso absent\n"), kExitFailed);
    EXPECT_NE(messages.str().find("sprite OB_01_cancello_chiuso is shown in frame 10000"), std::string::npos)
        << messages.str();
}

TEST_F(Room1Walk, MalformedRoomCommandLines) {
    for (auto line : {"tap-object", "tap-object door", "expect sprite OB_01", "expect sprite OB_01 visible"}) {
        SCOPED_TRACE(line);
        auto [status, out] = runAlone(line);
        EXPECT_EQ(status, kExitMalformed) << out;
    }
}

}  // namespace
}  // namespace scenetest
