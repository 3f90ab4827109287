// The HUD's front over its pieces: its names are the pieces' own, and each
// piece is reached through its header alone.
#include "HudFixture.h"

using namespace vhtest;

namespace {

class PiecesTest : public HudTest {};

TEST_F(PiecesTest, TheFrontsNamesAreThePiecesFields) {
    startGame();
    drawHud();
    // Through the piece's own accessor, the same objects as the front's.
    EXPECT_EQ(&vh::curtain(), &ui->curtain());
    EXPECT_EQ(&vh::bag(), &ui->bag());
    EXPECT_EQ(&vh::textBox(), &ui->textBox());
    EXPECT_EQ(&vh::messagePopup(), &ui->popup());
    EXPECT_EQ(&vh::hudControls(), &ui->controls());
    EXPECT_EQ(&vh::soundPlayback(), &ui->sound());
    EXPECT_EQ(vh::curtain().fadeRect, ui->fadeRect);
    EXPECT_EQ(vh::hudControls().tuttoTranneBoxTesto, ui->tuttoTranneBoxTesto);
    EXPECT_EQ(vh::messagePopup().msgPopupGrp, ui->msgPopupGrp);
    // A write through the front lands in the piece, and back.
    ui->fadeInTime = 400;
    EXPECT_EQ(vh::curtain().fadeInTime, 400);
    vh::bag().inventoryItemSelected = "item1";
    EXPECT_EQ(ui->inventoryItemSelected, "item1");
    ui->soundtrackTable = {"stk_A"};
    EXPECT_EQ(vh::soundPlayback().soundtrackTable, std::vector<std::string>{"stk_A"});
}

TEST_F(PiecesTest, TheCurtainsFlagShowsOnTheBackButton) {
    startGame();
    drawHud();
    auto back = std::dynamic_pointer_cast<engine::ImageButton>(ui->backButton);
    ASSERT_TRUE(back);
    vh::curtain().setBackButtonEnabled(false);
    EXPECT_FALSE(ui->backButtonEnabled);
    EXPECT_FALSE(back->enabled());
    vh::curtain().setBackButtonEnabled(true);
    EXPECT_TRUE(back->enabled());
}

TEST_F(PiecesTest, TheHudFollowsResizesUntilItIsGone) {
    const size_t before = display->resizeListenerCount();
    startGame();
    EXPECT_EQ(display->resizeListenerCount(), before + 1);
    rt.reset();
    EXPECT_FALSE(vh::hasCurtain());
    EXPECT_EQ(display->resizeListenerCount(), before);
    display->setWindowSize(900, 800);   // nothing of the HUD is left to answer
}

}  // namespace
