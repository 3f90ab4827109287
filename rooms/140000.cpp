// The bathroom (room 14): a dark overlay pulses over the view, from 0.5 to
// full and back, two seconds each way. The thunder is the frame's content
// line.
#include <memory>

#include "engine/tween/Tween.h"
#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"

namespace vh::rooms {
namespace {

constexpr const char* kDarkPicture = "Grafica/NC_14_dark.png";
constexpr double kPulseLow = 0.5, kPulseHigh = 1;
constexpr engine::Ms kPulseTime = 2000;

class Bathroom140000 : public WeatherRoom {
    void ownCreate(const engine::SceneEvent&) override {
        dark_ = resourcePicture(kDarkPicture, 1280, 800);
        if (!dark_) return;
        dark_->anchorX = dark_->anchorY = 0;
        dark_->x = dark_->y = 0;
        dark_->alpha = kPulseLow;
        layer3->insert(dark_);
        pulse(true);
    }

    // One half of the pulse; the next half starts when it ends. The tween
    // belongs to the visit, so it never runs after the exit.
    void pulse(bool up) {
        engine::tweens().to(dark_, {{"alpha", up ? kPulseHigh : kPulseLow}},
                            {.time = kPulseTime, .onComplete = [this, up] { pulse(!up); }});
    }

    std::shared_ptr<engine::Image> dark_;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_140000() { return std::make_unique<Bathroom140000>(); }

}  // namespace vh::rooms
