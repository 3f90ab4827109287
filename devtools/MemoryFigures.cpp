/*
 * Measures texture and process memory afresh on each call and keeps no state.
 */
#include "devtools/MemoryFigures.h"

#include <unistd.h>

#include <fstream>

#include "engine/display/Display.h"

namespace vh {

uint64_t textureMemoryBytes() {
    return engine::Display::exists() ? engine::Display::current().textureBytes() : 0;
}

double residentMemoryKilobytes() {
    std::ifstream statm("/proc/self/statm");
    uint64_t sizePages = 0, residentPages = 0;
    // The total size is read only to reach the resident count.
    if (!(statm >> sizePages >> residentPages)) return 0;
    const long pageBytes = ::sysconf(_SC_PAGESIZE);
    if (pageBytes <= 0) return 0;
    // 25600 pages of 4096 bytes give 102400.
    return static_cast<double>(residentPages) * static_cast<double>(pageBytes) / 1024.0;
}

}  // namespace vh
