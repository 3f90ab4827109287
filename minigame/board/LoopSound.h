#pragma once
// A puzzle's sound loop: taken paused from the HUD's loop call, resumed while
// a piece moves, paused again, stopped at the end of the visit. When no
// channel was free (or the sound is missing) the loop is silent and every
// call does nothing: no other channel is ever paused, resumed or stopped in
// its place (channel 0 would mean "every channel" to the mixer).
#include <optional>
#include <string>

#include "runtime/hud/GameUI.h"

namespace vh::minigame {

class LoopSound {
public:
    // Takes the loop now (paused); silent when it cannot be had.
    void take(const std::string& name, double volume);
    void resume();
    void pause();
    // Stops the channel; later calls do nothing.
    void stop();
    bool held() const { return played_.has_value(); }
    int channel() const { return played_ ? played_->channel : 0; }

private:
    std::optional<PlayedSound> played_;
};

}  // namespace vh::minigame
