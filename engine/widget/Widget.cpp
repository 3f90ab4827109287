/*
 * Turns touches into button presses and into the dragging, gliding and timed scrolling of a
 * content group. A button takes the focus of a touch that begins on it, follows that touch id and
 * swaps its faces as the finger leaves and returns. Inside a scroll view it hands the touch over
 * once the finger has gone far enough, and the view drags from there. On lift, the speed of the
 * last move drives a frame listener that slows the content. Drag, glide and tween all write the
 * content's x, so starting a drag or a tween first calls stopScrolling().
 */
#include "engine/widget/Widget.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr Ms kFrame = 1000.0 / 60.0;
// Below this speed (units per ms) a glide has ended.
constexpr double kRestSpeed = 0.01;
// A finger that rested this long before lifting throws nothing.
constexpr Ms kThrowWindow = 100;

// A sheet wins over a path. Null means no picture: an empty face, a missing frame or a failed
// load. A file picture keeps its loaded height when only a width is given, and the reverse.
std::shared_ptr<Image> makeFace(const ButtonFace& f, const std::optional<double>& w, const std::optional<double>& h) {
    std::shared_ptr<Image> img;
    if (f.sheet) {
        const SheetFrame* fr = f.sheet->frame(f.frame);
        if (!fr) {
            print("widget: the sheet has no frame " + std::to_string(f.frame));
            return nullptr;
        }
        img = Image::create(f.sheet, f.frame, w.value_or(fr->width), h.value_or(fr->height));
    } else if (!f.path.empty()) {
        img = Image::create(f.path);
        if (img && (w || h)) {
            if (w) img->setWidth(*w);
            if (h) img->setHeight(*h);
        }
    }
    return img;
}

// Works on a copy, so takeFocus() can send the old holder a Cancelled event and still begin its
// own drag from the unchanged original.
TouchEvent retargeted(const TouchEvent& e, DisplayObject* target, std::optional<TouchPhase> phase = std::nullopt) {
    TouchEvent c = e;
    c.target = target;
    if (phase) c.phase = *phase;
    return c;
}

}  // namespace

// ---- image buttons ----------------------------------------------------------------

std::shared_ptr<ImageButton> ImageButton::create(const ImageButtonOptions& o) {
    auto def = makeFace(o.defaultFace, o.width, o.height);
    if (!def) {
        print("widget: cannot make the button \"" + o.id + "\": its picture is missing");
        return nullptr;
    }
    auto b = std::shared_ptr<ImageButton>(new ImageButton());
    b->anchorChildren = true;
    b->id_ = o.id;
    b->enabled_ = o.enabled;
    b->onPress_ = o.onPress;
    b->onRelease_ = o.onRelease;
    b->onEvent_ = o.onEvent;
    b->default_ = def;
    b->insert(def);
    if (!o.overFace.empty()) {
        // Without a size in the options the over face takes the default face's size, so the swap
        // does not change the button's extent. If it cannot be made, the button works with one
        // picture.
        b->over_ = makeFace(o.overFace, o.width.value_or(def->width()), o.height.value_or(def->height()));
        if (b->over_) {
            b->over_->isVisible = false;
            b->insert(b->over_);
        }
    }
    // The listener holds the button weakly: the tree owns it.
    std::weak_ptr<DisplayObject> weak = b;
    b->addTouchListener([weak](const TouchEvent& e) {
        auto self = std::static_pointer_cast<ImageButton>(weak.lock());
        return self ? self->onTouch(e) : false;
    });
    return b;
}

double ImageButton::width() const { return default_ ? default_->width() : 0; }
double ImageButton::height() const { return default_ ? default_->height() : 0; }

void ImageButton::setEnabled(bool e) {
    enabled_ = e;
    // Disabling ends a held touch silently: no handler runs, and the later phases of that touch
    // stop at the enabled_ test in onTouch().
    if (!e && tracking_) {
        tracking_ = false;
        showPressed(false);
        if (input().focus(touchId_) == this) input().setFocus(nullptr, touchId_);
    }
}

void ImageButton::showPressed(bool p) {
    pressed_ = p;
    if (!over_) return;
    over_->isVisible = p;
    default_->isVisible = !p;
}

bool ImageButton::onTouch(const TouchEvent& e) {
    if (!enabled_) return true;
    const TouchPhase phase = e.phase;
    if (phase == TouchPhase::Began) {
        tracking_ = true;
        touchId_ = e.id;
        input().setFocus(this, e.id);
        showPressed(true);
        if (onPress_) onPress_(*this, e);
        if (onEvent_) onEvent_(*this, e);
        return true;
    }
    if (!tracking_ || e.id != touchId_) return true;
    // Measured on the default face in both states, so the area that counts as the button does not
    // depend on which face shows.
    const bool over = default_->contentBounds().contains(e.x, e.y);
    switch (phase) {
        case TouchPhase::Moved: {
            showPressed(over);
            if (onEvent_) onEvent_(*this, e);
            // Inside a scroll view a drag belongs to the view.
            if (ScrollView* sv = ScrollView::enclosing(this)) {
                const double d = sv->takeOverDistance();
                // With a distance of 10, a move of 11 straight down is enough and one of exactly
                // 10 is not. takeFocus() cancels this button's touch, so nothing that relies on
                // tracking_ may follow the call.
                if (std::abs(e.x - e.xStart) > d || std::abs(e.y - e.yStart) > d) sv->takeFocus(e);
            }
            return true;
        }
        case TouchPhase::Ended:
            // State and focus are settled before the handlers run, so a handler that asks
            // tracking() or pressed() sees the touch as over.
            tracking_ = false;
            showPressed(false);
            input().setFocus(nullptr, e.id);
            if (over && onRelease_) onRelease_(*this, e);
            if (onEvent_) onEvent_(*this, e);
            return true;
        case TouchPhase::Cancelled:
            tracking_ = false;
            showPressed(false);
            // After a takeover the scroll view already holds the focus; clearing it without this
            // test would cut the view off from the touch it has just taken.
            if (input().focus(e.id) == this) input().setFocus(nullptr, e.id);
            if (onEvent_) onEvent_(*this, e);
            return true;
        case TouchPhase::Began: break;
    }
    return true;
}

// ---- scroll view -----------------------------------------------------------------------

std::shared_ptr<ScrollView> ScrollView::create(const ScrollViewOptions& o) {
    auto v = std::shared_ptr<ScrollView>(new ScrollView());
    v->x = o.left;
    v->y = o.top;
    v->viewW_ = o.width;
    v->viewH_ = o.height;
    v->scrollWidth_ = o.scrollWidth;
    v->friction_ = std::clamp(o.friction, 0.0, 1.0);
    v->takeOverDistance_ = o.takeOverDistance;
    v->listener_ = o.listener;
    v->mask = Bounds{0, 0, o.width, o.height};
    v->name = "scrollView";

    // An invisible area over the whole window, so that a touch on an empty
    // part of the content still reaches the view.
    v->hitArea_ = Rect::create(o.width / 2, o.height / 2, o.width, o.height);
    v->hitArea_->alpha = 0;
    v->hitArea_->isHitTestable = true;
    // Inserted before the content, so it lies beneath it and touches on the content's children
    // meet those first.
    v->insert(v->hitArea_);

    v->content_ = Group::create();
    v->content_->name = "scrollContent";
    v->insert(v->content_);

    std::weak_ptr<DisplayObject> weak = v;
    v->addTouchListener([weak](const TouchEvent& e) {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        return self ? self->onTouch(e) : false;
    });
    return v;
}

ScrollView* ScrollView::enclosing(const DisplayObject* obj) {
    // The search starts at the parent, so a scroll view passed in is not its own answer.
    for (Group* g = obj ? obj->parent() : nullptr; g; g = g->parent())
        if (auto* sv = dynamic_cast<ScrollView*>(g)) return sv;
    return nullptr;
}

ScrollView::Position ScrollView::getContentPosition() const { return {content_->x, content_->y}; }

void ScrollView::setScrollWidth(double w) {
    scrollWidth_ = std::max(0.0, w);
    // A running drag or tween keeps its position. At rest, a 1280 window with content at -1700
    // whose width shrinks to 2000 moves to -720, the new left limit.
    if (!dragging_ && scrollTween_ == 0) content_->x = clampX(content_->x);
}

double ScrollView::scrollWidth() const {
    if (scrollWidth_ > 0) return scrollWidth_;
    if (content_->numChildren() == 0) return 0;
    return std::max(0.0, content_->localBounds().xMax);
}

// A 3000 wide content in a 1280 window may go to -1720. Content narrower than the window gives 0,
// which pins it at the left and keeps clampX()'s lower bound from exceeding its upper one.
double ScrollView::minX() const { return std::min(0.0, viewW_ - scrollWidth()); }

double ScrollView::clampX(double x) const { return std::clamp(x, minX(), 0.0); }

void ScrollView::localX(const TouchEvent& e, double& lx) const {
    double ly = 0;
    contentToLocal(e.x, e.y, lx, ly);
}

void ScrollView::stopScrolling() {
    velocity_ = 0;
    if (scrollTween_ != 0) {
        TweenId id = scrollTween_;
        // Cleared before the cancel, so the view already counts as not scrolling while the tween
        // is being cancelled.
        scrollTween_ = 0;
        tweens().cancel(id);
    }
}

void ScrollView::scrollToPosition(double x, Ms timeMs, std::function<void()> onComplete) {
    stopScrolling();
    if (timeMs <= 0) {
        content_->x = x;
        // Handed to the loop instead of called here, so the caller is not re-entered from within
        // its own call.
        if (onComplete) loop().post(std::move(onComplete));
        return;
    }
    TweenOptions opt;
    opt.time = timeMs;
    opt.easing = easing::outQuad;
    std::weak_ptr<DisplayObject> weak = shared_from_this();
    opt.onComplete = [weak, done = std::move(onComplete)]() {
        // The id is cleared before done() runs, because done() may start another scroll whose new
        // id must survive.
        if (auto self = std::static_pointer_cast<ScrollView>(weak.lock())) self->scrollTween_ = 0;
        if (done) done();
    };
    scrollTween_ = tweens().to(content_, {{"x", x}}, opt);
}

void ScrollView::takeFocus(const TouchEvent& e) {
    DisplayObject* holder = input().focus(e.id);
    if (holder == this) return;
    // The focus moves before the old holder hears Cancelled: a button gives up the focus only if
    // it still holds it, and so leaves the view's alone.
    input().setFocus(this, e.id);
    if (holder) holder->dispatchTouch(retargeted(e, holder, TouchPhase::Cancelled));
    beginDrag(e);
}

bool ScrollView::onTouch(const TouchEvent& e) {
    switch (e.phase) {
        case TouchPhase::Began:
            input().setFocus(this, e.id);
            beginDrag(e);
            return true;
        case TouchPhase::Moved:
            if (dragging_ && e.id == dragTouch_) dragTo(e);
            return true;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled:
            if (dragging_ && e.id == dragTouch_) endDrag(e, e.phase == TouchPhase::Cancelled);
            if (input().focus(e.id) == this) input().setFocus(nullptr, e.id);
            return true;
    }
    return true;
}

void ScrollView::beginDrag(const TouchEvent& e) {
    stopScrolling();
    dragging_ = true;
    dragTouch_ = e.id;
    // Taken afresh at a takeover, so the content does not jump by the distance the finger covered
    // while the button had the touch.
    localX(e, dragStartLocalX_);
    lastLocalX_ = dragStartLocalX_;
    lastMoveTime_ = e.time;
    dragStartContentX_ = content_->x;
    emit("began", &e);
}

void ScrollView::dragTo(const TouchEvent& e) {
    double lx = 0;
    localX(e, lx);
    const double before = content_->x;
    // Position follows from the start of the drag, not from the previous move, so clamping at an
    // end adds up no error: the content moves again only when the finger is back within range.
    content_->x = clampX(dragStartContentX_ + (lx - dragStartLocalX_));
    // At least one frame, so moves with equal or close times cannot divide by zero or give a huge
    // speed: 12 units in 5 ms count as 12 / 16.67 = 0.72 units per ms.
    const Ms dt = std::max(e.time - lastMoveTime_, kFrame);
    velocity_ = (content_->x - before) / dt;
    lastLocalX_ = lx;
    lastMoveTime_ = e.time;
    emit("moved", &e);
}

void ScrollView::endDrag(const TouchEvent& e, bool cancelled) {
    dragging_ = false;
    if (cancelled || e.time - lastMoveTime_ > kThrowWindow) velocity_ = 0;
    const double v = velocity_;
    // Held at 0 during the event, so moving() reports no momentum to the listener; the speed is
    // put back afterwards.
    velocity_ = 0;
    emit(cancelled ? "cancelled" : "ended", &e);
    velocity_ = v;
    if (velocity_ != 0 && friction_ > 0) {
        ensureTicking();
    } else {
        velocity_ = 0;
        emit("stopped", nullptr);
    }
}

void ScrollView::ensureTicking() {
    if (ticker_) return;
    lastTick_ = loop().now();
    // The id holder exists before the listener is added, so the callback can tell by comparing it
    // with ticker_ whether it belongs to the current glide.
    ticker_ = std::make_shared<ListenerId>(0);
    std::weak_ptr<DisplayObject> weak = shared_from_this();
    std::weak_ptr<ListenerId> idRef = ticker_;
    *ticker_ = loop().addFrameListener([weak, idRef](Ms now) {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (self && self->ticker_ == idRef.lock()) {
            self->tick(now);
            return;
        }
        // The view is gone, or it started another glide: this one ends.
        if (auto id = idRef.lock()) loop().removeFrameListener(*id);
    });
}

void ScrollView::tick(Ms now) {
    const Ms dt = now - lastTick_;
    lastTick_ = now;
    auto finish = [this] {
        // Copied out first, since the reset may free the holder that stores it.
        ListenerId id = ticker_ ? *ticker_ : 0;
        ticker_.reset();
        loop().removeFrameListener(id);
    };
    // A new drag or stopScrolling() ended the glide from outside; no "stopped" is sent for it.
    if (dragging_ || velocity_ == 0) {
        finish();
        return;
    }
    if (dt <= 0) return;
    const double target = content_->x + velocity_ * dt;
    content_->x = clampX(target);
    // Scaled by elapsed time, so the glide does not depend on the frame rate: at 0.972 a 33.3 ms
    // step keeps 0.972 squared, about 0.945, the same as two steps of 16.7 ms.
    velocity_ *= std::pow(friction_, dt / kFrame);
    // A position changed by the clamp means an end was hit, which stops the glide at once whatever
    // speed is left.
    if (content_->x != target || std::abs(velocity_) < kRestSpeed) {
        velocity_ = 0;
        finish();
        emit("stopped", nullptr);
    }
}

void ScrollView::emit(const std::string& phase, const TouchEvent* e) {
    if (!listener_) return;
    ScrollEvent ev;
    ev.phase = phase;
    if (e) {
        ev.x = e->x;
        ev.y = e->y;
    }
    ev.contentX = content_->x;
    // Content that fits the window stands at both ends at once, so it reports true at x 0.
    ev.limitReached = content_->x <= minX() || content_->x >= 0;
    ev.target = this;
    auto l = listener_;  // the listener may replace itself
    l(ev);
}

}  // namespace engine
