// The atmosphere frames of rooms 11 to 20: plain rooms, thunder rooms, the
// pulsing light of the bathroom (140000), the dust of the attic (170000),
// the three views of the fireplace room (180000, 180200, 180300), the ghost
// of the wardrobe room (190000) and the 27 flame points of the hall (110000).
//
// One table gives every frame its rain level, its thunder (layer, sounds,
// volume range, and whether it starts before or after the frame's own
// ingredient) and its family; each family adds its one ingredient.
#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "engine/particles/Particles.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "rooms/RoomParts.h"
#include "runtime/effects/GestioneCaminetto.h"
#include "runtime/effects/ParticlePresets.h"
#include "runtime/effects/Paura.h"
#include "runtime/effects/Tuono.h"
#include "runtime/sound/SoundDirector.h"

namespace vh::rooms {
namespace {

using namespace presets;

enum class Family { Plain, Thunder, Flames, PulsingLight, Dust, Fireplace, Ghost };

// How a frame sets the rain loop: it leaves it, asks the sound director's
// level for the view, or picks one of two levels by the front door 120013.
enum class Rain { Unchanged, ViewLevel, ByFrontDoor };

// Where the thunder goes and when it starts: in the create step before or
// after the family's ingredient, or in the enter step.
enum class ThunderLayer { Back, Layer0, Layer3 };
enum class ThunderWhen { BeforeIngredient, AfterIngredient, Enter };

struct AtmosphereRoom {
    int64_t frame;
    Family family;
    Rain rain = Rain::Unchanged;
    double doorClosedRain = 0, doorOpenRain = 0;
    std::optional<ThunderSpec> thunder;
    ThunderLayer layer = ThunderLayer::Layer0;
    ThunderWhen when = ThunderWhen::AfterIngredient;
};

constexpr int64_t kFrontDoor = 120013;
constexpr engine::Ms kGhostDelay = 500;

const std::vector<std::string> kInside = {"rnd_tuono_interno_1", "rnd_tuono_interno_2"};
const std::vector<std::string> kNear = {"rnd_thunder_vicino_01", "rnd_thunder_vicino_02"};
const std::vector<std::string> kFarAndNear = {"rnd_thunder_lontano_01", "rnd_thunder_lontano_02",
                                              "rnd_thunder_vicino_01", "rnd_thunder_vicino_02"};
const std::vector<std::string> kInsideAndNear = {"rnd_tuono_interno_1", "rnd_tuono_interno_2",
                                                 "rnd_thunder_vicino_01", "rnd_thunder_vicino_02"};

ThunderSpec strikes(const std::vector<std::string>& sounds, int minAudio, int maxAudio) {
    return {sounds, minAudio, maxAudio, std::nullopt, std::nullopt};
}

const std::array<AtmosphereRoom, 16>& atmosphereRooms() {
    using F = Family;
    using L = ThunderLayer;
    using W = ThunderWhen;
    static const std::array<AtmosphereRoom, 16> t = {{
        {110000, F::Flames, Rain::ByFrontDoor, 0, 0.1, strikes(kInside, 50, 100), L::Back, W::AfterIngredient},
        {120200, F::Plain, Rain::ByFrontDoor, 0.05, 0.2, std::nullopt, L::Layer0, W::AfterIngredient},
        {120300, F::Plain, Rain::Unchanged, 0, 0, std::nullopt, L::Layer0, W::AfterIngredient},
        {130200, F::Plain, Rain::Unchanged, 0, 0, std::nullopt, L::Layer0, W::AfterIngredient},
        {140000, F::PulsingLight, Rain::Unchanged, 0, 0, strikes(kFarAndNear, 30, 80), L::Layer0, W::Enter},
        {140400, F::Thunder, Rain::Unchanged, 0, 0, strikes(kFarAndNear, 30, 80), L::Layer0, W::AfterIngredient},
        {150200, F::Plain, Rain::Unchanged, 0, 0, std::nullopt, L::Layer0, W::AfterIngredient},
        {170000, F::Dust, Rain::Unchanged, 0, 0, strikes(kInsideAndNear, 30, 80), L::Layer0, W::BeforeIngredient},
        {170100, F::Plain, Rain::Unchanged, 0, 0, std::nullopt, L::Layer0, W::AfterIngredient},
        {170200, F::Thunder, Rain::Unchanged, 0, 0, strikes(kInsideAndNear, 30, 80), L::Layer0, W::AfterIngredient},
        {180000, F::Fireplace, Rain::ViewLevel, 0, 0, strikes(kNear, 30, 80), L::Layer0, W::AfterIngredient},
        {180200, F::Fireplace, Rain::ViewLevel, 0, 0, strikes(kNear, 30, 80), L::Layer0, W::BeforeIngredient},
        {180300, F::Fireplace, Rain::ViewLevel, 0, 0, strikes(kNear, 30, 80), L::Layer0, W::BeforeIngredient},
        {190000, F::Ghost, Rain::Unchanged, 0, 0, strikes(kInside, 30, 80), L::Layer0, W::AfterIngredient},
        {190300, F::Thunder, Rain::Unchanged, 0, 0, strikes(kInside, 50, 100), L::Layer3, W::AfterIngredient},
        {200100, F::Plain, Rain::Unchanged, 0, 0, std::nullopt, L::Layer0, W::AfterIngredient},
    }};
    return t;
}

const AtmosphereRoom& atmosphereRoom(int64_t frame) {
    for (const auto& r : atmosphereRooms())
        if (r.frame == frame) return r;
    return atmosphereRooms().front();
}

// The 27 flame points of the hall's candles, (x, y) before the emitters'
// 5 px shift to the right. The first three are the large candles.
constexpr std::array<std::pair<int, int>, 27> kFlamePoints = {{
    {761, 516}, {863, 544},  {989, 564},  {1115, 553}, {1213, 557}, {1281, 534}, {1281, 458},
    {1247, 452}, {1208, 451}, {1166, 439}, {1122, 438}, {1074, 433}, {1031, 429}, {991, 425},
    {944, 423},  {907, 417},  {865, 423},  {827, 417},  {788, 419},  {689, 423},  {660, 429},
    {631, 436},  {611, 442},  {594, 444},  {585, 465},  {583, 474},  {601, 476},
}};
constexpr size_t kLargeFlames = 3;
constexpr double kLargeFlameScale = 0.15, kSmallFlameScale = 0.07;
constexpr double kFlameRate = 4, kSmokeRate = 2;

// The dark overlay of the bathroom and its pulse.
constexpr const char* kDarkPicture = "Grafica/NC_14_dark.png";
constexpr double kPulseLow = 0.5, kPulseHigh = 1;
constexpr engine::Ms kPulseTime = 2000;

class AtmosphereScene : public RoomScene {
public:
    explicit AtmosphereScene(const AtmosphereRoom& room) : room_(room) {}

private:
    void onCreate(const engine::SceneEvent&) override {
        if (room_.family == Family::Flames) sr().checkGrammVolume();
        setRain();
        if (room_.when == ThunderWhen::BeforeIngredient) startStrikes();
        addIngredient();
        if (room_.when == ThunderWhen::AfterIngredient) startStrikes();
    }

    void onEnter(const engine::SceneEvent&) override {
        if (room_.when == ThunderWhen::Enter) startStrikes();
        if (room_.family == Family::Ghost)
            engine::timers().performWithDelay(kGhostDelay, [] { paura().showGhost(); });
    }

    void onExit(const engine::SceneEvent&) override {
        if (room_.family == Family::PulsingLight) stopPulse();
        if (room_.family == Family::Fireplace) gestioneCaminetto().clearScene();
        if (room_.thunder) tuono().clean();
        if (room_.family == Family::Ghost) paura().clean();
    }

    void setRain() {
        switch (room_.rain) {
            case Rain::Unchanged: break;
            case Rain::ViewLevel: sr().checkPioggia(); break;
            case Rain::ByFrontDoor: {
                // A room with a shut-door level of its own sets it first;
                // the open door's level replaces it.
                const bool open = vhdb().getOggettoStato(kFrontDoor) == 1;
                if (room_.doorClosedRain > 0 || !open) sr().checkPioggia(room_.doorClosedRain);
                if (open) sr().checkPioggia(room_.doorOpenRain);
                break;
            }
        }
    }

    void startStrikes() {
        if (!room_.thunder) return;
        const auto& layer = room_.layer == ThunderLayer::Back     ? backGroup
                            : room_.layer == ThunderLayer::Layer0 ? layer0
                                                                  : layer3;
        startThunder(*this, layer, *room_.thunder);
    }

    void addIngredient() {
        switch (room_.family) {
            case Family::Flames: addFlames(); break;
            case Family::PulsingLight: startPulse(); break;
            case Family::Dust: addDustMotes(*this, DustSpec{640, 400, 640, 500, 10, 15, std::nullopt, 10, nullptr}); break;
            case Family::Fireplace: {
                auto& fire = gestioneCaminetto();
                fire.init(CaminettoOptions::forView(*this));
                fire.start();
                break;
            }
            case Family::Ghost: paura().init(layer3, darknessFlash()); break;
            case Family::Plain:
            case Family::Thunder: break;
        }
    }

    // The candles of the hall, then the greenhouse seen through the glass.
    void addFlames() {
        definePreset(kFlame);
        definePreset(kSmoke);
        auto& p = engine::particles();
        for (size_t i = 0; i < kFlamePoints.size(); ++i) {
            const std::string name = "E" + std::to_string(2 * i + 1);
            p.createEmitter(name, kFlamePoints[i].first + 5, kFlamePoints[i].second, 0, true);
            layer3->insert(p.emitterGroup(name));
            p.attach(name, kFlame, kFlameRate, kLongRun);
            p.attach(name, kSmoke, kSmokeRate, kLongRun);
            p.setEmitterScale(name, i < kLargeFlames ? kLargeFlameScale : kSmallFlameScale);
            p.start(name);
        }
        p.startUpdates();
        if (auto greenhouse = sheetPicture(*this, "serra")) backGroup->insert(greenhouse);
    }

    void startPulse() {
        dark_ = resourcePicture(kDarkPicture, 1280, 800);
        if (!dark_) return;
        dark_->anchorX = dark_->anchorY = 0;
        dark_->x = dark_->y = 0;
        dark_->alpha = kPulseLow;
        layer3->insert(dark_);
        pulse(true);
    }

    // One half of the pulse; the next half starts when it ends.
    void pulse(bool up) {
        if (pulse_) engine::tweens().cancel(pulse_);
        pulse_ = engine::tweens().to(dark_, {{"alpha", up ? kPulseHigh : kPulseLow}},
                                     {.time = kPulseTime, .onComplete = [this, up] { pulse(!up); }});
    }

    void stopPulse() {
        if (pulse_) engine::tweens().cancel(pulse_);
        pulse_ = 0;
        if (dark_) dark_->removeSelf();
        dark_.reset();
    }

    const AtmosphereRoom& room_;
    std::shared_ptr<engine::Image> dark_;
    engine::TweenId pulse_ = 0;
};

}  // namespace

#define VH_ATMOSPHERE_ROOM(id) \
    std::unique_ptr<engine::Scene> makeRoom_##id() { return std::make_unique<AtmosphereScene>(atmosphereRoom(id)); }
VH_ATMOSPHERE_ROOM(110000)
VH_ATMOSPHERE_ROOM(120200)
VH_ATMOSPHERE_ROOM(120300)
VH_ATMOSPHERE_ROOM(130200)
VH_ATMOSPHERE_ROOM(140000)
VH_ATMOSPHERE_ROOM(140400)
VH_ATMOSPHERE_ROOM(150200)
VH_ATMOSPHERE_ROOM(170000)
VH_ATMOSPHERE_ROOM(170100)
VH_ATMOSPHERE_ROOM(170200)
VH_ATMOSPHERE_ROOM(180000)
VH_ATMOSPHERE_ROOM(180200)
VH_ATMOSPHERE_ROOM(180300)
VH_ATMOSPHERE_ROOM(190000)
VH_ATMOSPHERE_ROOM(190300)
VH_ATMOSPHERE_ROOM(200100)
#undef VH_ATMOSPHERE_ROOM

}  // namespace vh::rooms
