// The inventory bag: the strip of item slots in its scroll view, the bag
// buttons' slides, the selection and its description, adding and removing
// items, and the pick-up flight.
#include <algorithm>

#include "engine/loop/Lifetime.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "runtime/core/Settings.h"
#include "runtime/core/Testi.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/GameUI.h"
#include "runtime/hud/HudInternal.h"

namespace vh {

using hud::makeButton;
using hud::resourcePath;

namespace {

// Draws the bag as a horizontal strip of item slots and keeps it in step with the inventory rows
// in the database. buildInventory() makes the fixed parts once, and reloadInventario() reads the
// rows and makes the slots afresh, after building and after each change. A tap on an item toggles
// inventoryItemSelected, and inventorySelectionDraw() turns that into glows and a description.
// Adding and removing write to the database first, read the rows back, then animate and rebuild.
// Opening and closing set inventory.closed before any slide starts, because the slides' end
// callbacks read it.
constexpr double kSlotW = 130, kSlotH = 104;
// Both the number of slots the window shows and the least number the strip holds. A strip of
// exactly this size has nothing to scroll, which the arrow and scroll sums below rely on.
constexpr int kMinSlots = 6;
constexpr double kWindowW = kMinSlots * kSlotW;   // 780
constexpr engine::Ms kAutoClose = 3000;
constexpr engine::Ms kArrowFade = 250;
constexpr engine::Color kDescriptionColor{116.0f / 255.0f, 185.0f / 255.0f, 1.0f, 1.0f};

}  // namespace

// ---- building ------------------------------------------------------------------------

void GameUI::buildInventory() {
    // Needs tuttoTranneBoxTesto and the buttons to exist already, since the strip's place among
    // the controls is counted from the menu button.
    const double s = scale;
    auto w = weak();
    InventoryStrip& inv = inventory;
    inv.group = engine::Group::create();
    inv.group->name = "inventory";
    inv.group->xScale = inv.group->yScale = s;
    inv.y = _viewH - 146 * s;
    // The group's right edge is its container's, 793 * s from the group's x, so the closed strip
    // ends 173 * s + 100 left of zero, out of view.
    inv.closedX = -(966 * s + 100);
    // 390 is half the 780 window, so the open strip is centred. At scale 0.8 the group starts 312
    // left of the middle.
    inv.openX = _viewW / 2 - 390 * s;
    inv.group->x = inv.closedX;
    inv.group->y = inv.y;

    // The frame is 26 larger than the 780 by 104 window in both directions, so the offset of -13
    // leaves an even border of 13 around it.
    inv.container = engine::Image::create(resourcePath("Grafica/inventory_item_container.png"), 806, 130);
    if (inv.container) {
        inv.container->anchorX = inv.container->anchorY = 0;
        inv.container->x = inv.container->y = -13;
        inv.group->insert(inv.container);
    }

    engine::ScrollViewOptions so;
    so.left = 0;
    so.top = 0;
    so.width = kWindowW;
    so.height = kSlotH;
    so.friction = 0.8;
    so.maskFile = resourcePath("Grafica/inventory_mask.png");
    // Arrows follow each scroll event, but the auto-close countdown starts again only when a
    // scroll has ended. The weak token keeps the listener from touching a HUD that is gone.
    so.listener = [w](const engine::ScrollEvent& e) {
        auto t = w.lock();
        if (!t) return;
        t->ui->updateInventoryArrows();
        if (e.phase == "ended") t->ui->autoCloseInvTimerReset();
    };
    inv.scrollView = engine::ScrollView::create(so);
    inv.scrollView->name = "inventoryScroll";
    inv.group->insert(inv.scrollView);

    inv.inventoryPrevButton = makeButton("inventoryPrev", "Grafica/inventory_sx.png", "", 35, kSlotH, 0, 0);
    // 745 + 35 = 780, so this arrow ends flush with the window's right edge. Both arrows start
    // invisible and get their alpha from updateInventoryArrows().
    inv.inventoryNextButton = makeButton("inventoryNext", "Grafica/inventory_dx.png", "", 35, kSlotH, 745, 0);
    for (auto& arrow : {inv.inventoryPrevButton, inv.inventoryNextButton})
        if (arrow) {
            arrow->alpha = 0;
            inv.group->insert(arrow);
        }

    // The strip lies between the menu button and the book button.
    int at = menuButton ? tuttoTranneBoxTesto->indexOf(menuButton.get()) + 1 : tuttoTranneBoxTesto->numChildren();
    tuttoTranneBoxTesto->insert(at, inv.group);

    // Comes after the scroll view is stored: without one, reloadInventario() reads the rows and
    // returns before making slots.
    reloadInventario();

    // The description, on top of the controls.
    engine::TextOptions to;
    to.text = "";
    to.size = 30 * s;
    itemDescription = engine::Text::create(to);
    itemDescription->name = "itemDescription";
    itemDescription->anchorX = 0.5;
    itemDescription->anchorY = 1;
    itemDescription->x = _viewW / 2;
    // With anchorY 1 this is the text's bottom edge, 10 above the strip's group. The label is not
    // in that group, so it neither slides with the strip nor takes its scale; hence the size of 30
    // * s.
    itemDescription->y = inv.y - 10;
    itemDescription->alpha = 0;
    itemDescription->fill = kDescriptionColor;
    tuttoTranneBoxTesto->insert(itemDescription);
}

// Throws away the old slot group and makes a new one from the database rows. The rows are
// refreshed even when there is no scroll view yet.
void GameUI::reloadInventario() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    inventory.items = vhdb().getInventario();
    if (!inventory.scrollView) return;
    InventoryStrip& inv = inventory;
    auto w = weak();
    if (inv.slotGroup) inv.slotGroup->removeSelf();
    inv.slots.clear();
    inv.slotGroup = engine::Group::create();
    inv.slotGroup->name = "inventorySlots";
    // Two items give six slots, four of them empty; eight items give eight slots and a scroll
    // width of 1040. An empty slot keeps an empty key and has no glow or button, and the other
    // methods recognise it by that.
    const size_t n = std::max<size_t>(kMinSlots, inv.items.size());
    for (size_t i = 0; i < n; ++i) {
        InventoryStrip::Slot slot;
        slot.group = engine::Group::create();
        slot.group->x = kSlotW * static_cast<double>(i);
        slot.group->y = 0;
        if (auto bg = engine::Image::create(resourcePath("Grafica/inventory_item.png"), kSlotW, kSlotH)) {
            bg->anchorX = bg->anchorY = 0;
            slot.group->insert(bg);
        }
        if (i < inv.items.size()) {
            const std::string key = inv.items[i].grafica;
            slot.key = key;
            slot.glow = engine::Image::create(resourcePath("Grafica/glow_inventario.png"), kSlotW, kSlotH);
            if (slot.glow) {
                slot.glow->x = kSlotW / 2;
                slot.glow->y = kSlotH / 2;
                // A rebuilt strip shows the selected item's glow at 0.8 until
                // the next redraw.
                slot.glow->alpha = key == inventoryItemSelected ? 0.8 : 0;
                slot.group->insert(slot.glow);
            }
            engine::ImageButtonOptions bo;
            bo.id = key;
            bo.defaultFace = engine::ButtonFace::file(resourcePath("Grafica/" + key + ".png"));
            // Pressing stops the auto-close so that the bag does not shut under a held finger. The
            // release starts the countdown again through tapInventoryItem().
            bo.onPress = [w](engine::ImageButton&, const engine::TouchEvent&) {
                if (auto t = w.lock()) t->ui->cancelTimer(t->ui->autoCloseInvTimer);
            };
            bo.onRelease = [w, key](engine::ImageButton&, const engine::TouchEvent&) {
                if (auto t = w.lock()) t->ui->tapInventoryItem(key);
            };
            slot.button = engine::ImageButton::create(bo);
            if (slot.button) {
                slot.button->name = key;
                slot.button->x = kSlotW / 2;
                slot.button->y = kSlotH / 2;
                slot.group->insert(slot.button);
            }
        }
        inv.slotGroup->insert(slot.group);
        inv.slots.push_back(std::move(slot));
    }
    inv.scrollView->content().insert(inv.slotGroup);
    inv.scrollView->setScrollWidth(kSlotW * static_cast<double>(n));
    updateInventoryArrows(inv.items.size() <= static_cast<size_t>(kMinSlots));
}

// The content's x is 0 at the left end and falls as the strip scrolls right. With eight slots
// (1040 wide), x = 0 shows only the right arrow, x = -130 shows both, and x = -260 gives 780 <=
// 780 and shows only the left. With atOnce both arrows vanish without a fade, whatever the
// position.
void GameUI::updateInventoryArrows(bool atOnce) {
    InventoryStrip& inv = inventory;
    if (!inv.scrollView) return;
    const double slots = static_cast<double>(inv.slots.size());
    const double scrollX = inv.scrollView->getContentPosition().x;
    const double contentW = slots * kSlotW;
    double left = 1, right = 1;
    if (inv.slots.size() == static_cast<size_t>(kMinSlots)) {
        left = right = 0;
    } else if (contentW + scrollX <= kWindowW) {
        left = 1;
        right = 0;
    } else if (scrollX >= 0) {
        left = 0;
        right = 1;
    }
    auto set = [&](const std::shared_ptr<engine::ImageButton>& arrow, double a) {
        if (!arrow) return;
        if (atOnce) {
            arrowTargets_[arrow.get()] = 0;
            fadeAlpha(arrow, 0, 0);
            return;
        }
        // fadeAlpha() leaves its entry in fades_ after the tween has ended, so the entry alone
        // does not prove a running fade. Without these checks a stream of scroll events would keep
        // restarting the 250 ms fade.
        auto it = fades_.find(arrow.get());
        const bool fading = it != fades_.end() && engine::tweens().exists(it->second);
        // A fade already on its way to this alpha goes on.
        if (!fading && arrow->alpha == a) return;
        if (fading && lastArrowTarget(arrow.get()) == a) return;
        arrowTargets_[arrow.get()] = a;
        fadeAlpha(arrow, a, kArrowFade);
    };
    set(inv.inventoryPrevButton, left);
    set(inv.inventoryNextButton, right);
}

double GameUI::lastArrowTarget(const engine::DisplayObject* arrow) const {
    // -1 can't equal a wanted alpha of 0 or 1, so an arrow with no recorded target gets its fade.
    auto it = arrowTargets_.find(arrow);
    return it == arrowTargets_.end() ? -1 : it->second;
}

// ---- opening and closing -------------------------------------------------------------

void GameUI::setBagButtonsByState() {
    // Zero-time fades cancel whatever is still running, so the two bag buttons end up matching the
    // current state even after an open and a close overlapped.
    const bool closed = inventory.closed;
    fadeAlpha(bagClosedButton, closed ? 1 : 0, 0);
    fadeAlpha(bagOpenButton, closed ? 0 : 1, 0);
}

void GameUI::openInventory(std::optional<engine::Ms> time) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    const engine::Ms t = time.value_or(500);
    // The countdown and the closed flag are set even before the HUD is drawn; the rest needs the
    // controls.
    autoCloseInvTimerReset();
    inventory.closed = false;
    if (!drawn_) return;
    fadeAlpha(menuButton, 1, t);
    fadeAlpha(bagClosedButton, 0, t);
    fadeAlpha(bagOpenButton, 1, t);
    placeBookButton(_viewW - (bookButton ? bookButton->width() : 186 * scale), t);
    // With a time of 0 slideX() calls this callback at once, otherwise at the end of the tween and
    // only if the weak token still locks.
    slideX(inventory.group, inventory.openX, t, [this] { setBagButtonsByState(); });
}

void GameUI::closeInventory(std::optional<engine::Ms> time) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    const engine::Ms t = time.value_or(500);
    cancelTimer(autoCloseInvTimer);
    inventory.closed = true;
    if (drawn_) {
        fadeAlpha(menuButton, 0, t);
        fadeAlpha(bagOpenButton, 0, t);
        fadeAlpha(bagClosedButton, 1, t);
        // Minus its own width parks the book button just past the left edge; openInventory()
        // brings it to the right edge instead. 186 * scale is the width it is built with.
        placeBookButton(-(bookButton ? bookButton->width() : 186 * scale), t);
        slideX(inventory.group, inventory.closedX, t, [this] { setBagButtonsByState(); });
    }
    // Clearing the selection before the redraw turns all glows off. The description is left to its
    // own timer.
    inventoryItemSelected.clear();
    inventorySelectionDraw();
}

void GameUI::placeBookButton(double x, engine::Ms time) {
    slideX(bookButton, x, time, [this] { setBagButtonsByState(); });
    slideX(bookGlow, x, time, [this] { setBagButtonsByState(); });
}

void GameUI::autoCloseInvTimerReset() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    cancelTimer(autoCloseInvTimer);
    auto w = weak();
    // One shot. If an item is selected when it fires, the bag stays open and nothing is rearmed
    // here; the next tap or finished scroll starts a new countdown. The id is zeroed first because
    // the timer is spent.
    autoCloseInvTimer = engine::timers().performWithDelay(kAutoClose, [w] {
        auto t = w.lock();
        if (!t) return;
        GameUI& ui = *t->ui;
        ui.autoCloseInvTimer = 0;
        if (ui.inventoryItemSelected.empty()) ui.closeInventory();
    });
}

// ---- selection ---------------------------------------------------------------------------

std::optional<InventoryRow> GameUI::getItemForKey(std::string_view key) const {
    // Before drawing, inventory.items may not have been filled, so the rows come from the
    // database.
    const std::vector<InventoryRow>& items = drawn_ ? inventory.items : vhdb().getInventario();
    for (const auto& row : items)
        if (row.grafica == key) return row;
    return std::nullopt;
}

// Each call with a selected item also shows its description again and restarts that text's two
// seconds.
void GameUI::inventorySelectionDraw() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    for (auto& slot : inventory.slots) {
        if (slot.key.empty() || !slot.glow) continue;
        if (slot.key == inventoryItemSelected) {
            slot.glow->alpha = 1;
            for (const auto& row : inventory.items)
                if (row.grafica == slot.key) {
                    showItemDescription(row.testo_inventario);
                    break;
                }
        } else {
            slot.glow->alpha = 0;
        }
    }
}

// Tapping the selected item again deselects it. The result tells whether the key is in the strip;
// an empty key is refused, as it would match the empty slots.
bool GameUI::tapInventoryItem(const std::string& key) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    bool found = false;
    for (const auto& slot : inventory.slots)
        if (!key.empty() && slot.key == key) found = true;
    if (!found) return false;
    autoCloseInvTimerReset();
    if (inventoryItemSelected == key)
        inventoryItemSelected.clear();
    else
        inventoryItemSelected = key;
    inventorySelectionDraw();
    return true;
}

std::optional<engine::Bounds> GameUI::inventoryItemBounds(const std::string& key) const {
    for (const auto& slot : inventory.slots)
        if (slot.key == key && slot.button) return slot.button->contentBounds();
    return std::nullopt;
}

void GameUI::showItemDescription(const std::string& textId) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    if (!itemDescription) return;
    cancelTimer(itemDescriptionTimer);
    std::string text;
    if (auto record = getTesto(NumId(textId))) text = record->shown(settings.lang);
    if (text.empty()) text = "MISSING DESCRIPTION FOR ITEM " + textId;
    // Every description starts again from the built size, so that a short
    // one after a long one is not drawn small.
    itemDescription->setSize(30 * scale);
    itemDescription->setText(text);
    // Shrinks one unit at a time until the text fits 800: at scale 1 it tries 30, 29, 28 and so
    // on. The lower bound ends the loop for a text that never fits.
    while (itemDescription->width() > 800 && itemDescription->size() > 1)
        itemDescription->setSize(itemDescription->size() - 1);
    fadeAlpha(itemDescription, 1, 0);
    itemDescription->fill = kDescriptionColor;
    auto w = weak();
    itemDescriptionTimer = engine::timers().performWithDelay(2000, [w] {
        if (auto t = w.lock()) {
            t->ui->itemDescriptionTimer = 0;
            if (t->ui->itemDescription) t->ui->itemDescription->alpha = 0;
        }
    });
}

// ---- adding and removing -------------------------------------------------------------------

void GameUI::addInventoryItem(const std::string& key, bool showPickupText) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    // An undrawn HUD has no kept list, so the duplicate check below reads the database. An item
    // already held changes nothing and shows nothing.
    if (!drawn_) inventory.items = vhdb().getInventario();
    for (const auto& row : inventory.items)
        if (row.grafica == key) return;
    // 2. The pick-up flight.
    showAddedInventoryItem(key);
    // 3. Held in the database, read again.
    vhdb().addItem(key);
    // The pick-up text is in the row, which is available only once the item has been added and the
    // rows read again.
    inventory.items = vhdb().getInventario();
    // 4. The pick-up text.
    if (showPickupText)
        for (const auto& row : inventory.items)
            if (row.grafica == key) {
                showText(row.testo_pickup);
                break;
            }
    // 5. The strip.
    reloadInventario();
    // 6. The new item, last, into view.
    if (!inventory.scrollView) return;
    const double n = static_cast<double>(inventory.slots.size());
    // Eight slots give -(8 - 6) * 130 = -260, which puts the last slot at the window's right edge;
    // six give 0.
    const double x = n > kMinSlots ? -(n - kMinSlots) * kSlotW : 0;
    auto w = weak();
    inventory.scrollView->scrollToPosition(x, 500, [w] {
        if (auto t = w.lock()) t->ui->updateInventoryArrows();
    });
}

void GameUI::removeInventoryItem(const std::string& key) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    if (!drawn_) inventory.items = vhdb().getInventario();
    bool held = false;
    for (const auto& row : inventory.items)
        if (row.grafica == key) held = true;
    if (!held) return;
    // 2. The selection goes with it (its slot goes: no redraw).
    if (inventoryItemSelected == key) inventoryItemSelected.clear();
    // 4. Not held any more.
    vhdb().removeItem(key);
    inventory.items = vhdb().getInventario();
    InventoryStrip& inv = inventory;
    if (!inv.scrollView) return;
    // 3. Six slots remain at least.
    if (inv.slots.size() < static_cast<size_t>(kMinSlots) + 1) {
        InventoryStrip::Slot slot;
        slot.group = engine::Group::create();
        slot.group->x = kSlotW * static_cast<double>(inv.slots.size());
        if (auto bg = engine::Image::create(resourcePath("Grafica/inventory_item.png"), kSlotW, kSlotH)) {
            bg->anchorX = bg->anchorY = 0;
            slot.group->insert(bg);
        }
        inv.slotGroup->insert(slot.group);
        inv.slots.push_back(std::move(slot));
    }
    // 5. The item's slot goes.
    auto it = std::find_if(inv.slots.begin(), inv.slots.end(), [&](const auto& s) { return s.key == key; });
    if (it != inv.slots.end()) {
        it->group->removeSelf();
        inv.slots.erase(it);
    }
    // 6. Scroll back when the content, measured before the slots move, ends
    // less than a slot beyond the window, or six slots remain.
    double contentW = 0;
    for (const auto& s : inv.slots) contentW = std::max(contentW, s.group->x + kSlotW);
    const double scrollX = inv.scrollView->getContentPosition().x;
    const double remaining = static_cast<double>(inv.slots.size());
    // Take eight slots with one from the middle removed: contentW is still 1040. At x = -260 the
    // sum is 0, below 130, so the strip scrolls to -130, the new end for seven. At x = 0 the sum
    // is 260 and the position stays.
    if (contentW + scrollX - kWindowW < kSlotW || inv.slots.size() == static_cast<size_t>(kMinSlots))
        inv.scrollView->scrollToPosition(-(remaining - kMinSlots) * kSlotW, 250);
    // 7. The scroll width follows the content.
    inv.scrollView->setScrollWidth(remaining * kSlotW);
    // 8. The slots close up; the strip is rebuilt when the last one is in place.
    auto w = weak();
    for (size_t i = 0; i < inv.slots.size(); ++i) {
        engine::TweenOptions o;
        o.time = 250;
        o.easing = engine::easing::inOutQuad;
        // Only the last slot carries the callback, so the strip is rebuilt once and not once per
        // slot.
        if (i + 1 == inv.slots.size())
            o.onComplete = [w](const engine::ObjectPtr&) {
                if (auto t = w.lock()) t->ui->reloadInventario();
            };
        engine::tweens().to(inv.slots[i].group, {{"x", kSlotW * static_cast<double>(i)}}, o);
    }
}

// ---- the pick-up flight ------------------------------------------------------------------------

void GameUI::showAddedInventoryItem(const std::string& key) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    if (!popupOggettoInventario) return;
    // 1. The picture at the centre of the design canvas.
    auto img = engine::Image::create(resourcePath("Grafica/" + key + ".png"), 195, 154.5);
    if (!img) return;
    img->name = "pickup_" + key;
    img->x = 640;
    img->y = 400;
    popupOggettoInventario->insert(img);
    // 2. Pictures still waiting at the centre step aside.
    int k = 0;
    // Runs before the new picture is queued, so that one stays put. The first match moves 390,
    // twice the picture's width, from 640 to 250. A picture already in flight no longer matches
    // the exact position and is left alone.
    for (auto& queued : popupOggettoInventarioItems)
        if (queued && queued->x == 640 && queued->y == 400) queued->x -= 390 * ++k;
    // 3. Queued.
    popupOggettoInventarioItems.push_back(img);
    // 4. Into the bag after 1.5 s.
    auto w = weak();
    engine::TweenOptions o;
    o.time = 600;
    o.delay = 1500;
    o.onComplete = [w](const engine::ObjectPtr&) {
        if (auto t = w.lock()) t->ui->flightEnded();
    };
    // Each flight takes the same 2.1 s in all, delay included, so pictures finish in the order
    // they were queued. flightEnded() depends on this when it takes the front one.
    engine::tweens().to(img, {{"x", 100}, {"y", 700}, {"xScale", 0.2}, {"yScale", 0.2}, {"alpha", 0}}, o);
}

void GameUI::flightEnded() {
    if (popupOggettoInventarioItems.empty()) return;
    // The local pointer keeps the picture alive after the pop, until its tweens are cancelled and
    // it has left its group.
    auto oldest = popupOggettoInventarioItems.front();
    popupOggettoInventarioItems.pop_front();
    if (oldest) {
        engine::tweens().cancelTarget(oldest);
        oldest->removeSelf();
    }
}

}  // namespace vh
