// The inventory bag: slots and arrows, scrolling, the auto-close, selection,
// adding and removing items, and the pick-up flight.
#include "HudFixture.h"
#include "runtime/core/Settings.h"

using namespace vhtest;

namespace {

// Every test calls start() first, or after changing a resource file, because start() writes the
// database before the start-up runs and ui is null until then. The tests then act on the bag
// through calls on ui or through injected touches and move the clock by hand with stepTo().
// Nothing slides, fades or times out between two steps, so each expectation holds for one exact
// moment. Slot keys, the strip's scroll position and the alphas of the arrows and buttons are what
// they read back.
class BagTest : public HudTest {
protected:
    void start(int held) {
        makeGameDb({{20000, 0, "", 1}}, held);
        // The frame id has to be handed over before startGame(), which registers the listed frames
        // as scenes.
        frames({20000});
        startGame("20000");
        drawHud();
    }
    double scrollX() const { return ui->inventory.scrollView->getContentPosition().x; }
    double left() const { return ui->inventory.inventoryPrevButton->alpha; }
    double right() const { return ui->inventory.inventoryNextButton->alpha; }
    // Opens with no slide and then gives the loop 20 ms before a test reads positions or touches
    // the strip.
    void openNow() {
        ui->openInventory(0);
        stepTo(loop->now() + 20);
    }
};

TEST_F(BagTest, SixSlotsAtLeastAndNoArrowsForSixItemsOrFewer) {
    start(2);
    // An ASSERT, because the lines below index slots that would not exist if the count were wrong.
    ASSERT_EQ(ui->inventory.slots.size(), 6u);
    EXPECT_EQ(ui->inventory.slots[0].key, "item1");
    EXPECT_EQ(ui->inventory.slots[1].key, "item2");
    for (size_t i = 2; i < 6; ++i) EXPECT_EQ(ui->inventory.slots[i].key, "") << i;
    // Slots stand 130 apart. The sixth starts at 650 and ends at 780, exactly the width of the
    // scroll view, so six slots leave nothing to scroll to.
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(ui->inventory.slots[i].group->x, 130.0 * static_cast<double>(i));
    EXPECT_EQ(left(), 0);
    EXPECT_EQ(right(), 0);
    // The item's picture is centred in its slot.
    openNow();
    auto b = *ui->inventoryItemBounds("item1");
    auto s = ui->inventory.slots[0].group->contentBounds();
    // The slot is 130 x 104, so its middle lies at 65, 52. The 100 x 80 picture gets there with
    // margins of 15 and 12.
    EXPECT_NEAR((b.xMin + b.xMax) / 2, s.xMin + 65, 1e-9);
    EXPECT_NEAR((b.yMin + b.yMax) / 2, s.yMin + 52, 1e-9);
}

TEST_F(BagTest, ASeventhItemScrollsIntoViewAndTheArrowsFollow) {
    start(6);
    openNow();
    const engine::Ms t0 = loop->now();
    ui->addInventoryItem("item7", false);
    ASSERT_EQ(ui->inventory.slots.size(), 7u);
    EXPECT_EQ(ui->inventory.slots[6].key, "item7");
    ASSERT_TRUE(ui->getItemForKey("item7"));
    // The fixture numbers held items from 2, so six of them take positions 2 to 7.
    EXPECT_EQ(ui->getItemForKey("item7")->posizione, 8);   // after the last held item
    // Halfway through the scroll only a range is checked, which rules out a jump without fixing
    // the easing. The end is -130: seven slots take 910 and the view shows 780.
    stepTo(t0 + 250);
    EXPECT_LT(scrollX(), 0);
    EXPECT_GT(scrollX(), -130);
    stepTo(t0 + 500);
    EXPECT_EQ(scrollX(), -130);
    stepTo(t0 + 760);
    EXPECT_EQ(left(), 1);
    EXPECT_EQ(right(), 0);
    // Back at the start: right arrow only.
    ui->inventory.scrollView->scrollToPosition(0, 0);
    ui->addInventoryItem("item8", false);   // 8 slots, scrolled to -260
    stepTo(loop->now() + 800);
    EXPECT_EQ(scrollX(), -260);
    // With eight slots the content runs from 0 to -260, so -130 leaves a hidden slot on either
    // side. The drag below moves only 2 px and stays clear of both ends.
    ui->inventory.scrollView->scrollToPosition(-130, 0);
    stepTo(loop->now() + 20);
    // Dragging a little reports a scroll event: both arrows show in the middle.
    auto sv = ui->inventory.scrollView->contentBounds();
    const double y = (sv.yMin + sv.yMax) / 2;
    engine::input().injectTouch("began", sv.xMin + 400, y);
    engine::input().injectTouch("moved", sv.xMin + 402, y);
    engine::input().injectTouch("ended", sv.xMin + 402, y);
    stepTo(loop->now() + 300);
    EXPECT_EQ(left(), 1);
    EXPECT_EQ(right(), 1);
}

TEST_F(BagTest, RemovingOneOfSevenScrollsBackAndHidesTheArrows) {
    start(7);
    openNow();
    // Starts at the far right, the one place where losing the seventh slot leaves the strip
    // scrolled too far.
    ui->inventory.scrollView->scrollToPosition(-130, 0);
    stepTo(loop->now() + 20);
    const engine::Ms t0 = loop->now();
    ui->removeInventoryItem("item3");
    EXPECT_FALSE(ui->getItemForKey("item3"));
    stepTo(t0 + 125);
    EXPECT_GT(scrollX(), -130);
    stepTo(t0 + 260);
    EXPECT_EQ(scrollX(), 0);
    stepTo(t0 + 300);
    ASSERT_EQ(ui->inventory.slots.size(), 6u);
    std::vector<std::string> keys;
    // Read once the scroll back is over: item3 is gone, and the items behind it have moved up one
    // slot in their old order.
    for (auto& s : ui->inventory.slots) keys.push_back(s.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"item1", "item2", "item4", "item5", "item6", "item7"}));
    EXPECT_EQ(left(), 0);
    EXPECT_EQ(right(), 0);
    // Removing an item not held changes nothing.
    ui->removeInventoryItem("item3");
    // Two different cases: item3 still has a row in the database but has left the bag, while
    // "nothing" has no row at all.
    ui->removeInventoryItem("nothing");
    EXPECT_EQ(ui->inventory.items.size(), 6u);
}

TEST_F(BagTest, RemovingFromFewItemsKeepsSixSlots) {
    start(3);
    openNow();
    // Set by hand instead of by a tap, so that the removal alone is what clears it.
    ui->inventoryItemSelected = "item2";
    ui->removeInventoryItem("item2");
    EXPECT_EQ(ui->inventoryItemSelected, "");
    stepTo(loop->now() + 300);
    ASSERT_EQ(ui->inventory.slots.size(), 6u);
    EXPECT_EQ(ui->inventory.slots[0].key, "item1");
    EXPECT_EQ(ui->inventory.slots[1].key, "item3");
    // item3 has moved from 260 to 130 to fill the gap, and an empty slot follows it.
    EXPECT_EQ(ui->inventory.slots[1].group->x, 130);
    EXPECT_EQ(ui->inventory.slots[2].key, "");
}

TEST_F(BagTest, AnOpenBagClosesAfterThreeSecondsUnlessAnItemIsSelected) {
    start(2);
    ui->openInventory();
    stepTo(loop->now() + 2900);
    EXPECT_FALSE(ui->inventory.closed);
    stepTo(loop->now() + 200);
    EXPECT_TRUE(ui->inventory.closed);
    // The closed flag is already true when the slide begins, so the strip's resting place and the
    // bag buttons are read only after the slide has had time to end.
    stepTo(loop->now() + 600);
    EXPECT_EQ(ui->inventory.group->x, ui->inventory.closedX);
    EXPECT_EQ(ui->bagClosedButton->alpha, 1);
    EXPECT_EQ(ui->bagOpenButton->alpha, 0);

    ui->openInventory();
    // The item's bounds move with the sliding strip. Read any earlier, they would send the tap to
    // a spot the item has left.
    stepTo(loop->now() + 600);
    auto b = *ui->inventoryItemBounds("item1");
    tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    EXPECT_EQ(ui->inventoryItemSelected, "item1");
    // Ten seconds is more than three times the auto-close delay, so a timer merely restarted by
    // the tap would have closed the bag by now.
    stepTo(loop->now() + 10000);
    EXPECT_FALSE(ui->inventory.closed);
    EXPECT_EQ(ui->inventoryItemSelected, "item1");
}

TEST_F(BagTest, TappingTheSelectedItemAgainDeselectsIt) {
    start(2);
    openNow();
    auto b = *ui->inventoryItemBounds("item2");
    const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
    tap(x, y);
    EXPECT_EQ(ui->inventoryItemSelected, "item2");
    EXPECT_EQ(ui->inventory.slots[1].glow->alpha, 1);
    EXPECT_EQ(ui->inventory.slots[0].glow->alpha, 0);
    // The description: text 12 in the player's language, in light blue.
    EXPECT_EQ(ui->itemDescription->text(), "en 12");
    EXPECT_EQ(ui->itemDescription->alpha, 1);
    // Red and green are 116/255 and 185/255, hence the small tolerance.
    EXPECT_NEAR(ui->itemDescription->fill.r, 0.4549019607843137, 1e-6);
    EXPECT_NEAR(ui->itemDescription->fill.g, 0.7254901960784313, 1e-6);
    EXPECT_EQ(ui->itemDescription->fill.b, 1);
    stepTo(loop->now() + 500);
    tap(x, y);
    EXPECT_EQ(ui->inventoryItemSelected, "");
    EXPECT_EQ(ui->inventory.slots[1].glow->alpha, 0);
    // The description still fades after its own 2 s.
    stepTo(loop->now() + 1400);
    EXPECT_EQ(ui->itemDescription->alpha, 1);
    stepTo(loop->now() + 200);
    EXPECT_EQ(ui->itemDescription->alpha, 0);
    // Closing the bag clears the selection.
    tap(x, y);
    ui->closeInventory(100);
    EXPECT_EQ(ui->inventoryItemSelected, "");
}

TEST_F(BagTest, ADragOnAnItemScrollsAndKeepsTheSelection) {
    // Nine slots take 1170, which gives 390 of scrolling, so the 150 px drag does not run into the
    // end.
    start(9);
    openNow();
    auto b = *ui->inventoryItemBounds("item2");
    const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
    engine::input().injectTouch("began", x, y);
    EXPECT_EQ(ui->autoCloseInvTimer, 0u);   // cancelled while the finger is down
    // Ten moves of 15 px, 16 ms apart, carry the finger 150 px to the left. It then rests for 200
    // ms before it is lifted.
    for (int i = 1; i <= 10; ++i) {
        stepTo(loop->now() + 16);
        engine::input().injectTouch("moved", x - 15 * i, y);
    }
    stepTo(loop->now() + 200);
    engine::input().injectTouch("ended", x - 150, y);
    EXPECT_EQ(ui->inventoryItemSelected, "");
    EXPECT_LT(scrollX(), -100);
    EXPECT_NE(ui->autoCloseInvTimer, 0u);   // restarted when the finger is lifted
    // Counted from the lift: the 3 s start afresh there, however long the drag took.
    stepTo(loop->now() + 3100);
    EXPECT_TRUE(ui->inventory.closed);
}

TEST_F(BagTest, ATapOnAnArrowDoesNothing) {
    start(8);
    openNow();
    stepTo(loop->now() + 300);
    ASSERT_EQ(right(), 1);
    const double before = scrollX();
    auto [x, y] = centre(*ui->inventory.inventoryNextButton);
    // The arrow consumes the touch, so nothing beneath it is selected, yet the strip stays where
    // it was.
    EXPECT_TRUE(tap(x, y));
    EXPECT_EQ(scrollX(), before);
    EXPECT_EQ(ui->inventoryItemSelected, "");
}

TEST_F(BagTest, AddingAHeldItemChangesNothingAndTheDatabaseKeepsTheBag) {
    start(2);
    // The item is already in the bag, so the call must add no second entry and start no flight.
    ui->addInventoryItem("item1");
    EXPECT_EQ(ui->inventory.items.size(), 2u);
    EXPECT_EQ(ui->popupOggettoInventarioItems.size(), 0u);
    EXPECT_FALSE(ui->getItemForKey("item5"));
    ui->addInventoryItem("item5");
    ASSERT_TRUE(ui->getItemForKey("item5"));
    EXPECT_EQ(ui->shownTextId(), 2);   // its pick-up text
    // The bag is neither opened nor closed by an addition.
    EXPECT_TRUE(ui->inventory.closed);
    // A game reset's rebuild reads the database again.
    vh::vhdb().removeItem("item1");
    ui->reloadInventario();
    EXPECT_FALSE(ui->getItemForKey("item1"));
    EXPECT_EQ(ui->inventory.slots[0].key, "item2");
}

TEST_F(BagTest, TwoPickUpsWithinOneAndAHalfSecondsFlyOneAfterTheOther) {
    start(0);
    const engine::Ms t0 = loop->now();
    ui->addInventoryItem("item1", false);
    ASSERT_EQ(ui->popupOggettoInventarioItems.size(), 1u);
    // Kept outside the list, because its entry there is gone by the end of the test while the
    // picture is still asked whether it was removed.
    auto first = ui->popupOggettoInventarioItems[0];
    EXPECT_EQ(first->x, 640);
    EXPECT_EQ(first->y, 400);
    EXPECT_EQ(first->width(), 195);
    EXPECT_EQ(first->height(), 154.5);
    stepTo(t0 + 500);
    ui->addInventoryItem("item2", false);
    auto second = ui->popupOggettoInventarioItems[1];
    EXPECT_EQ(first->x, 250);   // 390 to the left
    EXPECT_EQ(second->x, 640);
    // Each flight waits 1.5 s from its own pick-up. The first sets off at 1500 and is gone by
    // 2110; the second, picked up at 500, sets off at 2000 and is gone by 2620.
    stepTo(t0 + 1500);
    EXPECT_EQ(first->x, 250);
    stepTo(t0 + 1800);
    EXPECT_LT(first->x, 250);
    EXPECT_GT(first->x, 100);
    stepTo(t0 + 1990);
    EXPECT_EQ(second->x, 640);   // its own flight starts 1.5 s after its pick-up
    stepTo(t0 + 2110);
    EXPECT_TRUE(first->removed());
    EXPECT_LT(second->x, 640);
    stepTo(t0 + 2620);
    EXPECT_TRUE(second->removed());
    EXPECT_TRUE(ui->popupOggettoInventarioItems.empty());
}

TEST_F(BagTest, AMissingPictureSkipsTheFlightButAddsTheItem) {
    start(0);
    // Deleted after start() and before the pick-up, so the picture is missing just when the flight
    // would need it.
    fs::remove(res + "/Grafica/item4.png");
    ui->addInventoryItem("item4", false);
    EXPECT_TRUE(ui->popupOggettoInventarioItems.empty());
    EXPECT_TRUE(ui->getItemForKey("item4"));
}

TEST_F(BagTest, AMissingDescriptionSaysSo) {
    start(1);
    // The fixture's table has 40 texts, so this id finds none.
    ui->showItemDescription("999");
    EXPECT_EQ(ui->itemDescription->text(), "MISSING DESCRIPTION FOR ITEM 999");
}

TEST_F(BagTest, ALongDescriptionShrinksToEightHundredAndTheNextStartsAgain) {
    auto j = makeTesti(40, kAllLangs);
    // Records count from 0 and text ids from 1, so record 19 is text 20. The table is written
    // before start() so that the start-up finds the changed text.
    j["RECORDS"][19]["en"] = std::string(120, 'W');
    writeFile(res + "/testi.json", j.dump());
    start(1);
    ui->showItemDescription("20");
    EXPECT_LE(ui->itemDescription->width(), 800);
    EXPECT_LT(ui->itemDescription->size(), 30);
    // A short text after the long one shows that the reduced size is not carried over.
    ui->showItemDescription("3");
    EXPECT_EQ(ui->itemDescription->size(), 30);
}

TEST_F(BagTest, OpeningAndClosingSlideTheStripAndTheBook) {
    start(1);
    const engine::Ms t0 = loop->now();
    ui->openInventory();
    // Half of the 500 ms slide: the strip must be between its two ends, and the menu button fades
    // in over the same time.
    stepTo(t0 + 250);
    EXPECT_GT(ui->inventory.group->x, ui->inventory.closedX);
    EXPECT_LT(ui->inventory.group->x, ui->inventory.openX);
    EXPECT_NEAR(ui->menuButton->alpha, 0.5, 0.05);
    stepTo(t0 + 500);
    EXPECT_EQ(ui->inventory.group->x, ui->inventory.openX);
    // The book is 186 wide, so at 1094 it touches the right edge of the 1280 view. Closed, it
    // waits at -186, just off the left edge.
    EXPECT_EQ(ui->bookButton->x, 1280 - 186);
    EXPECT_EQ(ui->menuButton->alpha, 1);
    ui->closeInventory(100);
    stepTo(loop->now() + 100);
    EXPECT_EQ(ui->inventory.group->x, ui->inventory.closedX);
    EXPECT_EQ(ui->bookButton->x, -186);
    EXPECT_EQ(ui->bagClosedButton->alpha, 1);
    // Closing a closed bag runs in full and is harmless.
    ui->closeInventory(0);
    EXPECT_TRUE(ui->inventory.closed);
}

}  // namespace
