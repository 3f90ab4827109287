#pragma once
// The weather particle presets: rain, distant rain, clouds, splashes, drops
// on glass, floating dust and small flames, as the frames define them under
// their recurring names. Each is a shared parameter record, read from the
// particle records ("presets/<name>", runtime/effects/ParticleTypes.h); a
// frame copies it, changes what differs in that frame, and defines the type
// under the preset's name in its create step:
//
//   auto rain = vh::preset("Rain");
//   rain.radius = 100;
//   vh::definePreset("Rain", rain);
//
// A preset whose record is missing or bad is not defined: preset() gives the
// facility's default record and definePreset() refuses it, with a console
// line, so such a frame shows no particles of that preset and runs on.
//
// The fireplace's own types live with the fireplace (GestioneCaminetto.h).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/loop/Loop.h"
#include "engine/particles/Particles.h"
#include "runtime/effects/WeatherLines.h"

namespace vh {

namespace presets {
// The nine names.
inline constexpr const char* kRain = "Rain";
inline constexpr const char* kRainDistance = "RainDistance";
inline constexpr const char* kClouds = "Clouds";
inline constexpr const char* kSplats = "Splats";
inline constexpr const char* kScreenDrops = "ScreenDrops";
inline constexpr const char* kDustClose = "dust_close";
inline constexpr const char* kDustFar = "dust_far";
inline constexpr const char* kFlame = "Flame";
inline constexpr const char* kSmoke = "Smoke";

// How long an attachment lasts before its looping emitter starts it over:
// rain, splashes and dust 99999 ms; clouds, drops and flames 999999 ms (the
// runs a weather line names).
inline constexpr engine::Ms kShortRun = weather::kShortRun;
inline constexpr engine::Ms kLongRun = weather::kLongRun;
}  // namespace presets

// The names of the presets, in the order above.
const std::vector<std::string>& presetNames();
// The name of a preset's record ("presets/Rain").
std::string presetRecordName(std::string_view name);
// The shared record of a preset; nullptr for a name that is not one, or
// whose record is missing or bad.
const engine::ParticleType* findPreset(std::string_view name);
// A copy of a preset's record, for a frame to change. A name that is not a
// preset is a programming error (engine::Error); a preset without a record
// gives the facility's default record, with a console line.
engine::ParticleType preset(std::string_view name);
// The attachment duration the frames give a preset (kShortRun or kLongRun),
// the one a weather line gives when it names none.
engine::Ms presetDuration(std::string_view name);

// Defines a type under the preset's name with the preset's values, or with
// the frame's changed copy. False, and nothing defined, when the preset has
// no record or the particle system refuses it (a type of that name exists).
bool definePreset(std::string_view name);
bool definePreset(std::string_view name, const engine::ParticleType& changed);

}  // namespace vh
