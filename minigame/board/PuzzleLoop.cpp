/*
 * Keeps one sound loop that sounds while a puzzle part moves. Calls that act on the channel ask
 * owned() first, so they do nothing once the channel is lost. The delayed pause and the delayed
 * fade share timer_, so starting either replaces the other.
 */
#include "minigame/board/PuzzleLoop.h"

#include "engine/audio/Audio.h"
#include "minigame/Minigame.h"

namespace vh::minigame {

void PuzzleLoop::take(const std::string& name, double volume) {
    release();
    loop_ = Minigame::takeLoop(name, volume);
}

bool PuzzleLoop::owned() const {
    if (!loop_ || loop_->channel <= 0 || !loop_->sound) return false;
    auto& a = engine::audio();
    // An active channel is not enough: its number may now carry another sound, so the sound handle
    // is compared too.
    return a.isChannelActive(loop_->channel) && a.soundOn(loop_->channel) == loop_->sound;
}

void PuzzleLoop::resume() {
    if (owned()) engine::audio().resume(loop_->channel);
}

void PuzzleLoop::pause() {
    if (owned()) engine::audio().pause(loop_->channel);
}

void PuzzleLoop::cancelTimer() {
    if (timer_) engine::timers().cancel(timer_);
    timer_ = 0;
}

void PuzzleLoop::pauseAfter(engine::Ms ms) {
    cancelTimer();
    timer_ = engine::timers().performWithDelay(ms, [this] {
        timer_ = 0;
        pause();
    });
}

void PuzzleLoop::fadeAfter(engine::Ms ms, engine::Ms fadeMs) {
    cancelTimer();
    timer_ = engine::timers().performWithDelay(ms, [this, fadeMs] {
        timer_ = 0;
        if (owned()) engine::audio().fadeTo(loop_->channel, 0, fadeMs);
    });
}

void PuzzleLoop::setVolume(double volume) {
    if (owned()) engine::audio().setVolume(loop_->channel, volume);
}

bool PuzzleLoop::pending() const { return timer_ != 0 && engine::timers().exists(timer_); }

void PuzzleLoop::release() {
    cancelTimer();
    if (loop_) {
        if (owned()) engine::audio().stop(loop_->channel);
        // Disposed even when the channel was lost, since the loop still holds its sound then.
        if (loop_->sound) engine::audio().dispose(loop_->sound);
    }
    loop_.reset();
}

}  // namespace vh::minigame
