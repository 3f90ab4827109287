#pragma once
// The storm of the frames of rooms 21 to 27 that show it: the outdoor views
// of the graveyard and the garden (rain, distant rain and clouds in front of
// the frame picture, the night sky behind it) and the two windows of rooms 25
// and 26 (the same weather behind the frame picture, no sky).
//
// One table holds, per frame, what its storm is made of: whether the
// darkness overlay is drawn in a group at the bottom of layer3 (so that the
// rain put into layer3 later stays bright while the darkness pulses), the
// thunder's sounds, the sky and its moon, the particle types, the emitters
// in the order they are made, and the order they go into their layers.
//
// A frame with a storm calls, in its steps:
//   configure()  Storm::configure   the darkness group handed to the base
//   onCreate     Storm::begin       the darkness group into layer3, then the
//                                   thunder strikes (their flash group goes
//                                   into layer3) and the sky
//                ... the frame's own pictures (they stack over the flash)
//                Storm::weather     the types, the emitters, the update on
//   onExit       Storm::end         the thunder and the sky cleaned
// Everything it starts belongs to the visit (engine/loop/Lifetime.h): the
// base's exit clears the particles and stops their update.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/Display.h"
#include "engine/loop/Loop.h"
#include "runtime/scene/VHScene.h"

namespace vh::rooms::weather2127 {

// The layers of a room scene a frame's weather draws in.
enum class Layer { Back, Layer0, Layer3 };

// How long an attachment runs before its looping emitter starts it over:
// rain, splashes, drops and jets for the short run, clouds for the long
// one; both mean for as long as the frame is shown.
inline constexpr engine::Ms kShort = 99999;
inline constexpr engine::Ms kLong = 999999;

struct Attach {
    const char* type;
    double rate;         // particles per second
    engine::Ms runFor;   // kShort or kLong
};

struct Emitter {
    const char* name;
    double x, y;          // in the layer that holds it
    double direction;     // degrees, 0 up, clockwise
    std::vector<Attach> types;
    Layer layer;
};

struct WeatherFrame {
    int64_t frame;
    bool darknessGroup;
    bool sky;
    bool skyBeforeThunder;   // the night sky started before the strikes
    std::optional<double> moonX, moonY;   // from the canvas centre; default (300, -200)
    std::vector<std::string> thunderSounds;   // empty: the default pair
    void (*defineTypes)();
    std::vector<Emitter> emitters;   // in the order they are made
    std::vector<const char*> stacking;   // the emitters in the order they go into their layers
};

// Every frame of rooms 21 to 27 with a storm: the outdoor views 210000,
// 210100, 210200, 210400, 220000, 220100, 220200, 220300 and the windows
// 250000 and 260000.
const std::vector<WeatherFrame>& weatherFrames();
// The row of a frame; nullptr for a frame without a storm.
const WeatherFrame* weatherFrame(int64_t frame);

// The storm of one visit of a frame.
class Storm {
public:
    explicit Storm(const WeatherFrame& row) : row_(row) {}

    const WeatherFrame& row() const { return row_; }
    // The darkness group (null for a frame without one).
    const std::shared_ptr<engine::Group>& darknessGroup() const { return darknessGroup_; }

    void configure(RoomScene& scene);
    void begin(RoomScene& scene);
    void weather(RoomScene& scene);
    void end();

    // The layer of a room scene.
    static std::shared_ptr<engine::Group> layerOf(RoomScene& scene, Layer layer);

private:
    const WeatherFrame& row_;
    std::shared_ptr<engine::Group> darknessGroup_;
};

}  // namespace vh::rooms::weather2127
