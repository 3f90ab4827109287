#pragma once
// The tie of a run-long effect to the frame it serves.
//
// An effect module (thunder, sky, ghosts, fireplace) lives for the run but
// serves one frame at a time. When a frame starts it, the effect ties its
// clean-up to the frame's lifetime through this member, so the frame's exit
// cleans it without the frame asking. Starting it again in the same visit
// keeps the one tie; a later visit ties anew.
#include <functional>
#include <memory>

#include "engine/loop/Lifetime.h"

namespace vh {

class CleanOnExit {
public:
    // Ties `clean` to the lifetime current now (nothing outside a scene).
    void tie(std::function<void()> clean) {
        engine::Lifetime::Ptr now = engine::Lifetime::current();
        if (!now || now->ended()) return;
        if (tie_.owned() && !tie_.broken() && tie_.owner() == now) return;
        tie_ = engine::Tie::toCurrent("effect", std::move(clean));
    }

private:
    engine::Tie tie_;
};

}  // namespace vh
