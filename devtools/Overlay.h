#pragma once
// The developer overlay: one group above everything on the stage (every
// scene, the HUD, its curtain and its popup), kept for the whole run. The
// developer tools put their read-outs and buttons in it.
//
// Screens bring their own groups to the front now and then (the HUD's popup
// does when it shows), so once per frame the overlay moves back on top when
// something else has come above it.
#include <memory>

#include "engine/display/Display.h"
#include "engine/loop/Loop.h"

namespace vh {

class DeveloperOverlay {
public:
    // Inserts the group on top of the current display's stage.
    explicit DeveloperOverlay(engine::Loop& loop);
    ~DeveloperOverlay();
    DeveloperOverlay(const DeveloperOverlay&) = delete;
    DeveloperOverlay& operator=(const DeveloperOverlay&) = delete;

    engine::Group& group() { return *group_; }
    const std::shared_ptr<engine::Group>& groupPtr() const { return group_; }

    // Moves the group back on top of the stage when it is not (the frame
    // listener calls it).
    void keepOnTop();

private:
    engine::Loop& loop_;
    std::shared_ptr<engine::Group> group_;
    engine::ListenerId listener_ = 0;
};

// The overlay of the current loop (made on first use).
DeveloperOverlay& developerOverlay();

}  // namespace vh
