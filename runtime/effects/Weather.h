#pragma once
// The frames' atmosphere lines of this run: the resource folder's
// "weather.txt", which the content build makes from the weather lines of
// content/rooms/ (runtime/effects/WeatherLines.h gives the lines).
//
// Read once, at the first lookup of a loop. A missing file, or a line with
// a problem, is said on the console; a line refused leaves its frame
// without that step. A frame with no lines has no atmosphere of its own:
// a lookup never gives another frame's lines.
#include <cstdint>
#include <map>
#include <vector>

#include "engine/loop/Loop.h"
#include "runtime/effects/WeatherLines.h"

namespace vh {

inline constexpr const char* kWeatherFile = "weather.txt";

class WeatherTable {
public:
    explicit WeatherTable(engine::Loop&) {}

    // Reads kWeatherFile again; returns the number of frames with lines.
    size_t load();
    // The lines of a frame in the order written; empty for a frame with none.
    const std::vector<weather::Line>& linesOf(int64_t frame);
    // Every frame with lines.
    std::vector<int64_t> frames();

private:
    void ensureLoaded();
    bool loaded_ = false;
    std::map<int64_t, std::vector<weather::Line>> lines_;
};

// The lines of the current loop.
WeatherTable& weatherTable();

}  // namespace vh
