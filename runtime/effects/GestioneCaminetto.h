#pragma once
// The fireplace `gestioneCaminetto` of room 18, seen from six views (180000
// to 180500): the flickering lit inside of the hearth, in some views the
// flickering mantel and glowing embers, fire, smoke and sparks particles and
// the looping fire sound "amb_fire". Whether the fire burns is the state of
// object 180111 (0 burning, 1 put out); view 180100 puts it out (spegni).
//
// One module per loop, serving one frame at a time: init() then start() in
// the create step; the visit's end runs clearScene() (a frame does not call
// it at exit).
#include "runtime/effects/CleanOnExit.h"
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/display/Display.h"
#include "engine/loop/Loop.h"
#include "engine/particles/Particles.h"
#include "engine/timer/Timer.h"
#include "runtime/core/Sheets.h"

namespace vh {

class RoomScene;

// What a view hands to init(). Every init takes a whole new set.
struct CaminettoOptions {
    std::string scena;                                // the frame id
    std::shared_ptr<engine::Group> mainGrp;           // receives the hearth group
    std::shared_ptr<engine::Group> particleGrp;       // receives the particle group (mainGrp when null)
    std::shared_ptr<engine::Group> corniceGrp;        // receives the mantel and the embers (none when null)
    bool tizzoni = false;                             // draw the two embers
    bool mostraFuoco = false;                         // the view shows the hearth
    const SheetInfo* sheetInfo = nullptr;             // the frame's sheet
    std::shared_ptr<engine::ImageSheet> imageSheet;
    double volumeFuoco = 1;                           // times the effects volume
    double emiX = 0, emiY = 0;                        // emitter offset from the canvas centre
    double emitterScale = 1;

    // The options of one of the six views, on the room scene's layers (the
    // group of 180100's own in layer3 is made here).
    static CaminettoOptions forView(RoomScene& scene);
};

class GestioneCaminetto {
public:
    static constexpr int64_t kFireObject = 180111;
    static constexpr const char* kEmitter = "fuocoEmitter";
    static constexpr const char* kEmberTag = "tizzoni";

    explicit GestioneCaminetto(engine::Loop& loop);
    ~GestioneCaminetto();
    GestioneCaminetto(const GestioneCaminetto&) = delete;
    GestioneCaminetto& operator=(const GestioneCaminetto&) = delete;

    CaminettoOptions options;
    std::optional<int> statoCamino;                   // object 180111 at init
    std::shared_ptr<engine::Group> effettiCamino;     // the hearth group, in mainGrp at (640, 400)
    std::shared_ptr<engine::Group> effettiParticelle; // the particle group at (640, 400)
    std::shared_ptr<engine::Image> internoSpento, effettoLuciFuoco, cornice, tizzoni1, tizzoni2;
    bool useParticles = false;
    bool spento = false;                              // put out in this visit
    std::optional<int> audioChan;
    engine::SoundHandle audioHand;

    bool burning() const { return statoCamino == 0; }

    void init(CaminettoOptions opts);
    void start();
    void drawInit();
    // One flicker step of a picture (re-armed by itself); cancelling it.
    void blink(const std::shared_ptr<engine::Image>& picture);
    void clearTimer(const std::shared_ptr<engine::Image>& picture);
    void spegni();
    void clearScene();
    // Run at the end of the visit that started the fire (right after the
    // frame's exit step, after clearScene): the frame's layers, pictures and
    // sheet are let go, so that nothing of the frame outlives it in this
    // run-long module.
    void releaseFrame();

    // The fireplace's own particle types of a view ("Fire", "Smoke",
    // "Sparks"), from the view's records "fireplace/<view>/<type>"; nothing
    // for a view without particles, or whose record is missing or bad.
    static std::optional<engine::ParticleType> fireType(int64_t view);
    static std::optional<engine::ParticleType> smokeType(int64_t view);
    static std::optional<engine::ParticleType> sparksType(int64_t view);

    // The pending flicker step of a picture (0: none).
    engine::TimerId flickerTimer(const engine::DisplayObject* picture) const;

private:
    std::optional<int64_t> view() const;
    struct Flicker {
        std::weak_ptr<engine::Image> picture;
        engine::TimerId timer = 0;
    };
    Flicker* flickerOf(const engine::DisplayObject* picture);
    Flicker flickers_[3];
    CleanOnExit cleanOnExit_;
    engine::Liveness<GestioneCaminetto> token_{this};
};

// The fireplace of this run.
GestioneCaminetto& gestioneCaminetto();

}  // namespace vh
