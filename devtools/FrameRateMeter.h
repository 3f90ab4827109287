#pragma once
// The frame-rate meter `FPS` of developer builds: a small read-out over
// everything that shows, twice a second, the frame rate of the half-second
// before, so that a developer sees at a glance where the game drops frames.
//
// Every frame after the first gives one sample, 1000 / (ms since the frame
// before). Every 500 ms the read-out shows the average of the samples since
// the last update, rounded down to a whole number, and the samples start
// again. Until the first update it shows "STARTING". A half-second without a
// sample (the game stalled while the timer ran on) leaves the read-out as it
// was, so it never shows a number that was not measured. A frame that does
// not move the clock gives no sample.
//
// Started once per run (the opening cinematic does it in developer builds);
// the read-out, its frame listener and its timer belong to no scene and stay
// for the rest of the run. Release builds never start it.
#include <memory>
#include <optional>
#include <vector>

#include "engine/display/Display.h"
#include "engine/loop/Loop.h"
#include "engine/timer/Timer.h"

namespace vh {

class FrameRateMeter {
public:
    static constexpr engine::Ms kUpdateMs = 500;
    static constexpr const char* kName = "FPS";   // the read-out's object name

    explicit FrameRateMeter(engine::Loop& loop);
    ~FrameRateMeter();
    FrameRateMeter(const FrameRateMeter&) = delete;
    FrameRateMeter& operator=(const FrameRateMeter&) = delete;

    // Creates the read-out in `group` (none: in the developer overlay, above
    // every scene and the HUD): "STARTING", centred at (180, 150), 128 wide,
    // bold system font of size 25, centred; registers onFrame and starts the
    // 500 ms timer. False (and nothing changes) when already started.
    bool start(std::shared_ptr<engine::Group> group = nullptr);
    bool started() const { return static_cast<bool>(text); }

    // The frame listener: the first frame only records its time.
    void onFrame(engine::Ms now);
    // The timer's work: shows the rounded-down average of the samples and
    // empties them; with no sample the read-out stays as it is.
    void updateText();

    // The state, as the read-out works it.
    std::optional<engine::Ms> prevTime;      // the last frame seen
    std::vector<double> fpsArr;              // samples of the current half-second
    std::shared_ptr<engine::Text> text;      // the read-out
    std::shared_ptr<engine::Group> mainGrp;  // the group it was put in (null: the overlay)
    engine::TimerId timer = 0;

private:
    engine::Loop& loop_;
    engine::ListenerId listener_ = 0;
};

// The meter of the current loop (made on first use; not started).
FrameRateMeter& FPS();

}  // namespace vh
