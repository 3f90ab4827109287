// The glowing room (room 27, view 2): three glows pulse, each from full
// brightness down to 0.2 and up again, a second each way (the faster
// darkness pulse is the frame's content line).
#include <array>
#include <memory>

#include "engine/loop/Lifetime.h"
#include "engine/tween/Tween.h"
#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"

namespace vh::rooms {
namespace {

constexpr engine::Ms kGlowPulse = 1000;
constexpr double kGlowLow = 0.2;

class Glows270200 : public WeatherRoom {
    void ownCreate(const engine::SceneEvent&) override {
        glowGroup_ = engine::Group::create();
        glowGroup_->name = "glows";
        glowGroup_->x = 640;
        glowGroup_->y = 400;
        layer3->insert(glowGroup_);
        const std::array<const char*, 3> names = {"OB_27_D2_bagliore_luce1", "OB_27_D2_bagliore_luce2",
                                                  "OB_27_D2_bagliore_luce3"};
        for (size_t i = 0; i < names.size(); ++i) {
            auto glow = sheetPicture(*this, names[i]);
            if (!glow) continue;
            glow->name = names[i];
            glow->x = glow->y = 0;
            glow->blendMode = engine::BlendMode::Add;
            glowGroup_->insert(glow);
            glows_[i] = glow;
            // Full brightness for the first pulse, then down and up again.
            pulse(i, 1);
        }
    }

    void pulse(size_t i, double to) {
        if (tweens_[i]) engine::tweens().cancel(tweens_[i]);
        const double next = to == 1 ? kGlowLow : 1;
        tweens_[i] = engine::tweens().to(glows_[i], {{"alpha", to}},
                                         {.time = kGlowPulse, .easing = "inSine", .onComplete = [ref = live_.ref(), i, next] {
                                              if (auto* self = ref.get()) {
                                                  self->tweens_[i] = 0;
                                                  self->pulse(i, next);
                                              }
                                          }});
    }

public:
    std::shared_ptr<engine::Group> glowGroup_;
    std::array<std::shared_ptr<engine::Image>, 3> glows_{};
    std::array<engine::TweenId, 3> tweens_{};
    engine::Liveness<Glows270200> live_{this};
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_270200() { return std::make_unique<Glows270200>(); }

}  // namespace vh::rooms
