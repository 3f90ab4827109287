// Driver commands on the game's online services. `server URL` (in
// driver_runtime.cpp) points every online service at one server; `crash TEXT`
// (driver_device.cpp) raises an error inside the next event of the current
// scene, which the crash handler of release builds records and uploads.
// Here: the game's own record of an achievement, which `expect achievement
// KEY 0|1|absent` checks (driver_device.cpp hands that form over).
#include <algorithm>

#include "runtime/online/gn.h"
#include "app/Driver.h"
#include "runtime/startup/Startup.h"

namespace vh::app {

CommandResult expectAchievementRecord(const Args& args, DriverContext&) {
    if (args.size() != 2 || (args[1] != "0" && args[1] != "1" && args[1] != "absent"))
        return CommandResult::malformed("usage: expect achievement KEY 0|1|absent");
    if (!vh::Runtime::current()) return CommandResult::fail("the game is not running (no runtime in this run)");
    const std::string& key = args[0];
    const auto& keys = vh::Achievements::keys();
    if (std::find(keys.begin(), keys.end(), key) == keys.end())
        return CommandResult::malformed("no achievement key " + key);
    auto state = vh::gn().earned(key);
    const std::string actual = state ? std::to_string(*state) : "absent";
    if (actual == args[1]) return CommandResult::pass();
    return CommandResult::fail("achievement " + key + " is " + actual);
}

}  // namespace vh::app
