// The display tree: transforms, the object base and groups.
#include "engine/display/Display.h"
#include "engine/display/DisplayInternal.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>

#include "engine/loop/Loop.h"

namespace engine {

// ---------------------------------------------------------------------------
// Transform

Transform Transform::operator*(const Transform& o) const { return composed(*this, o); }

// x and y come in by value, so a caller may pass the same variables as inputs and outputs.
void Transform::apply(double x, double y, double& ox, double& oy) const {
    ox = a * x + c * y + tx;
    oy = b * x + d * y + ty;
}

// Inverts the 2 x 2 part first, then sends the translation back through it. With scale 2 and tx
// 10, r.a is 0.5 and r.tx is -5, so 10 maps back to 0. A caller that must tell a real identity
// from the singular fallback has to test singular() itself.
Transform Transform::inverse() const {
    double det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) return Transform{};  // singular: identity
    Transform r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

namespace {

// Must stay the same test as in inverse(). An xScale or yScale of 0 gives a determinant of 0, and
// NaN or infinite parts fail isfinite.
bool singular(const Transform& t) {
    double det = t.a * t.d - t.b * t.c;
    return det == 0 || !std::isfinite(det);
}


}  // namespace

// All four corners are needed because a rotation can make any of them the extreme one. Turned by
// 90 degrees, the box (0,0)-(10,4) has corners (0,0), (0,10), (-4,10) and (-4,0), which gives
// (-4,0)-(0,10).
Bounds transformBounds(const Transform& t, const Bounds& b) {
    double xs[4], ys[4];
    t.apply(b.xMin, b.yMin, xs[0], ys[0]);
    t.apply(b.xMax, b.yMin, xs[1], ys[1]);
    t.apply(b.xMax, b.yMax, xs[2], ys[2]);
    t.apply(b.xMin, b.yMax, xs[3], ys[3]);
    Bounds r{xs[0], ys[0], xs[0], ys[0]};
    for (int i = 1; i < 4; ++i) {
        r.xMin = std::min(r.xMin, xs[i]);
        r.xMax = std::max(r.xMax, xs[i]);
        r.yMin = std::min(r.yMin, ys[i]);
        r.yMax = std::max(r.yMax, ys[i]);
    }
    return r;
}

// ---------------------------------------------------------------------------
// DisplayObject

DisplayObject::~DisplayObject() = default;

// An unknown name changes nothing and returns false. Values are stored as given; alpha, for one,
// is clamped only when effectiveAlpha() reads it. The names must match those in property().
bool DisplayObject::setProperty(std::string_view p, double v) {
    if (p == "x") x = v;
    else if (p == "y") y = v;
    else if (p == "rotation") rotation = v;
    else if (p == "alpha") alpha = v;
    else if (p == "xScale") xScale = v;
    else if (p == "yScale") yScale = v;
    else if (p == "width") setWidth(v);
    else if (p == "height") setHeight(v);
    else if (p == "anchorX") anchorX = v;
    else if (p == "anchorY") anchorY = v;
    else return false;
    return true;
}

std::optional<double> DisplayObject::property(std::string_view p) const {
    if (p == "x") return x;
    if (p == "y") return y;
    if (p == "rotation") return rotation;
    if (p == "alpha") return alpha;
    if (p == "xScale") return xScale;
    if (p == "yScale") return yScale;
    if (p == "width") return width();
    if (p == "height") return height();
    if (p == "anchorX") return anchorX;
    if (p == "anchorY") return anchorY;
    return std::nullopt;
}

void DisplayObject::removeSelf() {
    if (parent_) {
        // The parent's list may hold the last reference, so this object can be gone when remove()
        // returns; touch no member after it.
        parent_->remove(this);  // sets removed_
    } else {
        removed_ = true;
    }
}

// Reinserting moves the object to the end of its parent's list. Without a parent it does nothing.
void DisplayObject::toFront() {
    if (parent_) parent_->insert(shared_from_this());
}

void DisplayObject::toBack() {
    if (parent_) parent_->insert(0, shared_from_this());
}

// The anchor is a fraction of the anchor box: with x from 0 to 100, an anchorX of 0.5 gives 50.
// localTransform() then places that point at (x, y).
void DisplayObject::anchorOffset(double& ox, double& oy) const {
    Bounds b = anchorBox();
    ox = b.xMin + anchorX * (b.xMax - b.xMin);
    oy = b.yMin + anchorY * (b.yMax - b.yMin);
}

Transform DisplayObject::localTransform() const {
    double ax, ay;
    anchorOffset(ax, ay);
    return localTransformOf(x, y, rotation, xScale, yScale, ax, ay);
}

Transform DisplayObject::contentTransform() const {
    Transform t = localTransform();
    // The right operand applies first, so each parent is multiplied on the left while walking up
    // to the root.
    for (const Group* p = parent_; p; p = p->parent_) t = p->localTransform() * t;
    return t;
}

Bounds DisplayObject::localBounds() const { return Bounds{0, 0, width(), height()}; }

Bounds DisplayObject::contentBounds() const { return transformBounds(contentTransform(), localBounds()); }

// The local origin is added before the transform here and subtracted after the inverse in
// contentToLocal(), so the two undo each other.
void DisplayObject::localToContent(double lx, double ly, double& cx, double& cy) const {
    double ox, oy;
    localOrigin(ox, oy);
    contentTransform().apply(lx + ox, ly + oy, cx, cy);
}

void DisplayObject::contentToLocal(double cx, double cy, double& lx, double& ly) const {
    double ox, oy;
    localOrigin(ox, oy);
    contentTransform().inverse().apply(cx, cy, lx, ly);
    lx -= ox;
    ly -= oy;
}

// Climbs to the root, which must be the current display's stage; one removed ancestor is enough to
// fail.
bool DisplayObject::inStage() const {
    const DisplayObject* o = this;
    while (o) {
        if (o->removed_) return false;
        if (!o->parent_) return Display::exists() && o == &Display::current().stage();
        o = o->parent_;
    }
    return false;
}

bool DisplayObject::onStage() const {
    if (!inStage()) return false;
    for (const DisplayObject* o = this; o; o = o->parent_)
        if (!o->isVisible) return false;
    return true;
}

double DisplayObject::effectiveAlpha() const {
    if (!inStage()) return 0;
    double a = 1;
    for (const DisplayObject* o = this; o; o = o->parent_) {
        if (!o->isVisible) return 0;
        // Clamped at each level, so a group alpha of 2 cannot brighten a child: 1 * 0.5 stays 0.5.
        a *= std::clamp(o->alpha, 0.0, 1.0);
    }
    return a;
}

void DisplayObject::addTouchListener(TouchListener fn) {
    // A listener added in a scene's lifetime answers only while it lasts.
    if (fn) touchListeners_.push_back(bindToCurrent(std::move(fn)));
}

void DisplayObject::clearTouchListeners() {
    touchListeners_.clear();
    // dispatchTouch() runs over a copy of the list, so this count is how it learns that the
    // listeners were cleared midway.
    ++listenerClears_;
}

bool DisplayObject::dispatchTouch(const TouchEvent& e) {
    if (removed_ || touchListeners_.empty()) return false;
    // Keep the object and its listeners alive while they run: a listener
    // may remove the object or replace the listeners.
    auto keep = weak_from_this().lock();
    // Listeners added during the dispatch are not in this copy and first answer the next touch.
    std::vector<TouchListener> fns = touchListeners_;
    const uint64_t clears = listenerClears_;
    for (auto& fn : fns) {
        if (listenerClears_ != clears) break;   // detached by an earlier listener
        bool consumed = false;
        if (Loop::exists())
            Loop::current().guard([&] { consumed = fn(e); });
        else
            consumed = fn(e);
        // Tested before removed_, so a listener that consumes the touch and also removes the
        // object still reports it consumed.
        if (consumed) return true;
        if (removed_) break;
    }
    return false;
}

bool DisplayObject::hitTest(double cx, double cy) const {
    Transform t = contentTransform();
    // inverse() would return identity here, and a collapsed object would be hit as if it lay
    // untransformed.
    if (singular(t)) return false;
    double lx, ly;
    // Testing in local space keeps a rotated object's own rectangle, not the larger upright box
    // around it.
    t.inverse().apply(cx, cy, lx, ly);
    return localBounds().contains(lx, ly);
}

void DisplayObject::draw(RenderContext&, const Transform&, double) const {}

// ---------------------------------------------------------------------------
// Group

std::shared_ptr<Group> Group::create(Group* parent) {
    auto g = std::shared_ptr<Group>(new Group());
    if (parent) parent->insert(g);
    return g;
}

// Children may be held elsewhere and outlive the group, so their parent pointer is cleared before
// it dangles.
Group::~Group() {
    for (auto& c : children_) {
        c->parent_ = nullptr;
        c->removed_ = true;
    }
}

void Group::insert(ObjectPtr obj) { insert(std::numeric_limits<int>::max(), std::move(obj)); }

void Group::insert(int index, ObjectPtr obj) {
    if (!obj) return;
    if (obj->removed_) {
        print("display: an object that was removed cannot be inserted again");
        return;
    }
    // A cycle would make every walk up the parents endless.
    for (const DisplayObject* p = this; p; p = p->parent_) {
        if (p == obj.get()) {
            print("display: a group cannot be inserted into itself or its children");
            return;
        }
    }
    // Moving between parents does not set removed_. The index counts after this erasure: in [A, B,
    // C], inserting A at 2 gives [B, C, A].
    if (obj->parent_) {
        auto& sib = obj->parent_->children_;
        auto it = std::find(sib.begin(), sib.end(), obj);
        if (it != sib.end()) sib.erase(it);
    }
    // Negative indices become 0, and the maximum int passed by insert(obj) becomes the end of the
    // list.
    index = std::clamp(index, 0, static_cast<int>(children_.size()));
    children_.insert(children_.begin() + index, obj);
    obj->parent_ = this;
}

void Group::remove(DisplayObject* obj) {
    if (!obj) return;
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const ObjectPtr& c) { return c.get() == obj; });
    // An object that is not a direct child is left as it was, not marked removed.
    if (it == children_.end()) return;
    ObjectPtr keep = *it;  // the object outlives its erasure from the list
    obj->removed_ = true;
    obj->parent_ = nullptr;
    children_.erase(it);
}

void Group::removeAll() {
    std::vector<ObjectPtr> old;
    // The list is emptied first, so releasing the children cannot disturb children_ while it is
    // being walked.
    old.swap(children_);
    for (auto& c : old) {
        c->removed_ = true;
        c->parent_ = nullptr;
    }
}

int Group::indexOf(const DisplayObject* obj) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == obj) return static_cast<int>(i);
    return -1;
}

// Joins the children's boxes in this group's coordinates, hidden children included. The first box
// seeds the result, so a lone child spanning 50 to 60 is not stretched to reach 0.
Bounds Group::localBounds() const {
    bool any = false;
    Bounds r;
    for (auto& c : children_) {
        Bounds cb = transformBounds(c->localTransform(), c->localBounds());
        if (!any) {
            r = cb;
            any = true;
        } else {
            r.xMin = std::min(r.xMin, cb.xMin);
            r.yMin = std::min(r.yMin, cb.yMin);
            r.xMax = std::max(r.xMax, cb.xMax);
            r.yMax = std::max(r.yMax, cb.yMax);
        }
    }
    return r;
}

// Without anchorChildren the anchor does not depend on the children, so adding or moving one
// leaves the group's transform unchanged.
Bounds Group::anchorBox() const { return anchorChildren ? localBounds() : Bounds{}; }

}  // namespace engine
