/*
 * Keeps the parsed weather lines by frame id and fills itself at the first lookup.
 */
#include "runtime/effects/Weather.h"

#include "engine/files/Files.h"

namespace vh {

size_t WeatherTable::load() {
    // Set before the read, so a missing file is reported once and not at every lookup.
    loaded_ = true;
    lines_.clear();
    auto text = engine::files().read(engine::Folder::Resource, kWeatherFile);
    if (!text) {
        engine::print(std::string(kWeatherFile) + ": missing; no frame has weather of its own");
        return 0;
    }
    std::vector<std::string> problems;
    lines_ = weather::parseText(*text, problems);
    for (const auto& p : problems) engine::print(std::string(kWeatherFile) + ":" + p + "; the line is left out");
    return lines_.size();
}

void WeatherTable::ensureLoaded() {
    if (!loaded_) load();
}

const std::vector<weather::Line>& WeatherTable::linesOf(int64_t frame) {
    // The result is a reference, so the empty list must outlive the call. load() clears the map,
    // which ends references to lines handed out earlier.
    static const std::vector<weather::Line> none;
    ensureLoaded();
    auto it = lines_.find(frame);
    return it == lines_.end() ? none : it->second;
}

std::vector<int64_t> WeatherTable::frames() {
    ensureLoaded();
    std::vector<int64_t> out;
    for (const auto& [frame, lines] : lines_) out.push_back(frame);
    return out;
}

WeatherTable& weatherTable() { return engine::Loop::current().service<WeatherTable>(); }

}  // namespace vh
