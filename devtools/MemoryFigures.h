#pragma once
// The memory figures the developer tools log, as this engine can measure
// them:
//   texture memory: the bytes of the textures the current display holds
//     (engine::Display::textureBytes: 4 bytes a pixel of every live texture);
//   system memory: the process's resident memory (the second figure of
//     /proc/self/statm, in pages), in kilobytes of 1024 bytes.
// Both are 0 when they cannot be measured (no display; no /proc).
#include <cstdint>

namespace vh {

uint64_t textureMemoryBytes();
double residentMemoryKilobytes();

}  // namespace vh
