#pragma once
// Placeholder sounds: short synthesised sounds by recipe, written as Ogg Vorbis.
#include <string>
#include <vector>

#include "Content.h"

namespace content {

constexpr int kSoundRate = 22050;

// The samples (mono, -1..1) of a sound of the asset list. Loops end where they
// begin, so that they repeat without a click. Returns false for an unknown recipe.
bool synthesize(const Asset& a, std::vector<float>& out);
bool knownSoundRecipe(const std::string& recipe);

// Writes mono samples as an Ogg Vorbis file (through a temporary file and a rename).
bool writeOgg(const std::string& path, const std::vector<float>& samples, int rate);

}  // namespace content
