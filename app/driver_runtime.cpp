// Driver commands on the game's runtime: scene changes, object states in the
// game database, the settings record, the player's files and the product
// server's address.
#include <nlohmann/json.hpp>

#include "app/Driver.h"
#include "runtime/core/BuildSettings.h"
#include "app/DriverRuntime.h"
#include "runtime/core/Globals.h"
#include "runtime/startup/Startup.h"
#include "runtime/online/OnlineServices.h"

namespace vh::app {

namespace {

bool wholeNumbers(const std::string& a, const std::string& b) { return vh::toInteger(a) && vh::toInteger(b); }

// The game's services exist only when the game's start-up ran (not under --demo).
std::optional<CommandResult> needsGame() {
    if (vh::Runtime::current()) return std::nullopt;
    return CommandResult::fail("the game is not running (no runtime in this run)");
}

}  // namespace

VH_DRIVER_COMMANDS(runtime) {
    reg.registerCommand(
        "goto",
        [](const Args& args, DriverContext&) {
            if (args.size() != 1 || args[0].empty()) return CommandResult::malformed("usage: goto SCENE");
            if (auto no = needsGame()) return *no;
            // Through the game's gotoScene: the curtain and the busy flag as
            // for any change; the script waits for it.
            vh::driverGoto(args[0]);
            return CommandResult::pass();
        },
        "goto SCENE");

    reg.registerCommand(
        "set state",
        [](const Args& args, DriverContext&) {
            if (args.size() != 2 || !wholeNumbers(args[0], args[1]))
                return CommandResult::malformed("usage: set state OBJECT STATE (whole numbers)");
            if (auto no = needsGame()) return *no;
            if (auto err = vh::driverSetState(args[0], args[1])) return CommandResult::fail(*err);
            return CommandResult::pass();
        },
        "set state OBJECT STATE");

    reg.registerCommand(
        "expect state",
        [](const Args& args, DriverContext&) {
            if (args.size() != 2 || !wholeNumbers(args[0], args[1]))
                return CommandResult::malformed("usage: expect state OBJECT STATE (whole numbers)");
            if (auto no = needsGame()) return *no;
            if (auto err = vh::driverExpectState(args[0], args[1])) return CommandResult::fail(*err);
            return CommandResult::pass();
        },
        "expect state OBJECT STATE");

    reg.registerCommand(
        "expect setting",
        [](const Args& args, DriverContext&) {
            if (args.size() != 2 || args[0].empty())
                return CommandResult::malformed("usage: expect setting KEY VALUE (VALUE as JSON, else as text)");
            if (auto no = needsGame()) return *no;
            // true, 0.5, null, "\"25\"" are JSON; en or 1.8.1 are texts.
            std::string json = args[1];
            if (nlohmann::json::parse(json, nullptr, false).is_discarded()) json = nlohmann::json(args[1]).dump();
            if (auto err = vh::driverExpectSetting(args[0], json)) return CommandResult::fail(*err);
            return CommandResult::pass();
        },
        "expect setting KEY VALUE");

    reg.registerCommand(
        "expect file",
        [](const Args& args, DriverContext&) {
            if (args.size() != 2 || (args[1] != "exists" && args[1] != "absent"))
                return CommandResult::malformed("usage: expect file NAME exists|absent");
            if (auto err = vh::driverExpectFile(args[0], args[1] == "exists")) return CommandResult::fail(*err);
            return CommandResult::pass();
        },
        "expect file NAME exists|absent");

    reg.registerCommand(
        "server",
        [](const Args& args, DriverContext& ctx) {
            if (args.size() != 1 || args[0].empty()) return CommandResult::malformed("usage: server URL");
            // From here on every online service (product server, analytics,
            // push) talks to this server (a test's server on 127.0.0.1, say).
            if (!vh::pointOnlineServicesAt(args[0]))
                return CommandResult::malformed("usage: server URL (an http or https address)");
            ctx.values["server"] = args[0];
            return CommandResult::pass();
        },
        "server URL");
}

}  // namespace vh::app
