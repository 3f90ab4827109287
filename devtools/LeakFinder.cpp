#include "devtools/LeakFinder.h"

#include <algorithm>
#include <cmath>

#include "Libs/saveload2.h"
#include "devtools/LeaksAnalyzer.h"
#include "devtools/MemoryFigures.h"
#include "devtools/Overlay.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "runtime/core/Globals.h"
#include "runtime/core/SceneChange.h"

namespace vh {

namespace {

double numberOr0(const nlohmann::json& record, const char* key) {
    auto it = record.find(key);
    return it != record.end() && it->is_number() ? it->get<double>() : 0.0;
}

// A frame id read from a log: a whole number of the frame ids' range, else 0.
int64_t frameIdOr0(double v) {
    constexpr double kLimit = 9.0e15;
    return std::isfinite(v) && v > -kLimit && v < kLimit ? static_cast<int64_t>(v) : 0;
}

// A memory figure read from a log, within what a device can hold (a log
// edited by hand may say 1e300): 0 to kMaxLeakFigureMB.
double figure(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, kMaxLeakFigureMB) : 0.0; }

std::shared_ptr<engine::Rect> makeViewerButton() {
    auto b = engine::Rect::create(180, 180, 30, 30);
    b->name = LeakFinder::kButtonName;
    b->fill = {0, 0.7f, 0.2f, 1};
    b->addTouchListener([](const engine::TouchEvent& e) {
        if (e.phase == engine::TouchPhase::Ended) gotoScene(LeakFinder::kViewerScene);
        return true;
    });
    return b;
}

}  // namespace

nlohmann::json leakRecordsToJson(const std::vector<LeakRecord>& records) {
    nlohmann::json table = nlohmann::json::array();
    for (const auto& r : records) table.push_back({{"scene", r.scene}, {"textMem", r.textMem}, {"sysMem", r.sysMem}});
    return table;
}

std::vector<LeakRecord> leakRecordsFromJson(const nlohmann::json& table) {
    std::vector<LeakRecord> out;
    if (!table.is_array()) return out;
    for (const auto& j : table) {
        if (!j.is_object()) continue;
        out.push_back({frameIdOr0(numberOr0(j, "scene")), figure(numberOr0(j, "textMem")), figure(numberOr0(j, "sysMem"))});
    }
    return out;
}

double roundDownTwoDecimals(double x) {
    // The small margin keeps a figure such as 0.29, held as 0.28999..., at
    // 0.29.
    return std::floor(x * 100 + 1e-7) / 100;
}

std::string LeakFinder::logName(int n) { return "leaks_" + std::to_string(n) + ".json"; }

int LeakFinder::firstFreeLog() {
    // A log the store refuses (changed outside the game) is left as it is:
    // its number is taken as well.
    int n = 0;
    while (saveload2::taken(logName(n))) ++n;
    return n;
}

LeakFinder::LeakFinder(engine::Loop& loop) {
    n = firstFreeLog();
    loop.print("NEW LEAK NUMBER " + std::to_string(n));
    registerLeaksAnalyzer();
    button = makeViewerButton();
    developerOverlay().group().insert(button);
}

void LeakFinder::insert(int64_t frameId, std::optional<double> textureMB, std::optional<double> systemMB) {
    const double tex = textureMB.value_or(static_cast<double>(textureMemoryBytes()) / 1000000.0);
    const double sys = systemMB.value_or(residentMemoryKilobytes() / 1000.0);
    records.push_back({frameId, roundDownTwoDecimals(tex), sys});
}

bool LeakFinder::consoleLog() { return saveload2::save(leakRecordsToJson(records), logName(n)); }

LeakFinder* loadLeakFinder() {
    if (!devMode) {
        engine::print("leakFinder: developer builds only");
        return nullptr;
    }
    return &engine::loop().service<LeakFinder>();
}

LeakFinder* leakFinder() { return engine::loop().findService<LeakFinder>(); }

}  // namespace vh
