// The driver's HUD commands, run from scripts on the real game.
#include "HudFixture.h"
#include "support/DriverFixture.h"

using namespace vhtest;
using namespace vh::app;

namespace {

// Runs short scripts through the driver against a started game with item1 and item2 in the bag,
// and judges them by exit status and collected messages. SetUp builds the game and draws the HUD
// before it starts the driver, and adds the test commands last because they need the driver's
// command table.
class DriverCommandsTest : public DriverTest<HudTest> {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        makeGameDb({}, 2);
        startGame();
        drawHud();
        // Random sounds could otherwise start during a script and take the channels it asks about.
        vh::sr().stopSuoniRandom();
        startDriver();
        // Steps of the tests that scripts cannot take.
        driver->commands().registerCommand("test text", [this](const Args& a, DriverContext&) {
            ui->showText(a.at(0));
            return CommandResult::pass();
        });
        driver->commands().registerCommand("test ask", [this](const Args&, DriverContext&) {
            // The two counters tell which button's callback ran, and how often.
            ui->showPopup("Q", "L", "R", [this] { ++lefts; }, [this] { ++rights; });
            return CommandResult::pass();
        });
        driver->commands().registerCommand("test play", [this](const Args& a, DriverContext&) {
            ui->loopAudio(a.at(0));
            return CommandResult::pass();
        });
    }
    int lefts = 0, rights = 0;
};

TEST_F(DriverCommandsTest, BagSelectionTextPopupAndSounds) {
    // Selecting item1 a second time deselects it. Text 3 stays up for 3 s, so the wait of 3100
    // outlasts it.
    const int status = run(R"(
expect bag item1 in
expect bag item2 in
expect bag item5 out
expect selected none
select item2
expect selected item2
select item1
expect selected item1
select item1
expect selected none
expect text none
test text 3
expect text 3
wait 3100
expect text none
expect popup hidden
test ask
expect popup shown
popup right
expect popup hidden
test play trg_click
expect channel 3 paused
expect channel 4 free
expect sound trg_click stopped
)");
    EXPECT_EQ(status, kExitOk) << messages.str();
    EXPECT_EQ(rights, 1);
    EXPECT_EQ(lefts, 0);
}

TEST_F(DriverCommandsTest, FailedExpectationsSayWhatIsThere) {
    // item7 has a database row but is not held, so the line is well formed and the step itself
    // fails.
    EXPECT_EQ(run("select item7\n"), kExitFailed);
    EXPECT_NE(messages.str().find("the bag holds item1, item2"), std::string::npos) << messages.str();
}

TEST_F(DriverCommandsTest, APopupThatIsShownNamesItsTexts) {
    EXPECT_EQ(run("test ask\nexpect popup hidden\n"), kExitFailed);
    EXPECT_NE(messages.str().find("\"Q\" [L] [R]"), std::string::npos) << messages.str();
}

TEST_F(DriverCommandsTest, MalformedLines) {
    for (auto line : {"expect text", "expect text twelve", "expect bag item1 maybe", "popup up", "select",
                      "expect popup open", "expect selected"}) {
        // Names the script line in a failure, since all of them share one check.
        SCOPED_TRACE(line);
        auto [status, out] = runAlone(line);
        EXPECT_EQ(status, kExitMalformed) << out;
    }
}

}  // namespace
