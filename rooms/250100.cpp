// Frame 250100: the Morse telegraph, with thunder and the storm seen through
// the window behind it.
#include "engine/particles/Particles.h"
#include "minigame/250100_telegrafo/Telegrafo.h"
#include "rooms/PuzzleHost.h"
#include "rooms/RoomParts.h"
#include "runtime/effects/ParticlePresets.h"

namespace vh::rooms {

namespace {

using namespace presets;

class Telegraph : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::Telegrafo puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    std::shared_ptr<engine::Group> puzzleLayer() override { return layer0; }
    void atmosphere() override { startThunder(*this, layer3, {}); }
    // The spring: the record's canStart, else locked (whatever the module
    // kept from an earlier visit).
    std::map<std::string, int> itemFlags() override {
        const auto it = frameParams.find("canStart");
        const int canStart = it != frameParams.end() && it->is_number() && *it == 1 ? 1 : 0;
        return {{"canStart", canStart}};
    }
    void afterInit() override { windowWeather(); }
    void onState(ObjectId objectId, int state) override {
        if (objectId != 250113 || state != -1) return;
        auto& m = puzzle_;
        m.canStart = 1;
        m.savePosition();
        m.start();
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override { w.setOggettoStato(250114, 0); }

    // Rain, clouds and drops behind the frame picture, seen through the window.
    void windowWeather() {
        auto rain = preset(kRain);
        rain.radius = 200;
        rain.lifeTime = 600;
        definePreset(kRain, rain);
        auto distant = preset(kRainDistance);
        distant.radius = 200;
        distant.lifeTime = 600;
        definePreset(kRainDistance, distant);
        auto clouds = preset(kClouds);
        clouds.speed = 20;
        clouds.speedVariation = 10;
        clouds.radius = 50;
        definePreset(kClouds, clouds);
        definePreset(kScreenDrops);
        addEmitter("E2", 1200, 130, -90, {{kClouds, 0.2}}, backGroup);
        addEmitter("E1", 1100, 0, 190, {{kRain, 20}, {kRainDistance, 20}}, backGroup);
        addEmitter("E3", 1100, 80, 180, {{kScreenDrops, 20}}, backGroup);
        engine::particles().startUpdates();
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_250100() { return std::make_unique<Telegraph>(); }

}  // namespace vh::rooms
