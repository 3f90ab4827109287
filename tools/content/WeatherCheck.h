#pragma once
// The frames' weather lines of content/rooms/ (runtime/effects/WeatherLines.h):
// the check of what they name, and the game's file "weather.txt" made of them.
#include <string>
#include <vector>

#include "Content.h"

namespace content {

inline const char* kWeatherPath = "weather.txt";

// What the lines name: a frame with a row, a preset or record that exists,
// an emitter's types defined by a particle line of its frame before it and
// its group by a group line before it, a picture line's or a group's picture
// in the frame's sheet, the emitters a stack line orders, the thunder's
// sounds; each problem at its file and line.
std::vector<Problem> checkWeather(const Content& c);

// The game's file: every weather line in the order read.
std::string weatherFile(const Content& c);

}  // namespace content
