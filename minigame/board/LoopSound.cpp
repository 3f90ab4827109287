#include "minigame/board/LoopSound.h"

#include "engine/audio/Audio.h"
#include "minigame/Minigame.h"

namespace vh::minigame {

void LoopSound::take(const std::string& name, double volume) {
    stop();
    played_ = Minigame::takeLoop(name, volume);
    if (played_ && played_->channel <= 0) played_.reset();
}

void LoopSound::resume() {
    if (played_) engine::audio().resume(played_->channel);
}

void LoopSound::pause() {
    if (played_) engine::audio().pause(played_->channel);
}

void LoopSound::stop() {
    if (!played_) return;
    const int ch = played_->channel;
    played_.reset();
    // The sound stays in the HUD's cache for the next visit: only its channel
    // is stopped.
    engine::audio().stop(ch);
}

}  // namespace vh::minigame
