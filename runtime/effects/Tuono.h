#pragma once
// The thunder strikes `tuono`: at random intervals a thunder sound at a
// random volume, a flash of the frame's lightning-lit picture and a call of
// the frame's flash callback (nearly always the darkness flash, so the
// darkness overlay lifts for the same moment).
//
// One module per loop, serving one frame at a time. Its settings are fields
// that stay after a visit unless start() or clean() resets them: a frame may
// set minAudio, maxAudio and blendMode before start(), and maxDelay after it.
// Every random value is a whole number drawn uniformly, both bounds included.
//
// Calling order for one visit: optional settings, then start() (create or
// enter step); the strikes run by themselves until the visit ends. start()
// ties clean() to the visit's lifetime, so a frame's exit has nothing to
// call; clean() stays for a frame that stops the strikes sooner.
#include "runtime/effects/CleanOnExit.h"
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/Display.h"
#include "engine/loop/Loop.h"
#include "engine/timer/Timer.h"
#include "runtime/core/Sheets.h"
#include "runtime/scene/Darkness.h"

namespace vh {

class RoomScene;

class Tuono {
public:
    explicit Tuono(engine::Loop& loop);
    ~Tuono();
    Tuono(const Tuono&) = delete;
    Tuono& operator=(const Tuono&) = delete;

    // ---- settings (ms; volumes in whole percent of the effects volume) ------
    int lampoSpeedMin = 400, lampoSpeedMax = 800;      // flash duration of a strike
    int firstDelayMin = 5000, firstDelayMax = 10000;   // start -> first strike
    int minDelay = 3000, maxDelay = 30000;             // strike -> next strike
    int minAudio = 50, maxAudio = 100;                 // thunder volume
    std::vector<std::string> audioArr;                 // sound names, one drawn per strike
    FlashCallback callback;                            // called at every strike with the flash duration
    std::optional<std::string> customGraph;            // full-canvas flash picture (sheet without "lampo")
    std::optional<engine::BlendMode> blendMode;        // the flash picture's blend mode
    std::shared_ptr<engine::Image> lampo;              // the flash picture, or null
    engine::Ms lampoSpeed = 0;                         // flash duration of the latest strike
    engine::TimerId timerLampo = 0;                    // the pending strike

    static const std::vector<std::string>& defaultSounds();

    // Starts the strikes for one frame: a group at (640, 400) in `layer`
    // holds the flash picture, the sheet frame "lampo" of the frame's sheet,
    // else the picture file `picture` at 1280 x 800, else none. The first
    // strike comes 5000 to 10000 ms later.
    void start(const std::shared_ptr<engine::Group>& layer, const SheetInfo& sheetInfo,
               const std::shared_ptr<engine::ImageSheet>& imageSheet, FlashCallback flash,
               std::vector<std::string> sounds = {}, std::optional<std::string> picture = std::nullopt);
    // The same with the room scene's descriptor and atlas.
    void start(const std::shared_ptr<engine::Group>& layer, RoomScene& scene, FlashCallback flash,
               std::vector<std::string> sounds = {}, std::optional<std::string> picture = std::nullopt);
    // One strike now; the next one is timed from it.
    void accendiLampo();
    // Ends the strikes of the frame; safe when nothing runs.
    void clean();

    // Whether a strike is pending.
    bool running() const;

private:
    CleanOnExit cleanOnExit_;
    engine::Liveness<Tuono> token_{this};
};

// The thunder strikes of this run.
Tuono& tuono();

// "add", "screen", "multiply", "normal" -> the blend mode; nothing for others.
std::optional<engine::BlendMode> blendModeByName(std::string_view name);

}  // namespace vh
