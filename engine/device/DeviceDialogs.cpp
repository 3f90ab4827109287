/*
 * Builds the alert and list dialogs as groups on the stage and keeps them in front of its other
 * children. Each dialog is a layer holding a touch-catching backdrop, then a panel, then the texts
 * and buttons, in that order of insertion. The panel starts with a placeholder height, since its
 * real one is known only after the texts are laid out and measured. The caller gets the layer, or
 * null without a display, and learns of taps through the function it passed in; closing the layer
 * is its own job.
 */
#include <algorithm>

#include "engine/device/Dialogs.h"
#include "engine/display/Display.h"
#include "engine/input/Input.h"

namespace engine::dialogs {

namespace {

constexpr double kPanelW = 720;
constexpr double kPad = 36;
constexpr double kButtonW = 300, kButtonH = 72;
// Space kept free between an alert's panel and the edge of the view.
constexpr double kMargin = 20;

// Text::create may give null, so callers test the result before measuring or placing it.
std::shared_ptr<Text> makeText(Group& parent, const std::string& s, double size, bool bold, double width) {
    TextOptions o;
    o.text = s;
    o.size = size;
    o.bold = bold;
    o.width = width;
    o.align = TextAlign::Center;
    auto t = Text::create(o);
    if (t) parent.insert(t);
    return t;
}

// The longest start of the text, cut at a UTF-8 character and closed with
// "...", whose laid-out text is at most maxH high. The whole text when it
// fits.
void fitHeight(Text& t, const std::string& s, double maxH) {
    if (t.height() <= maxH) return;
    auto cutAt = [&](std::size_t n) {
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
        return n;
    };
    std::size_t lo = 0, hi = s.size();  // lo fits (with "..."), hi does not
    while (hi - lo > 1) {
        // Halves the range between a length that fits and one that does not, laying out the text
        // at each probe. Stepping back to the start of a character can land on lo: with lo 3, hi 6
        // and a three-byte character at 3, the middle 4 becomes 3. The loop must stop there, or it
        // would repeat the same probe forever.
        const std::size_t mid = cutAt(lo + (hi - lo) / 2);
        if (mid <= lo) break;
        t.setText(s.substr(0, mid) + "...");
        if (t.height() <= maxH) lo = mid;
        else hi = mid;
    }
    // The last probe may have been one that was too high, so the text is set again from lo.
    t.setText(lo == 0 ? std::string("...") : s.substr(0, lo) + "...");
}

// The dimmed backdrop over the whole visible area; it takes every touch so
// nothing under the dialog reacts.
std::shared_ptr<Group> makeLayer(Display& d, double dim) {
    auto layer = Group::create(&d.stage());
    layer->name = "dialog";
    auto back = Rect::create(d.viewOriginX() + d.viewW() / 2, d.viewOriginY() + d.viewH() / 2, d.viewW(), d.viewH());
    back->fill = {0, 0, 0, static_cast<float>(dim)};
    back->isHitTestable = true;
    back->addTouchListener([](const TouchEvent&) { return true; });
    // Inserted first, so it lies under the panel and buttons; buildList also finds it as the
    // layer's first child.
    layer->insert(back);
    return layer;
}

std::shared_ptr<Rect> makePanel(Group& layer, double cx, double cy, double h) {
    auto panel = Rect::create(cx, cy, kPanelW, h, 12);
    panel->fill = {0.13f, 0.13f, 0.15f, 1};
    panel->stroke = {0.75f, 0.75f, 0.78f, 1};
    panel->strokeWidth = 2;
    layer.insert(panel);
    return panel;
}

}  // namespace

std::shared_ptr<Group> buildAlert(const std::string& title, const std::string& message,
                                  const std::vector<std::string>& buttons, std::function<void(int)> onButton) {
    if (!Display::exists()) return nullptr;
    Display& d = Display::current();
    auto layer = makeLayer(d, 0.6);
    const double cx = d.viewOriginX() + d.viewW() / 2, cy = d.viewOriginY() + d.viewH() / 2;

    auto panel = makePanel(*layer, cx, cy, 200);
    auto titleText = title.empty() ? nullptr : makeText(*layer, title, 34, true, kPanelW - 2 * kPad);
    auto messageText = message.empty() ? nullptr : makeText(*layer, message, 26, false, kPanelW - 2 * kPad);
    // The panel stays inside the view with a margin, its buttons on screen:
    // a title or a message too long for it is cut.
    const double buttonsH = buttons.empty() ? 0 : kButtonH + kPad;
    const double gap = (titleText && messageText) ? 18 : 0;
    // Height left for the two texts together. With a view 800 high, both texts and buttons, it is
    // 800 - 40 - 72 - 18 - 108 = 562. The title may use a third of that, about 187, and the
    // message gets whatever the title's actual height leaves.
    const double room = std::max(0.0, d.viewH() - 2 * kMargin - 2 * kPad - gap - buttonsH);
    if (titleText) fitHeight(*titleText, title, messageText ? room / 3 : room);
    const double titleH = titleText ? titleText->height() : 0;
    if (messageText) fitHeight(*messageText, message, std::max(0.0, room - titleH));
    const double messageH = messageText ? messageText->height() : 0;
    // A title 40 high and a message 60 high with buttons give 36 + 40 + 18 + 60 + 36 + 108 = 298.
    // The button row is then centred 77 below cy, leaving 36 free under it.
    const double h = kPad + titleH + gap + messageH + kPad + buttonsH;
    panel->setHeight(h);

    double y = cy - h / 2 + kPad;
    if (titleText) {
        titleText->x = cx;
        titleText->y = y + titleH / 2;
        y += titleH + gap;
    }
    if (messageText) {
        messageText->x = cx;
        messageText->y = y + messageH / 2;
        y += messageH;
    }
    y += kPad + kButtonH / 2;

    auto fire = std::make_shared<std::function<void(int)>>(std::move(onButton));
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // One button is centred. Two sit 166 either side of the centre, which leaves 32 between
        // them and keeps them inside the panel's padding.
        const double bx = buttons.size() == 1 ? cx : cx + (i == 0 ? -1 : 1) * (kButtonW / 2 + 16);
        auto b = Rect::create(bx, y, kButtonW, kButtonH, 8);
        b->fill = {0.28f, 0.28f, 0.32f, 1};
        b->name = "dialog button " + std::to_string(i + 1);
        layer->insert(b);
        auto label = makeText(*layer, buttons[i], 28, true, 0);
        if (label) {
            label->x = bx;
            label->y = y;
        }
        // Pressed look while the finger is down on it; the button answers
        // when the touch ends on it.
        std::weak_ptr<Rect> weak = b;
        const int index = static_cast<int>(i) + 1;
        // The rectangle owns this listener, so holding it strongly here would be a cycle that
        // never frees it. Releasing outside the button, or a cancelled touch, restores the colour
        // without answering.
        b->addTouchListener([weak, fire, index](const TouchEvent& e) {
            auto self = weak.lock();
            if (!self) return true;
            if (e.phase == TouchPhase::Began) {
                input().setFocus(self.get(), e.id);
                self->fill = {0.45f, 0.45f, 0.52f, 1};
            } else if (e.phase == TouchPhase::Moved) {
                bool over = self->contentBounds().contains(e.x, e.y);
                self->fill = over ? Color{0.45f, 0.45f, 0.52f, 1} : Color{0.28f, 0.28f, 0.32f, 1};
            } else if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) {
                input().setFocus(nullptr, e.id);
                self->fill = {0.28f, 0.28f, 0.32f, 1};
                if (e.phase == TouchPhase::Ended && self->contentBounds().contains(e.x, e.y) && *fire) (*fire)(index);
            }
            return true;
        });
    }
    return layer;
}

std::shared_ptr<Group> buildList(const std::string& title, const std::vector<std::string>& lines,
                                 std::function<void()> onDismiss) {
    if (!Display::exists()) return nullptr;
    Display& d = Display::current();
    auto layer = makeLayer(d, 0.75);
    const double cx = d.viewOriginX() + d.viewW() / 2, cy = d.viewOriginY() + d.viewH() / 2;

    std::string body;
    for (auto& l : lines) body += (body.empty() ? "" : "\n") + l;
    auto panel = makePanel(*layer, cx, cy, 200);
    auto titleText = makeText(*layer, title, 34, true, kPanelW - 2 * kPad);
    auto bodyText = makeText(*layer, body, 24, false, kPanelW - 2 * kPad);
    const double titleH = titleText ? titleText->height() : 0;
    const double bodyH = bodyText ? std::min(bodyText->height(), d.viewH() - 200) : 0;
    const double h = std::min(kPad + titleH + 18 + bodyH + kPad, d.viewH() - 40);
    panel->setHeight(h);
    double y = cy - h / 2 + kPad;
    if (titleText) {
        titleText->x = cx;
        titleText->y = y + titleH / 2;
        y += titleH + 18;
    }
    if (bodyText) {
        bodyText->x = cx;
        bodyText->y = y + bodyText->height() / 2;
    }

    // A tap anywhere closes it.
    auto fire = std::make_shared<std::function<void()>>(std::move(onDismiss));
    // The backdrop's plain touch-catching listener is replaced, not joined, by one that also
    // dismisses on the end of a touch.
    auto back = layer->children().front();
    back->clearTouchListeners();
    back->addTouchListener([fire](const TouchEvent& e) {
        if (e.phase == TouchPhase::Ended && *fire) (*fire)();
        return true;
    });
    return layer;
}

void keepOnTop(const std::vector<std::weak_ptr<Group>>& groups) {
    if (!Display::exists()) return;
    Group& stage = Display::current().stage();
    const int n = stage.numChildren();
    int want = n - 1;
    // Already in place (the common case): nothing to move.
    bool inPlace = true;
    // Walks from the topmost group down, expecting the highest child indices in turn: with five
    // children, an overlay and an alert, the alert must be at 4 and the overlay at 3. Groups that
    // are gone or not on the stage use up no index.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        auto g = it->lock();
        if (!g || g->removed() || g->parent() != &stage) continue;
        if (stage.indexOf(g.get()) != want--) {
            inPlace = false;
            break;
        }
    }
    // Otherwise each group is raised in list order, so the last one raised ends on top.
    if (inPlace) return;
    for (auto& w : groups)
        if (auto g = w.lock(); g && !g->removed() && g->parent() == &stage) g->toFront();
}

}  // namespace engine::dialogs
