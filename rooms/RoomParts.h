#pragma once
// Ingredients that several room scenes of the house share: the dust motes,
// the thunder strikes set up from a frame's settings, the pair of lightning
// bolts of the storm views, sheet pictures drawn on their painted place, the
// store link and the candles of the puzzle frames. A frame's weather is its
// content lines (rooms/PlainRoom.h), which use the first two.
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
#include "engine/particles/Particles.h"
#include "runtime/effects/Thunder.h"
#include "runtime/scene/Darkness.h"
#include "runtime/scene/VHScene.h"

namespace vh::rooms {

// ---- dust motes -------------------------------------------------------------------

// Where a frame's dust floats and how thick it is (a frame's `dust` line).
// `far2` is the third emitter of the staircase view.
struct DustSpec {
    double closeX = 640, closeY = 400;
    double farX = 640, farY = 500;
    double closeRate = 10, farRate = 10;
    std::optional<std::pair<double, double>> far2;
    double far2Rate = 10;
};

// The emitters "close", "far" (and "far2") with the types dust_close and
// dust_far (the presets, unless the frame defined its own before), started,
// in the scene's layer3 (close first), the particle update on, and a frame
// listener that turns "close" 3 degrees a display frame and the far ones to
// close's angle plus 3.
void addDustMotes(RoomScene& scene, const DustSpec& row);

// The animal cries of the cellar views: a thunder instance with no pictures
// and three cries, a check every `loopDelay` seconds.
thunder::Params animalCries(double loopDelay);

// ---- thunder strikes ------------------------------------------------------------------

// A frame's thunder: its sounds (empty: the default pair), its volume range
// in whole percent, its longest pause (set right after start), and an own
// flash picture for a sheet without "lampo".
struct ThunderSpec {
    std::vector<std::string> sounds;
    int minAudio = 50, maxAudio = 100;
    std::optional<int> maxDelay;
    std::optional<std::string> picture;
};

// Starts tuono() in `layer` with the row and the flash callback (the
// darkness flash when none is given).
void startThunder(RoomScene& scene, const std::shared_ptr<engine::Group>& layer, const ThunderSpec& row,
                  FlashCallback flash = {});

// The darkness flash of the frame served now, bound to it.
FlashCallback darknessFlash();

// ---- lightning bolts -------------------------------------------------------------------

// The two bolt pictures of a storm view: at every strike the pair before is
// removed, two new ones are put into the background layer, alpha 0, centred
// at y `centreY`, each at its own random x from xMin to xMax, and one of
// them, at random, flashes from alpha 1 to 0 over 500 ms (tag "lampiExt").
class StormBolts {
public:
    static constexpr const char* kTag = "lampiExt";
    StormBolts(double centreY, int xMin, int xMax) : centreY_(centreY), xMin_(xMin), xMax_(xMax) {}
    // One strike: the darkness flash, then the new pair.
    void strike(RoomScene& scene);
    // The pair before removed, its tween cancelled.
    void clear();
    const std::vector<std::shared_ptr<engine::Image>>& pair() const { return pair_; }

private:
    double centreY_;
    int xMin_, xMax_;
    std::vector<std::shared_ptr<engine::Image>> pair_;
};

// ---- the weather of scripted frames ----------------------------------------------------------

// The rain close behind a frame picture (a window's glass): the Rain preset
// at scale 0.5 (variation 0.2, growing 0.2 up to 0.5), radius 100, killed
// outside the screen, living 500 ms; defined as Rain.
void defineNearRain();

// The clouds seen through the open front door: the Clouds preset at speed 30
// (variation 35), radius 200; defined as Clouds.
void defineDoorClouds();

// ---- pictures -------------------------------------------------------------------------------

// A sheet frame of the scene's own descriptor at (640, 400), so that it lands
// on its painted place; null (and a console line) when the sheet lacks it.
std::shared_ptr<engine::Image> sheetPicture(RoomScene& scene, std::string_view name);

// A picture of the resource folder, by its path there, at a size; null when
// the file is missing. resourceFile gives the path a button face loads.
std::shared_ptr<engine::Image> resourcePicture(const std::string& name, double w, double h);
std::string resourceFile(const std::string& name);

// An emitter with its presets attached, started and put into a layer.
struct Attachment {
    std::string type;
    double rate;
};
void addEmitter(const std::string& name, double x, double y, double rotation, const std::vector<Attachment>& types,
                const std::shared_ptr<engine::Group>& layer);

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

}  // namespace vh::rooms
