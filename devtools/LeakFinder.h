#pragma once
// The memory-leak logger `leakFinder` of developer builds: at moments the
// developer chooses it records the frame shown with the texture and system
// memory in use (devtools/MemoryFigures.h), and saves the records of one run
// as the numbered log "leaks_<n>.json" through the checksummed table store
// (Libs/saveload2.h), in the store's default folder.
//
// Loading the logger (once per run, developer builds only) finds this run's
// log number n, the first number from 0 up with no file (a log changed
// outside the game, which the store refuses, is left as it is), prints
// "NEW LEAK NUMBER <n>", registers the viewer scene "leaksAnalyzer" and puts
// the viewer button in the developer overlay: a green square of 30 x 30
// centred at (180, 180) on top of every scene for the rest of the run; a tap
// on it changes to the viewer. Nothing is saved until consoleLog().
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display/Display.h"
#include "engine/loop/Loop.h"

namespace vh {

// One record of a log.
struct LeakRecord {
    int64_t scene = 0;    // the frame id of the frame shown
    double textMem = 0;   // texture memory in MB (bytes / 1 000 000), rounded down to 2 decimals
    double sysMem = 0;    // system memory in MB (kilobytes / 1000)
};

// The log's table: a list of {scene, textMem, sysMem} in the order logged.
nlohmann::json leakRecordsToJson(const std::vector<LeakRecord>& records);
// The largest memory figure a log's record is read with, in MB.
inline constexpr double kMaxLeakFigureMB = 1.0e7;

// The records of a log's table; entries that are not records are skipped,
// missing figures read as 0, a frame id that is not a 53-bit whole number
// reads as 0 and a memory figure is kept within 0 .. kMaxLeakFigureMB.
std::vector<LeakRecord> leakRecordsFromJson(const nlohmann::json& table);

// x rounded down to two decimals (1.239 -> 1.23; 0.29 stays 0.29).
double roundDownTwoDecimals(double x);

class LeakFinder {
public:
    static constexpr const char* kViewerScene = "leaksAnalyzer";
    static constexpr const char* kButtonName = "leaksButton";

    // The load steps (see above). Made by loadLeakFinder().
    explicit LeakFinder(engine::Loop& loop);
    LeakFinder(const LeakFinder&) = delete;
    LeakFinder& operator=(const LeakFinder&) = delete;

    // "leaks_" + n + ".json".
    static std::string logName(int n);
    // The first number from 0 up whose log name is free (nothing stands
    // there, not even a log the store refuses).
    static int firstFreeLog();

    // Appends a record; a figure not given is measured now. The texture
    // figure is rounded down to two decimals.
    void insert(int64_t frameId, std::optional<double> textureMB = std::nullopt,
                std::optional<double> systemMB = std::nullopt);
    // Saves every record so far as log n (each call replaces the file).
    bool consoleLog();

    int n = 0;
    std::vector<LeakRecord> records;
    std::shared_ptr<engine::Rect> button;
};

// Developer builds: the logger of this run, loaded on the first call.
// Release builds: nothing, with a console line.
LeakFinder* loadLeakFinder();
// The logger when it is loaded, else nullptr.
LeakFinder* leakFinder();

}  // namespace vh
