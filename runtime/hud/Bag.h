#pragma once
// The inventory bag: the strip of item slots at the bottom of the view, its
// scrolling window and arrows, the selection and its description, adding and
// removing items (in the database too), and the pick-up flight.
//
// The bag slides in from the left when it opens, with the book button
// sliding in from the left edge to the right one, the menu button fading in
// and the bag buttons swapping; it closes by itself 3 s after the last touch
// when nothing is selected. Closing clears the selection.
//
// Coordinates are the HUD's (from the top-left corner of the visible area,
// see GameUI.h); sizes in the strip are strip units, the strip group being
// scaled by the HUD scale. place() puts the strip, its description and the
// book button on the view globals again, each where the bag's state wants
// it (a slide under way ends there at once).
//
// Lifetimes: the bag's timers and tweens are the HUD's own (its entry points
// run detached); their callbacks reach the bag only while it exists, and the
// destructor cancels its timers.
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/Display.h"
#include "engine/loop/Lifetime.h"
#include "engine/timer/Timer.h"
#include "engine/widget/Widget.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/HudButtons.h"
#include "runtime/hud/HudTweens.h"
#include "runtime/hud/TextBox.h"

namespace vh {

// The inventory strip at the bottom of the view and the state of the bag.
struct InventoryStrip {
    // The strip group (scaled by the HUD scale), child of the controls group.
    std::shared_ptr<engine::Group> group;
    // The held rows in the order of `posizione`, as last read.
    std::vector<InventoryRow> items;
    // True while the bag is closed.
    bool closed = true;
    // The arrows over the window's ends: they only show that more items lie
    // to the left or right.
    std::shared_ptr<engine::ImageButton> inventoryPrevButton, inventoryNextButton;
    // The scrolling window (780 x 104 strip units) and the slot group in it.
    std::shared_ptr<engine::ScrollView> scrollView;
    std::shared_ptr<engine::Group> slotGroup;
    // The strip's frame picture behind the window.
    std::shared_ptr<engine::Image> container;
    // Slot groups in order (at least 6), each with its glow and item button
    // when it holds an item.
    struct Slot {
        std::shared_ptr<engine::Group> group;
        std::shared_ptr<engine::Image> glow;           // null for an empty slot
        std::shared_ptr<engine::ImageButton> button;   // null for an empty slot
        std::string key;                               // "" for an empty slot
    };
    std::vector<Slot> slots;
    // Places of the strip's top-left corner (HUD coordinates).
    double closedX = 0, openX = 0, y = 0;
};

class Bag {
public:
    // `buttons` are the controls' (moved as the bag opens and closes); the
    // pick-up texts go to `textBox`; `scale` is the HUD scale.
    Bag(HudTweens& tweens, HudButtons& buttons, TextBox& textBox, const double& scale);
    ~Bag();
    Bag(const Bag&) = delete;
    Bag& operator=(const Bag&) = delete;

    // The item key of the selected item, "" when none is selected.
    std::string inventoryItemSelected;
    // The pending auto-close of the bag (0: none).
    engine::TimerId autoCloseInvTimer = 0;
    InventoryStrip inventory;
    // The selected item's description (bottom edge 10 above the strip).
    std::shared_ptr<engine::Text> itemDescription;
    engine::TimerId itemDescriptionTimer = 0;
    // The group of the flying pick-up pictures, with its queue (oldest first).
    std::shared_ptr<engine::Group> popupOggettoInventario;
    std::deque<std::shared_ptr<engine::Image>> popupOggettoInventarioItems;

    // Builds the strip into the controls group, just above the menu button,
    // the description on top and the flight group at the bottom; reads the
    // held items. Before it, the bag works on the database alone.
    void build(engine::Group& controls);
    bool built() const { return built_; }
    // Puts the strip, the description and the book button on the view.
    void place();
    // Closed at once with nothing selected, the strip and book shown: the
    // state the HUD shows itself in.
    void resetClosed();

    // Slide the bag open or closed over `time` (500 when absent). Closing
    // clears the selection; both run in full whatever the bag's state.
    void openInventory(std::optional<engine::Ms> time = std::nullopt);
    void closeInventory(std::optional<engine::Ms> time = std::nullopt);
    // Restarts the 3 s auto-close (it closes the bag when nothing is selected).
    void autoCloseInvTimerReset();
    // The held row of that item, or nothing when it is not held.
    std::optional<InventoryRow> getItemForKey(std::string_view key) const;
    // Adds an item (nothing when it is held already): pick-up flight, the
    // database, the pick-up text (unless showPickupText is false), the strip.
    void addInventoryItem(const std::string& key, bool showPickupText = true);
    // Removes a held item (nothing when it is not held).
    void removeInventoryItem(const std::string& key);
    // Rebuilds the strip from the database.
    void reloadInventario();
    // Redraws the glows and shows the selected item's description.
    void inventorySelectionDraw();
    // Shows a description text for 2 s ("MISSING DESCRIPTION FOR ITEM "
    // and the id when the text is missing).
    void showItemDescription(const std::string& textId);
    // The pick-up flight alone.
    void showAddedInventoryItem(const std::string& key);
    // What a tap that ends on the item in the strip does: restarts the
    // auto-close and selects the item, or clears the selection when it is
    // the selected one. False when the item is not in the strip.
    bool tapInventoryItem(const std::string& key);
    // Where the item's button is on the canvas now, or nothing.
    std::optional<engine::Bounds> inventoryItemBounds(const std::string& key) const;

private:
    void updateInventoryArrows(bool atOnce = false);
    double lastArrowTarget(const engine::DisplayObject* arrow) const;
    void setBagButtonsByState();
    void placeBookButton(double x, engine::Ms time);
    double bookWidth() const;
    void flightEnded();

    HudTweens& tweens_;
    HudButtons& buttons_;
    TextBox& textBox_;
    const double& scale_;
    bool built_ = false;
    // The alpha each arrow is fading to.
    std::map<const engine::DisplayObject*, double> arrowTargets_;
    engine::Liveness<Bag> live_{this};
};

// The bag of this run's HUD (throws before the start-up made the HUD).
Bag& bag();

}  // namespace vh
