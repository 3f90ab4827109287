#pragma once
// The frames of the shipped game as the game itself lists them, so that a
// new frame or a new puzzle is covered by the suites that run over them
// without a change to any test:
//   frameIds(path)       every frame with a row in a game database file;
//   shippedFrames()      every frame with a row in the shipped database;
//   puzzleFrames()       the puzzle frames: one module folder
//                        minigame/<frame id>_<name> each;
//   finaleFrames()       the ritual, the ending and the flashback cinematics
//                        (their part of rooms/RoomList.h);
//   explorationFrames()  the rest: the frames a player walks through.
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "rooms/RoomList.h"

namespace vhtest {

// The frame ids of a game database file, in order (none when it cannot be
// read).
inline std::vector<int64_t> frameIds(const std::string& path) {
    std::vector<int64_t> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT id_frame FROM tab_frame ORDER BY id_frame", -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW) out.push_back(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

inline std::vector<int64_t> shippedFrames() {
    return frameIds(std::string(VH_BUILD_DIR) + "/resources/Corvellan.sqlite");
}

inline std::vector<int64_t> puzzleFrames() {
    std::vector<int64_t> out;
    for (const auto& e : std::filesystem::directory_iterator(std::string(VH_SOURCE_DIR) + "/minigame")) {
        if (!e.is_directory()) continue;
        const std::string name = e.path().filename().string();
        const size_t digits = name.find('_');
        if (digits == 0 || digits == std::string::npos) continue;
        if (!std::all_of(name.begin(), name.begin() + digits, [](unsigned char c) { return std::isdigit(c); })) continue;
        out.push_back(std::stoll(name.substr(0, digits)));
    }
    std::sort(out.begin(), out.end());
    return out;
}

inline std::vector<int64_t> finaleFrames() {
#define VH_TEST_FRAME(id) int64_t{id},
    return {VH_RITUAL_AND_ENDING(VH_TEST_FRAME)};
#undef VH_TEST_FRAME
}

inline std::vector<int64_t> explorationFrames() {
    const auto puzzles = puzzleFrames();
    const auto finale = finaleFrames();
    std::vector<int64_t> out;
    for (int64_t f : shippedFrames())
        if (std::find(puzzles.begin(), puzzles.end(), f) == puzzles.end() &&
            std::find(finale.begin(), finale.end(), f) == finale.end())
            out.push_back(f);
    return out;
}

}  // namespace vhtest
