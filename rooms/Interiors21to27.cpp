// The interior frames of rooms 23 to 27 that carry no game logic of their
// own: everything the player does there comes from the game database. Each
// adds at most one kind of atmosphere to the room scene base:
//   230000, 230300, 240300, 250300  nothing (plain rooms)
//   230200                          thunder strikes with the far sounds
//   240000                          floating dust
//   250000, 260000                  the storm behind the window, with thunder;
//                                   250000 also the view behind the window,
//                                   260000 the store link on the first visit
//   270200                          three glows pulsing, a faster darkness pulse
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "engine/device/Device.h"
#include "engine/loop/Lifetime.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "rooms/RoomParts.h"
#include "runtime/core/Testi.h"
#include "runtime/effects/ParticlePresets.h"
#include "runtime/effects/Tuono.h"

namespace vh::rooms {
namespace {

using namespace presets;

// ---- the storm behind the windows of rooms 25 and 26 ------------------------------

// The drops on the glass are the preset's unless the window gives a radius.
void windowTypes(std::optional<double> dropsRadius) {
    defineWindowRain(100);
    defineWindowClouds();
    if (!dropsRadius) {
        definePreset(kScreenDrops);
        return;
    }
    auto drops = preset(kScreenDrops);
    drops.radius = *dropsRadius;
    definePreset(kScreenDrops, drops);
}

void types250000() { windowTypes(std::nullopt); }
void types260000() { windowTypes(150); }

const std::vector<StormRow>& windowRows() {
    static const std::vector<StormRow> t = {
        {250000, false, false, false, std::nullopt, std::nullopt, {}, types250000,
         {{"E1", 950, 20, 185, {{kRain, 10, kStormShortRun}, {kRainDistance, 10, kStormShortRun}}, StormLayer::Back},
          {"E2", 1000, 300, -90, {{kClouds, 2, kStormLongRun}}, StormLayer::Back},
          {"E3", 900, 230, 183, {{kScreenDrops, 15, kStormLongRun}}, StormLayer::Back}},
         {"E2", "E1", "E3"}},
        {260000, false, false, false, std::nullopt, std::nullopt, {}, types260000,
         {{"E1", 980, 20, 185, {{kRain, 10, kStormShortRun}, {kRainDistance, 10, kStormShortRun}}, StormLayer::Back},
          {"E2", 1080, 400, -90, {{kClouds, 2, kStormLongRun}}, StormLayer::Back},
          {"E3", 950, 330, 183, {{kScreenDrops, 15, kStormLongRun}}, StormLayer::Back}},
         {"E2", "E1", "E3"}},
    };
    return t;
}

const StormRow& windowRow(int64_t frame) {
    for (const auto& r : windowRows())
        if (r.frame == frame) return r;
    return windowRows().front();
}

// ---- thunder room --------------------------------------------------------------

class Thunder230200 : public RoomScene {
    void onCreate(const engine::SceneEvent&) override {
        ThunderSpec far;
        far.sounds = {"rnd_thunder_lontano_01", "rnd_thunder_lontano_02"};
        startThunder(*this, layer3, far);
    }
    void onExit(const engine::SceneEvent&) override { tuono().clean(); }
};

// ---- dust room -----------------------------------------------------------------

class Dust240000 : public RoomScene {
    void onCreate(const engine::SceneEvent&) override {
        DustSpec dust;
        dust.closeX = 640;
        dust.closeY = 400;
        dust.farX = 640;
        dust.farY = 500;
        dust.closeRate = 5;
        dust.farRate = 10;
        addDustMotes(*this, dust);
    }
};

// ---- window rain rooms ---------------------------------------------------------

constexpr engine::Ms kLinkDelay = 200;

// The store link: text 29 with the buttons 31 (open the store page, text 56
// on Apple builds and 57 on the others) and 30 (close). Only an http or
// https address is handed to the system.
void openStorePage() {
    const std::string url = testoLingua(isApple ? 56 : 57);
    if (!engine::Device::isWebAddress(url)) {
        engine::print("store link: \"" + url + "\" is not an http or https address; not opened");
        return;
    }
    engine::device().openURL(url);
}

class WindowRain : public RoomScene {
public:
    explicit WindowRain(int64_t frame) : storm_(windowRow(frame)), frame_(frame) {}

private:
    void configure() override { storm_.configure(*this); }

    void onCreate(const engine::SceneEvent&) override {
        storm_.begin(*this);
        // The view behind the window, under the weather.
        if (frame_ == 250000)
            if (auto backdrop = sheetPicture(*this, "retro_finestra")) {
                backdrop->name = "retro_finestra";
                backGroup->insert(backdrop);
            }
        storm_.weather(*this);
        firstVisit_ = frame_ == 260000 && frame && frame->last_visit == 0;
    }

    void onEnter(const engine::SceneEvent&) override {
        // The link is the visit's: leaving within the delay takes it along,
        // so it never shows over the next screen.
        if (firstVisit_)
            engine::timers().performWithDelay(kLinkDelay, [ref = live_.ref()] {
                if (auto* self = ref.get()) self->showLink();
            });
    }

    void onExit(const engine::SceneEvent&) override {
        // Its answers end with the visit: a link still open goes with it.
        if (linkShown_ && hasGameUI() && gameUI().popupShown()) gameUI().hidePopup();
        storm_.end();
    }

    void showLink() {
        if (!hasGameUI()) return;
        gameUI().showPopup(testoLingua(29), testoLingua(31), testoLingua(30), [] { openStorePage(); }, [] {});
        linkShown_ = true;
    }

public:
    Storm storm_;
    int64_t frame_;
    bool firstVisit_ = false, linkShown_ = false;
    engine::Liveness<WindowRain> live_{this};
};

// ---- pulsing light room --------------------------------------------------------

constexpr engine::Ms kGlowPulse = 1000;
constexpr double kGlowLow = 0.2;

class Glows270200 : public RoomScene {
    void onCreate(const engine::SceneEvent&) override {
        if (VHScene::darkness) {
            VHScene::darkness->pulseInTime = kGlowPulse;
            VHScene::darkness->pulseOutTime = kGlowPulse;
        }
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

    void onExit(const engine::SceneEvent&) override {
        for (auto& t : tweens_) {
            if (t) engine::tweens().cancel(t);
            t = 0;
        }
        glows_ = {};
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

#define VH_PLAIN_ROOM(id) \
    std::unique_ptr<engine::Scene> makeRoom_##id() { return std::make_unique<RoomScene>(); }
VH_PLAIN_ROOM(230000)
VH_PLAIN_ROOM(230300)
VH_PLAIN_ROOM(240300)
VH_PLAIN_ROOM(250300)
#undef VH_PLAIN_ROOM

std::unique_ptr<engine::Scene> makeRoom_230200() { return std::make_unique<Thunder230200>(); }
std::unique_ptr<engine::Scene> makeRoom_240000() { return std::make_unique<Dust240000>(); }
std::unique_ptr<engine::Scene> makeRoom_250000() { return std::make_unique<WindowRain>(250000); }
std::unique_ptr<engine::Scene> makeRoom_260000() { return std::make_unique<WindowRain>(260000); }
std::unique_ptr<engine::Scene> makeRoom_270200() { return std::make_unique<Glows270200>(); }

}  // namespace vh::rooms
