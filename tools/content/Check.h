#pragma once
// The content check: everything the game relies on in its data, with the file
// and line of each problem.
#include <string>
#include <vector>

#include "Content.h"

namespace content {

// resources: the built resource folder, or empty to check the sources alone.
std::vector<Problem> check(const Content& c, const std::string& resources);

}  // namespace content
