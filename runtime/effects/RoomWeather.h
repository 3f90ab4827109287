#pragma once
// The weather helpers of the room scenes: the turning dust motes, the animal
// cries of the cellar, the thunder strikes set up from a frame's settings,
// the pair of lightning bolts of the storm views, and two particle types of
// scripted frames. A frame's weather lines (rooms/PlainRoom.h) and the
// frames with steps of their own use them.
//
// Everything here is started inside a frame's steps, so it belongs to that
// visit and ends with it (engine/loop/Lifetime.h): nothing is to be stopped
// at exit.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/display/Display.h"
#include "engine/particles/Particles.h"
#include "runtime/effects/Thunder.h"
#include "runtime/scene/Darkness.h"
#include "runtime/scene/VHScene.h"

namespace vh {

// An emitter with its presets attached, started and put into a layer.
struct Attachment {
    std::string type;
    double rate;
};
void addEmitter(const std::string& name, double x, double y, double rotation, const std::vector<Attachment>& types,
                const std::shared_ptr<engine::Group>& layer);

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
struct ThunderSettings {
    std::vector<std::string> sounds;
    int minAudio = 50, maxAudio = 100;
    std::optional<int> maxDelay;
    std::optional<std::string> picture;
};

// Starts tuono() in `layer` with the row and the flash callback (the
// darkness flash when none is given).
void startThunder(RoomScene& scene, const std::shared_ptr<engine::Group>& layer, const ThunderSettings& row,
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

}  // namespace vh
