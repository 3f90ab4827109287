#pragma once
// Ingredients that several room scenes of the house share: sheet and
// resource pictures drawn on their painted place, the store link, and the candles of the puzzle frames. The weather
// helpers (dust, thunder, bolts) are runtime/effects/RoomWeather.h, included
// here for the rooms; a frame's weather is its content lines
// (rooms/PlainRoom.h).
//
// Everything here is started inside a frame's steps, so it belongs to that
// visit and ends with it (engine/loop/Lifetime.h); the helpers never stop
// anything themselves at exit beyond what a frame's exit shows.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/Display.h"
#include "engine/loop/Loop.h"
#include "engine/particles/Particles.h"
#include "runtime/effects/RoomWeather.h"
#include "runtime/scene/VHScene.h"
#include "runtime/sound/SoundPlayback.h"

namespace vh::rooms {

// ---- pictures -------------------------------------------------------------------------------

// A sheet frame of the scene's own descriptor at (640, 400), so that it lands
// on its painted place; null (and a console line) when the sheet lacks it.
std::shared_ptr<engine::Image> sheetPicture(RoomScene& scene, std::string_view name);

// A picture of the resource folder, by its path there, at a size; null when
// the file is missing. resourceFile gives the path a button face loads.
std::shared_ptr<engine::Image> resourcePicture(const std::string& name, double w, double h);
std::string resourceFile(const std::string& name);

// ---- the store link ---------------------------------------------------------------------

// The HUD's message popup with text 29, a left button (text 31) that opens
// the store's address (text 56 on Apple builds, 57 on the others) and a
// right button (text 30) that closes it; either button hides the popup. A
// link the device cannot open is not reported.
void showStoreLink();

// Whether a scene name is a frame id (all digits): where a frame's exit
// step is leading, read from its event's toScene.
bool isFrameName(std::string_view sceneName);

// ---- candle flames ---------------------------------------------------------------------------

// A candle of a puzzle frame: an emitter with the flame room's Flame (and
// Smoke when `smoke`), its scale set once it is started.
struct Candle {
    const char* name;
    double x, y, scale;
    bool smoke;
};
// The types Flame and Smoke as the presets give them, one looping emitter per
// candle (direction up) in `layer`, Flame at flameRate and Smoke at
// smokeRate per second, then the particle update on.
void addCandles(const std::vector<Candle>& candles, double flameRate, double smokeRate,
                const std::shared_ptr<engine::Group>& layer);

// ---- a frame's own loop that fades under the next frame ---------------------------------------

// A loop sound of the frame's own channel (fading it never touches the sound
// director's loop of the same sound). It is started outside the visit's
// lifetime so that its fade-out can run on under the next frame; the frame's
// exit (and its destruction) fades it. With no free channel there is no
// sound.
class FadingLoop {
public:
    FadingLoop(const char* sound, double volume, engine::Ms fade) : sound_(sound), volume_(volume), fade_(fade) {}
    void start();
    void fadeOut();

private:
    const char* sound_;
    double volume_;
    engine::Ms fade_;
    std::optional<PlayedSound> playing_;
};

}  // namespace vh::rooms
