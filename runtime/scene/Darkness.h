#pragma once
// The darkness overlay: a full-screen picture painted to match a frame's
// background ("darkness/" + grafica + ".png"), lying above the frame's content.
// It breathes slowly between two alphas while the frame is shown and is
// lightened for a moment by every lightning flash.
//
// One module per loop (darknessModule()), serving one frame at a time: the
// room scene base calls getLight() in the frame's create step, pulse() in its
// enter step and clear() in its exit step. Between clear() and the next
// getLight() the module serves no frame, and a flash does nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/Display.h"
#include "engine/loop/Loop.h"
#include "engine/tween/Tween.h"

namespace vh {

class RoomScene;

// A flash callback: called at every lightning flash with the flash's
// duration in ms (none: the tween default of 500 ms).
using FlashCallback = std::function<void(std::optional<engine::Ms> durationMs)>;

class Darkness {
public:
    explicit Darkness(engine::Loop& loop);
    Darkness(const Darkness&) = delete;
    Darkness& operator=(const Darkness&) = delete;

    // Pulse settings, reset by getLight() for every frame; a room scene may
    // change them after its create step and before its enter step.
    engine::Ms pulseInTime = 3000;    // rise to alphaMax
    engine::Ms pulseOutTime = 2000;   // fall to alphaMin
    double alphaMax = 1;
    double alphaMin = 0.8;

    // The group holding the overlay (the scene's customDarknessLevel, else its
    // darkness layer); the flash acts on its alpha. Null while no frame is
    // served.
    std::shared_ptr<engine::Group> gruppo() const { return gruppo_.lock(); }
    // The overlay picture, or null (the frame has none).
    std::shared_ptr<engine::Image> luce() const { return luce_.lock(); }

    // The frame's create step: chooses the group, resets the settings and
    // puts the overlay into the group at alpha 0. A frame without a darkness
    // picture gets none ("no luce per tp" and the file name).
    void getLight(RoomScene& scene);
    // The frame's enter step: starts the breathing (the first fall is the
    // fade-in from 0 to alphaMin).
    void pulse();
    // One fall to alphaMin, then a rise; one rise to alphaMax, then a fall.
    void pulseOut();
    void pulseIn();
    // Lightning: the group's alpha drops to 0.1 and bounces back to 1 over
    // the duration ("inOutBounce", tag "lampo"; 500 ms when absent).
    void lampoIn(std::optional<engine::Ms> durationMs = std::nullopt);
    void lampoOut(std::optional<engine::Ms> durationMs = std::nullopt);
    // The frame's exit step: removes the overlay and cancels every tween of
    // the tags "darkness" and "lampo". The module then serves no frame.
    void clear();

    // The flash as a callback bound to the frame served now: once that frame
    // has exited, calling it does nothing (not even on the next frame).
    FlashCallback lampoCallback();

    // Whether a frame is being served (between getLight and clear).
    bool serving() const { return serving_; }

    static constexpr const char* kPulseTag = "darkness";
    static constexpr const char* kFlashTag = "lampo";

private:
    std::weak_ptr<engine::Group> gruppo_;
    std::weak_ptr<engine::Image> luce_;
    engine::TweenId pulseTween_ = 0;
    // Grows at every getLight and clear: work started for one frame
    // (pulse completions, bound flash callbacks) checks it is still current.
    uint64_t visit_ = 0;
    bool serving_ = false;
    std::shared_ptr<Darkness*> token_ = std::make_shared<Darkness*>(this);
};

// The darkness module of the current loop.
Darkness& darknessModule();

}  // namespace vh
