#include "runtime/hud/Bag.h"

#include <algorithm>

#include "engine/loop/Lifetime.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "runtime/core/Settings.h"
#include "runtime/core/Testi.h"
#include "runtime/core/VHDB.h"
#include "runtime/core/Globals.h"
#include "runtime/hud/HudInternal.h"

namespace vh {

using hud::makeButton;
using hud::resourcePath;

namespace {

constexpr double kSlotW = 130, kSlotH = 104;
constexpr int kMinSlots = 6;
constexpr double kWindowW = kMinSlots * kSlotW;   // 780
constexpr engine::Ms kAutoClose = 3000;
constexpr engine::Ms kArrowFade = 250;
constexpr engine::Color kDescriptionColor{116.0f / 255.0f, 185.0f / 255.0f, 1.0f, 1.0f};

// The scale of the open strip on a view that wide at HUD scale s: s, or
// less where the view is too narrow for the strip between the open bag at
// the left edge and the book at the right edge.
double stripScale(double viewW, double s) {
    // The frame picture spans 806 units, 13 beyond the window on each side;
    // each button gets a gap of 8 units.
    const double room = viewW - 2 * (std::max(182.0, 186.0) + 8) * s;
    const double frameW = kWindowW + 2 * 13;
    return std::clamp(room / frameW, 0.0, s);
}

}  // namespace

Bag::Bag(HudTweens& tweens, HudButtons& buttons, TextBox& textBox, const double& scale)
    : tweens_(tweens), buttons_(buttons), textBox_(textBox), scale_(scale) {}

Bag::~Bag() {
    if (!engine::Loop::exists()) return;
    if (auto* t = engine::loop().findService<engine::Timers>())
        for (engine::TimerId id : {autoCloseInvTimer, itemDescriptionTimer})
            if (id) t->cancel(id);
}

// ---- building ------------------------------------------------------------------------

void Bag::build(engine::Group& tuttoTranneBoxTesto) {
    const double s = scale_;
    auto w = live_.ref();
    built_ = true;
    // The pick-up pictures fly under every control.
    popupOggettoInventario = engine::Group::create();
    popupOggettoInventario->name = "popupOggettoInventario";
    tuttoTranneBoxTesto.insert(0, popupOggettoInventario);

    InventoryStrip& inv = inventory;
    inv.group = engine::Group::create();
    inv.group->name = "inventory";
    inv.group->xScale = inv.group->yScale = s;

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
    so.listener = [w](const engine::ScrollEvent& e) {
        Bag* self = w.get();
        if (!self) return;
        self->updateInventoryArrows();
        if (e.phase == "ended") self->autoCloseInvTimerReset();
    };
    inv.scrollView = engine::ScrollView::create(so);
    inv.scrollView->name = "inventoryScroll";
    inv.group->insert(inv.scrollView);

    inv.inventoryPrevButton = makeButton("inventoryPrev", "Grafica/inventory_sx.png", "", 35, kSlotH, 0, 0);
    inv.inventoryNextButton = makeButton("inventoryNext", "Grafica/inventory_dx.png", "", 35, kSlotH, 745, 0);
    for (auto& arrow : {inv.inventoryPrevButton, inv.inventoryNextButton})
        if (arrow) {
            arrow->alpha = 0;
            inv.group->insert(arrow);
        }

    // The strip lies between the menu button and the book button.
    int at = buttons_.menuButton ? tuttoTranneBoxTesto.indexOf(buttons_.menuButton.get()) + 1
                                 : tuttoTranneBoxTesto.numChildren();
    tuttoTranneBoxTesto.insert(at, inv.group);

    reloadInventario();

    // The description, on top of the controls.
    engine::TextOptions to;
    to.text = "";
    to.size = 30 * s;
    itemDescription = engine::Text::create(to);
    itemDescription->name = "itemDescription";
    itemDescription->anchorX = 0.5;
    itemDescription->anchorY = 1;
    itemDescription->alpha = 0;
    itemDescription->fill = kDescriptionColor;
    tuttoTranneBoxTesto.insert(itemDescription);
    place();
}

void Bag::place() {
    if (!built_) return;
    const double s = scale_;
    InventoryStrip& inv = inventory;
    // The open strip is centred on the view between the open bag at the left
    // edge and the book at the right edge. A view too narrow for it at the
    // HUD scale (a window nearer square than the canvas) shrinks it until it
    // fits between the two, so that it never covers either button.
    const double k = stripScale(_viewW, s);
    inv.group->xScale = inv.group->yScale = k;
    // Shrunk, it keeps the middle of its band.
    inv.y = _viewH - 146 * s + kSlotH / 2 * (s - k);
    inv.closedX = -(966 * s + 100);
    inv.openX = _viewW / 2 - kWindowW / 2 * k;
    // A slide under way ends where the bag's state wants it, at once.
    bool sliding = tweens_.stopSlide(inv.group.get());
    inv.group->x = inv.closed ? inv.closedX : inv.openX;
    inv.group->y = inv.y;
    if (itemDescription) {
        itemDescription->x = _viewW / 2;
        itemDescription->y = inv.y - 10;
    }
    const double bookX = inv.closed ? -bookWidth() : _viewW - bookWidth();
    for (const engine::ObjectPtr& book : {engine::ObjectPtr(buttons_.bookButton), engine::ObjectPtr(buttons_.bookGlow)}) {
        if (!book) continue;
        sliding = tweens_.stopSlide(book.get()) || sliding;
        book->x = bookX;
        book->y = _viewH - 196 * s;
    }
    // The end of a slide swaps the bag buttons: a stopped one does it now.
    if (sliding) setBagButtonsByState();
}

double Bag::bookWidth() const { return buttons_.bookButton ? buttons_.bookButton->width() : 186 * scale_; }

void Bag::resetClosed() {
    if (!built_) return;
    if (buttons_.bookButton) buttons_.bookButton->alpha = 1;
    if (inventory.group) inventory.group->alpha = 1;
    inventory.closed = true;
    cancelTimer(autoCloseInvTimer);
    tweens_.fadeAlpha(buttons_.menuButton, 0, 0);
    tweens_.fadeAlpha(buttons_.bagOpenButton, 0, 0);
    tweens_.fadeAlpha(buttons_.bagClosedButton, 1, 0);
    tweens_.slideX(buttons_.bookButton, -bookWidth(), 0);
    tweens_.slideX(buttons_.bookGlow, -bookWidth(), 0);
    tweens_.slideX(inventory.group, inventory.closedX, 0);
    inventoryItemSelected.clear();
    inventorySelectionDraw();
}

void Bag::reloadInventario() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    inventory.items = vhdb().getInventario();
    if (!inventory.scrollView) return;
    InventoryStrip& inv = inventory;
    auto w = live_.ref();
    if (inv.slotGroup) inv.slotGroup->removeSelf();
    inv.slots.clear();
    inv.slotGroup = engine::Group::create();
    inv.slotGroup->name = "inventorySlots";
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
            bo.onPress = [w](engine::ImageButton&, const engine::TouchEvent&) {
                if (Bag* self = w.get()) cancelTimer(self->autoCloseInvTimer);
            };
            bo.onRelease = [w, key](engine::ImageButton&, const engine::TouchEvent&) {
                if (Bag* self = w.get()) self->tapInventoryItem(key);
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

void Bag::updateInventoryArrows(bool atOnce) {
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
            tweens_.fadeAlpha(arrow, 0, 0);
            return;
        }
        const bool fading = tweens_.fading(arrow.get());
        // A fade already on its way to this alpha goes on.
        if (!fading && arrow->alpha == a) return;
        if (fading && lastArrowTarget(arrow.get()) == a) return;
        arrowTargets_[arrow.get()] = a;
        tweens_.fadeAlpha(arrow, a, kArrowFade);
    };
    set(inv.inventoryPrevButton, left);
    set(inv.inventoryNextButton, right);
}

double Bag::lastArrowTarget(const engine::DisplayObject* arrow) const {
    auto it = arrowTargets_.find(arrow);
    return it == arrowTargets_.end() ? -1 : it->second;
}

// ---- opening and closing -------------------------------------------------------------

void Bag::setBagButtonsByState() {
    const bool closed = inventory.closed;
    tweens_.fadeAlpha(buttons_.bagClosedButton, closed ? 1 : 0, 0);
    tweens_.fadeAlpha(buttons_.bagOpenButton, closed ? 0 : 1, 0);
}

void Bag::openInventory(std::optional<engine::Ms> time) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    const engine::Ms t = time.value_or(500);
    autoCloseInvTimerReset();
    inventory.closed = false;
    if (!built_) return;
    tweens_.fadeAlpha(buttons_.menuButton, 1, t);
    tweens_.fadeAlpha(buttons_.bagClosedButton, 0, t);
    tweens_.fadeAlpha(buttons_.bagOpenButton, 1, t);
    placeBookButton(_viewW - bookWidth(), t);
    tweens_.slideX(inventory.group, inventory.openX, t, [this] { setBagButtonsByState(); });
}

void Bag::closeInventory(std::optional<engine::Ms> time) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    const engine::Ms t = time.value_or(500);
    cancelTimer(autoCloseInvTimer);
    inventory.closed = true;
    if (built_) {
        tweens_.fadeAlpha(buttons_.menuButton, 0, t);
        tweens_.fadeAlpha(buttons_.bagOpenButton, 0, t);
        tweens_.fadeAlpha(buttons_.bagClosedButton, 1, t);
        placeBookButton(-bookWidth(), t);
        tweens_.slideX(inventory.group, inventory.closedX, t, [this] { setBagButtonsByState(); });
    }
    inventoryItemSelected.clear();
    inventorySelectionDraw();
}

void Bag::placeBookButton(double x, engine::Ms time) {
    tweens_.slideX(buttons_.bookButton, x, time, [this] { setBagButtonsByState(); });
    tweens_.slideX(buttons_.bookGlow, x, time, [this] { setBagButtonsByState(); });
}

void Bag::autoCloseInvTimerReset() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    cancelTimer(autoCloseInvTimer);
    auto w = live_.ref();
    autoCloseInvTimer = engine::timers().performWithDelay(kAutoClose, [w] {
        Bag* self = w.get();
        if (!self) return;
        self->autoCloseInvTimer = 0;
        if (self->inventoryItemSelected.empty()) self->closeInventory();
    });
}

// ---- selection ---------------------------------------------------------------------------

std::optional<InventoryRow> Bag::getItemForKey(std::string_view key) const {
    const std::vector<InventoryRow>& items = built_ ? inventory.items : vhdb().getInventario();
    for (const auto& row : items)
        if (row.grafica == key) return row;
    return std::nullopt;
}

void Bag::inventorySelectionDraw() {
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

bool Bag::tapInventoryItem(const std::string& key) {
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

std::optional<engine::Bounds> Bag::inventoryItemBounds(const std::string& key) const {
    for (const auto& slot : inventory.slots)
        if (slot.key == key && slot.button) return slot.button->contentBounds();
    return std::nullopt;
}

void Bag::showItemDescription(const std::string& textId) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    if (!itemDescription) return;
    cancelTimer(itemDescriptionTimer);
    std::string text;
    if (auto record = getTesto(NumId(textId))) text = record->shown(settings.lang);
    if (text.empty()) text = "MISSING DESCRIPTION FOR ITEM " + textId;
    // Every description starts again from the built size, so that a short
    // one after a long one is not drawn small.
    itemDescription->setSize(30 * scale_);
    itemDescription->setText(text);
    while (itemDescription->width() > 800 && itemDescription->size() > 1)
        itemDescription->setSize(itemDescription->size() - 1);
    tweens_.fadeAlpha(itemDescription, 1, 0);
    itemDescription->fill = kDescriptionColor;
    auto w = live_.ref();
    itemDescriptionTimer = engine::timers().performWithDelay(2000, [w] {
        if (Bag* self = w.get()) {
            self->itemDescriptionTimer = 0;
            if (self->itemDescription) self->itemDescription->alpha = 0;
        }
    });
}

// ---- adding and removing -------------------------------------------------------------------

void Bag::addInventoryItem(const std::string& key, bool showPickupText) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    if (!built_) inventory.items = vhdb().getInventario();
    for (const auto& row : inventory.items)
        if (row.grafica == key) return;
    // The pick-up flight.
    showAddedInventoryItem(key);
    // Held in the database, read again.
    vhdb().addItem(key);
    inventory.items = vhdb().getInventario();
    // The pick-up text.
    if (showPickupText)
        for (const auto& row : inventory.items)
            if (row.grafica == key) {
                textBox_.showText(row.testo_pickup);
                break;
            }
    // The strip.
    reloadInventario();
    // The new item, last, into view.
    if (!inventory.scrollView) return;
    const double n = static_cast<double>(inventory.slots.size());
    const double x = n > kMinSlots ? -(n - kMinSlots) * kSlotW : 0;
    auto w = live_.ref();
    inventory.scrollView->scrollToPosition(x, 500, [w] {
        if (Bag* self = w.get()) self->updateInventoryArrows();
    });
}

void Bag::removeInventoryItem(const std::string& key) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    if (!built_) inventory.items = vhdb().getInventario();
    bool held = false;
    for (const auto& row : inventory.items)
        if (row.grafica == key) held = true;
    if (!held) return;
    // The selection goes with it (its slot goes: no redraw).
    if (inventoryItemSelected == key) inventoryItemSelected.clear();
    // Not held any more.
    vhdb().removeItem(key);
    inventory.items = vhdb().getInventario();
    InventoryStrip& inv = inventory;
    if (!inv.scrollView) return;
    // Six slots remain at least.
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
    // The item's slot goes.
    auto it = std::find_if(inv.slots.begin(), inv.slots.end(), [&](const auto& s) { return s.key == key; });
    if (it != inv.slots.end()) {
        it->group->removeSelf();
        inv.slots.erase(it);
    }
    // Scroll back when the content, measured before the slots move, ends
    // less than a slot beyond the window, or six slots remain.
    double contentW = 0;
    for (const auto& s : inv.slots) contentW = std::max(contentW, s.group->x + kSlotW);
    const double scrollX = inv.scrollView->getContentPosition().x;
    const double remaining = static_cast<double>(inv.slots.size());
    if (contentW + scrollX - kWindowW < kSlotW || inv.slots.size() == static_cast<size_t>(kMinSlots))
        inv.scrollView->scrollToPosition(-(remaining - kMinSlots) * kSlotW, 250);
    // The scroll width follows the content.
    inv.scrollView->setScrollWidth(remaining * kSlotW);
    // The slots close up; the strip is rebuilt when the last one is in place.
    auto w = live_.ref();
    for (size_t i = 0; i < inv.slots.size(); ++i) {
        engine::TweenOptions o;
        o.time = 250;
        o.easing = engine::easing::inOutQuad;
        if (i + 1 == inv.slots.size())
            o.onComplete = [w](const engine::ObjectPtr&) {
                if (Bag* self = w.get()) self->reloadInventario();
            };
        engine::tweens().to(inv.slots[i].group, {{"x", kSlotW * static_cast<double>(i)}}, o);
    }
}

// ---- the pick-up flight ------------------------------------------------------------------------

void Bag::showAddedInventoryItem(const std::string& key) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    if (!popupOggettoInventario) return;
    // The picture at the centre of the design canvas.
    auto img = engine::Image::create(resourcePath("Grafica/" + key + ".png"), 195, 154.5);
    if (!img) return;
    img->name = "pickup_" + key;
    img->x = 640;
    img->y = 400;
    popupOggettoInventario->insert(img);
    // Pictures still waiting at the centre step aside.
    int k = 0;
    for (auto& queued : popupOggettoInventarioItems)
        if (queued && queued->x == 640 && queued->y == 400) queued->x -= 390 * ++k;
    // Queued.
    popupOggettoInventarioItems.push_back(img);
    // Into the bag after 1.5 s.
    auto w = live_.ref();
    engine::TweenOptions o;
    o.time = 600;
    o.delay = 1500;
    o.onComplete = [w](const engine::ObjectPtr&) {
        if (Bag* self = w.get()) self->flightEnded();
    };
    engine::tweens().to(img, {{"x", 100}, {"y", 700}, {"xScale", 0.2}, {"yScale", 0.2}, {"alpha", 0}}, o);
}

void Bag::flightEnded() {
    if (popupOggettoInventarioItems.empty()) return;
    auto oldest = popupOggettoInventarioItems.front();
    popupOggettoInventarioItems.pop_front();
    if (oldest) {
        engine::tweens().cancelTarget(oldest);
        oldest->removeSelf();
    }
}

}  // namespace vh
