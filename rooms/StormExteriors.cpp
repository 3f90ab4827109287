// The storm exteriors of room 1: the main view 10000, with rain, clouds,
// splashes, the night sky, lightning with bolts and a tree in front of the
// flash; and the padlock view 10500, with rain and clouds only. Both draw the
// darkness overlay in a group of their own, so that what they put above it
// (the rain) stays bright while it pulses.
#include <memory>

#include "engine/particles/Particles.h"
#include "rooms/RoomParts.h"
#include "runtime/effects/Cielo.h"
#include "runtime/effects/ParticlePresets.h"
#include "runtime/effects/Tuono.h"
#include "runtime/sound/SoundDirector.h"

namespace vh::rooms {
namespace {

using namespace presets;

class Storm10000 : public RoomScene {
    // Made here because onCreate inserts this group and needs it to exist by then.
    void configure() override { customDarknessLevel = engine::Group::create(); }

    void onCreate(const engine::SceneEvent&) override {
        // Goes in before anything else this method adds to layer3. Children draw in insertion
        // order, so the clouds and rain added further down cover the overlay instead of being
        // dimmed by it.
        layer3->insert(customDarknessLevel);
        sr().checkPioggia();
        // With no darkness object the room's own range, 0.5 to 0.8, is not applied.
        if (VHScene::darkness) {
            VHScene::darkness->alphaMax = 0.8;
            VHScene::darkness->alphaMin = 0.5;
        }
        // The callback holds a bare this and reaches into bolts_, so onExit has to clean tuono()
        // while the scene still exists. The time it is handed goes unused.
        tuono().start(layer0, *this, [this](std::optional<engine::Ms>) { bolts_.strike(*this); });
        cielo().init(backGroup, std::nullopt, 320.0);
        // Inserted after the thunder start so that it stands in front of what layer0 already
        // holds. If the sheet yields no picture, the view goes without a tree.
        if (auto tree = sheetPicture(*this, "OB_01_esterno_albero")) layer0->insert(tree);

        definePreset(kRain);
        definePreset(kRainDistance);
        definePreset(kClouds);
        auto splats = preset(kSplats);
        splats.scale = 0.04;
        splats.scaleVariation = 0.03;
        splats.maxScale = 0.15;
        splats.shape = engine::EmissionShape::Line;
        splats.radius = 160;
        splats.blendMode = engine::BlendMode::Add;
        definePreset(kSplats, splats);
        auto& p = engine::particles();
        addEmitter("E1", 540, -200, 170, {{kRain, 80}, {kRainDistance, 80}}, nullptr);
        addEmitter("E3", 890, 535, 0, {{kSplats, 60}}, nullptr);
        addEmitter("E2", 1000, 150, -90, {{kClouds, 2}}, nullptr);
        // E3 is found by its name, so the path is set only after addEmitter has made it.
        p.setEmissionPath("E3", {{190, 10}});
        // Clouds before rain: from back to front, layer3 ends up with the overlay, E2, then E1.
        layer3->insert(p.emitterGroup("E2"));
        layer3->insert(p.emitterGroup("E1"));
        layer0->insert(p.emitterGroup("E3"));
        p.startUpdates();
    }

    void onExit(const engine::SceneEvent&) override {
        // tuono() and cielo() are shared with other rooms, so what onCreate started there must be
        // undone here.
        tuono().clean();
        cielo().clear();
        bolts_.clear();
    }

public:
    StormBolts bolts_{100, 900, 1200};
};

// Starts neither thunder nor sky, so unlike Storm10000 it has nothing of that kind to undo on
// exit.
class Storm10500 : public RoomScene {
    void configure() override { customDarknessLevel = engine::Group::create(); }

    void onCreate(const engine::SceneEvent&) override {
        // First into layer0, so that E2 and E1, inserted later into the same group, draw over the
        // overlay. The near rain E3 goes to layer3 instead.
        layer0->insert(customDarknessLevel);
        auto distant = preset(kRainDistance);
        distant.alpha = 0.2;
        distant.fadeOutDelay = 1050;
        distant.fadeOut = -2;
        distant.lifeTime = 2500;
        definePreset(kRainDistance, distant);
        auto rain = preset(kRain);
        rain.alpha = 1.1;
        rain.scale = 1;
        definePreset(kRain, rain);
        definePreset(kClouds);
        auto& p = engine::particles();
        addEmitter("E1", 540, -200, 170, {{kRainDistance, 80}}, nullptr);
        addEmitter("E2", 1000, 150, -90, {{kClouds, 2}}, nullptr);
        addEmitter("E3", 540, -200, 170, {{kRain, 15}}, nullptr);
        layer0->insert(p.emitterGroup("E2"));
        layer0->insert(p.emitterGroup("E1"));
        layer3->insert(p.emitterGroup("E3"));
        p.startUpdates();
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_10000() { return std::make_unique<Storm10000>(); }
std::unique_ptr<engine::Scene> makeRoom_10500() { return std::make_unique<Storm10500>(); }

}  // namespace vh::rooms
