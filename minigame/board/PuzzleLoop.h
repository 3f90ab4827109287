#pragma once
// The looped effect sound of a puzzle part that moves (a wheel, a gear, a
// blackboard, a key): taken paused at set-up through the HUD's loopAudio,
// resumed while the part moves, paused (or faded to silence) a while after
// the last move by one pending timer; every new timer cancels the one before.
//
// It acts only on its own sound: when the loop got no channel, or its channel
// has since been given to another sound (the loop was stopped from outside),
// resume, pause, fades and volumes do nothing, so they never reach a channel
// that another sound took, and never "every channel" (channel 0).
//
// release() cancels the pending timer and stops and releases the sound; the
// puzzle's clean-up calls it. The timer belongs to the visit too
// (engine/loop/Lifetime.h), so nothing of it runs once the frame is gone.
#include <optional>
#include <string>

#include "engine/timer/Timer.h"
#include "runtime/hud/GameUI.h"

namespace vh::minigame {

class PuzzleLoop {
public:
    PuzzleLoop() = default;
    ~PuzzleLoop() = default;
    PuzzleLoop(const PuzzleLoop&) = delete;
    PuzzleLoop& operator=(const PuzzleLoop&) = delete;

    // Takes the loop (started and paused); any loop held before is released.
    void take(const std::string& name, double volume);
    // Whether the loop still owns a channel carrying its sound.
    bool owned() const;
    // Its channel while owned, else 0.
    int channel() const { return owned() ? loop_->channel : 0; }

    void resume();
    void pause();
    // The pending timer replaced by one that pauses the loop after `ms`.
    void pauseAfter(engine::Ms ms);
    // The pending timer replaced by one that fades the channel to 0 over
    // `fadeMs` after `ms`.
    void fadeAfter(engine::Ms ms, engine::Ms fadeMs);
    void setVolume(double volume);
    // Whether a pause or fade is pending (for tests).
    bool pending() const;

    void cancelTimer();
    void release();

private:
    std::optional<PlayedSound> loop_;
    engine::TimerId timer_ = 0;
};

}  // namespace vh::minigame
