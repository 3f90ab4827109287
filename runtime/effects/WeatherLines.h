#pragma once
// A frame's atmosphere as written: the lines of content/rooms/roomNN.txt that
// give a frame its weather, one line a step, each keyed by its frame id and
// made of named fields (the game's file "weather.txt" holds the same lines):
//
//   darkness 210000 group=layer3 alphaMin=0.5 alphaMax=0.8 pulse=1500
//   sky      210100 moonX=-180 moonY=-100
//   thunder  210400 layer=layer3 sounds=rnd_01_tuono1,rnd_01_tuono2 volume=30,80 maxDelay=20000
//   rain     90000 level=view            (or level=0.05, or doorShut=0 doorOpen=0.1)
//   gramophone 90000
//   particle 210000 Clouds2 preset=Clouds lifeTime=10000
//   particle 210100 Fountain record=weather/Fountain
//   emitter  210000 E1 x=540 y=-200 direction=170 types=Rain:40,RainDistance:80 layer=layer3
//   stack    210000 order=splats,splats2,E2,E3,E1
//   picture  110000 serra layer=back    (a picture of the frame's sheet, named as it;
//                                        at the canvas centre unless x=, y= say)
//   group    160000 balcony layer=back x=640 y=400 picture=balcone   (a depth of its own;
//                                        at=bottom puts it under what its layer holds)
//   emitter  160000 E3 x=800 y=600 direction=90 types=nebbiaPrato:4 group=fog
//   dust     30000 close=640,400 far=620,300 closeRate=5 farRate=10
//   animals  40000 delay=4
//   fireplace 180000                     (the fire of the view, its records fireplace/<view>/)
//   ghost    190000 layer=layer3 after=500   (or group=NAME: a group line's group)
//   script   220300                      (the frame's own create step runs here)
//
// Any line but a script line may end in when=OBJECT=STATE: it runs only in a
// visit that begins with that object at that state (the thunder heard while
// the front door stands open: `thunder 120000 layer=layer3 when=120013=1`).
//
// The room base runs a frame's lines in the order written, in the frame's
// create step (a thunder line with at=enter, and the animal cries, in its
// enter step, and the ghost a moment after it); everything they start
// belongs to the visit.
//
// This reader is shared by the game and the content check, so both take the
// same keys and values: a line with an unknown key or a bad value is refused
// whole, with its problems.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display/Display.h"
#include "engine/particles/Particles.h"

namespace vh::weather {

enum class Kind {
    Darkness, Sky, Thunder, Rain, Gramophone, Particle, Picture, Group, Emitter, Stack, Dust, Animals, Fireplace, Ghost, Script
};

// The room scene's layers a line can put something into.
enum class Layer { None, Back, Background, Layer0, Layer3 };

// An emitter's attachment: a type at a rate (particles per second).
struct Attach {
    std::string type;
    double rate = 0;
};

struct Line {
    Kind kind = Kind::Script;
    int64_t frame = 0;
    int lineNo = 0;          // in the text it was read from
    std::string name;        // particle, picture, group, emitter: its name
    // when=OBJECT=STATE: the object and the state the visit must begin with
    std::optional<std::pair<int64_t, int64_t>> when;

    // darkness: the overlay's own group (in this layer), its range, its pulse
    Layer group = Layer::None;
    std::optional<double> alphaMin, alphaMax;
    std::optional<engine::Ms> pulse;
    // sky: the moon's place from the canvas centre
    std::optional<double> moonX, moonY;
    // thunder
    Layer layer = Layer::None;   // also the layer of an emitter and of a group
    std::vector<std::string> sounds;   // empty: the default pair
    int minAudio = 50, maxAudio = 100;
    std::optional<int> maxDelay;
    std::optional<std::string> picture;   // also a group's picture of the frame's sheet
    std::optional<engine::BlendMode> blend;
    bool atEnter = false;
    // rain: the view's level, a level, or a level by the front door
    bool viewLevel = false;
    std::optional<double> level, doorShut, doorOpen;
    // particle: its base (a preset's name, or a record's name) and the fields that differ
    std::string preset, record;
    nlohmann::json overrides = nlohmann::json::object();
    // group: its place in its layer (x, y above) and whether it goes under what is there
    bool atBottom = false;
    // emitter (x, y: also a group's place, and a picture's: its default the canvas centre)
    double x = 0, y = 0, direction = 0;
    std::string inGroup;   // a group line of the frame in place of a layer (also a ghost's)
    std::vector<Attach> types;
    std::optional<engine::Ms> run;   // every attachment's run; else the preset's
    std::optional<double> scale;
    std::vector<engine::PathSegment> path;
    bool pathTurns = true;
    // stack: the emitters in the order they go into their layers
    std::vector<std::string> order;
    // dust
    std::pair<double, double> close{640, 400}, far{640, 500};
    double closeRate = 10, farRate = 10, far2Rate = 10;
    std::optional<std::pair<double, double>> far2;
    // animals: the pause between checks, seconds
    double delay = 4;
    // ghost: how long after the enter step it shows (it goes into `layer`)
    engine::Ms after = 0;
};

// Whether a line's first word is one of the kinds above.
bool isWeatherWord(std::string_view word);

// One line (its words separated by blanks); nothing, with the problems,
// when a key is unknown, a value is bad, or a needed field is missing.
std::optional<Line> parseLine(std::string_view text, std::vector<std::string>& problems);

// The type a particle line makes from its base: the base with the line's
// fields in place of its own.
std::optional<engine::ParticleType> applyOverrides(const engine::ParticleType& base, const Line& line,
                                                   std::vector<std::string>& problems);

// The lines of a whole text, by frame, in the order written; `problems`
// gets "LINE: message" for each line refused. Blank lines and lines starting
// with '#' are skipped.
std::map<int64_t, std::vector<Line>> parseText(std::string_view text, std::vector<std::string>& problems);

// The attachment run of a kind of type when the line gives none: clouds,
// drops on glass and flames run long, the others short.
engine::Ms defaultRun(std::string_view type);
inline constexpr engine::Ms kShortRun = 99999;
inline constexpr engine::Ms kLongRun = 999999;

}  // namespace vh::weather
