// Frame 250400: the window of room 25 with the paper sheets hung against
// its pane. The storm (rain, clouds, drops on the glass) lies behind the
// frame picture, over the view behind the window; the puzzle runs its own
// lightning. Hotspot touches reach what lies below them (the sheets are
// brought by tapping the frame's hotspots under the take-down area).
#include "engine/particles/Particles.h"
#include "minigame/250400_fogli_finestra/FogliFinestra.h"
#include "rooms/PuzzleHost.h"
#include "rooms/RoomParts.h"
#include "runtime/effects/ParticlePresets.h"

namespace vh::rooms {

namespace {

using namespace presets;

class WindowSheets : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::FogliFinestra puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    void configure() override {
        PuzzleHost::configure();
        allowButtonPropagation = true;
    }
    std::map<std::string, int> itemFlags() override {
        auto& db = vhdb();
        std::map<std::string, int> f{{"statoMollettaDx", db.getOggettoStato(250415).value_or(-1)},
                                     {"statoMollettaSx", db.getOggettoStato(250414).value_or(-1)}};
        const int64_t shown[] = {250418, 250420, 250422, 250424};
        for (int n = 1; n <= 4; ++n) f["foglioVisibile" + std::to_string(n)] = db.getOggettoStato(shown[n - 1]).value_or(0);
        return f;
    }
    void adjustParams(MinigameParams&) override {
        auto& m = puzzle_;
        m.sheet = sheetInfo ? &*sheetInfo : nullptr;
        m.atlas = imageSheet;
        m.daiIndizio = [](const std::string& page) {
            VHScene::addPagine(page);
            gameUI().newClue();
        };
        m.rimuoviTuttiFogli = [] {
            VHScene::setOggettoStato(250413, 5);
            for (const char* item : {"foglio1", "foglio2", "foglio3", "foglio4"}) VHScene::setOggettoInventario(item, 0);
        };
        m.levaArea = [] { VHScene::setOggettoStato(250413, -1); };
    }
    void afterInit() override { windowWeather(); }
    void onState(ObjectId objectId, int state) override {
        puzzle_.gestisciOggetti(objectId, state);
    }
    void leaving() override {
        engine::particles().stopUpdates();
        engine::particles().clear();
        auto& m = puzzle_;
        m.savePosition();
        // The room's main view shows the sheets hanging here.
        vhdb().setOggettoStato(250019, m.numFogli - 1);
    }

private:
    void windowWeather() {
        if (auto view = sheetPicture(*this, "OB_25_D4_retro_finestra")) backGroup->insert(view);
        auto rain = preset(kRain);
        rain.radius = 400;
        rain.blendMode = engine::BlendMode::Normal;
        definePreset(kRain, rain);
        auto distant = preset(kRainDistance);
        distant.fadeIn = 1;
        distant.fadeOut = -0.2;
        distant.fadeOutDelay = 350;
        distant.radius = 400;
        distant.blendMode = engine::BlendMode::Normal;
        definePreset(kRainDistance, distant);
        auto clouds = preset(kClouds);
        clouds.speed = 40;
        clouds.speedVariation = 50;
        clouds.scale = 1;
        clouds.scaleVariation = 0.5;
        clouds.maxScale = 2;
        clouds.radius = 300;
        clouds.killOutside = true;
        clouds.blendMode = engine::BlendMode::Add;
        definePreset(kClouds, clouds);
        auto drops = preset(kScreenDrops);
        drops.pictures = {"Grafica/drops1.png", "Grafica/drops2.png", "Grafica/drops3.png"};
        drops.width = drops.height = 128;
        drops.speed = 0;
        drops.speedVariation = 0;
        drops.alpha = 1;
        drops.alphaVariation = 0.2;
        drops.fadeIn = 0;
        drops.fadeOut = -0.3;
        drops.fadeOutDelay = 500;
        drops.scale = 0;
        drops.scaleVariation = 0;
        drops.grow = 10;
        drops.maxScale = 0.3;
        drops.rotationVariation = 360;
        drops.weight = 0.01;
        drops.shape = engine::EmissionShape::Disc;
        drops.radius = 400;
        drops.lifeTime = 4000;
        drops.killOutside = true;
        drops.color = {255, 255, 255};
        drops.blendMode = engine::BlendMode::Normal;
        definePreset(kScreenDrops, drops);
        auto& p = engine::particles();
        auto emitter = [&p, this](const char* name, double x, double y, double dir,
                                  std::vector<std::pair<const char*, double>> types, engine::Ms duration) {
            p.createEmitter(name, x, y, dir, true);
            for (auto [t, rate] : types) p.attach(name, t, rate, duration);
            p.start(name);
            if (auto g = p.emitterGroup(name)) backGroup->insert(g);
        };
        emitter("E2", 1200, 700, -90, {{kClouds, 1}}, kLongRun);
        emitter("E1", 540, -200, 170, {{kRain, 25}, {kRainDistance, 5}}, kShortRun);
        emitter("E3", 640, 400, 180, {{kScreenDrops, 35}}, kShortRun);
        p.startUpdates();
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_250400() { return std::make_unique<WindowSheets>(); }

}  // namespace vh::rooms
