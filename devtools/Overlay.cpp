/*
 * Keeps one group frontmost by checking its place among its siblings each frame; the frame
 * listener captures the object, so the destructor removes it.
 */
#include "devtools/Overlay.h"

namespace vh {

DeveloperOverlay::DeveloperOverlay(engine::Loop& loop) : loop_(loop), group_(engine::Group::create()) {
    group_->name = "developerOverlay";
    // Without a display the group has no parent and keepOnTop() returns early.
    if (engine::Display::exists()) engine::Display::current().stage().insert(group_);
    listener_ = loop_.addFrameListener([this](engine::Ms) { keepOnTop(); });
}

DeveloperOverlay::~DeveloperOverlay() {
    loop_.removeFrameListener(listener_);
    if (group_) group_->removeSelf();
}

void DeveloperOverlay::keepOnTop() {
    // Gone with its display: nothing to keep on top.
    if (!group_ || group_->removed() || !group_->parent()) return;
    // The last child is the frontmost one.
    const auto& siblings = group_->parent()->children();
    if (!siblings.empty() && siblings.back() != group_) group_->toFront();
}

DeveloperOverlay& developerOverlay() { return engine::loop().service<DeveloperOverlay>(); }

}  // namespace vh
