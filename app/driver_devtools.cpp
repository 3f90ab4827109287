// Driver commands on the developer tools: the memory-leak logger and its
// viewer. They work in developer builds (--dev) only, as the tools do.
#include <string>

#include "app/Driver.h"
#include "devtools/LeakFinder.h"
#include "runtime/core/Globals.h"
#include "runtime/core/SceneChange.h"

namespace vh::app {

namespace {

// The result is the reason to stop: empty means go on, and a value is what the command should
// return. Developer mode is tested first, so a script in another build is not told to load a
// logger it cannot have.
std::optional<CommandResult> needLogger() {
    if (!devMode) return CommandResult::fail("the leak logger is in developer builds only (--dev)");
    if (!leakFinder()) return CommandResult::fail("the leak logger is not loaded (leaks load)");
    return std::nullopt;
}

}  // namespace

VH_DRIVER_COMMANDS(devtools) {
    reg.registerCommand(
        "leaks load",
        [](const Args& args, DriverContext& ctx) {
            if (!args.empty()) return CommandResult::malformed("usage: leaks load");
            // needLogger is not used here, since it would demand the very logger that this command
            // is about to load.
            if (!loadLeakFinder()) return CommandResult::fail("the leak logger is in developer builds only (--dev)");
            ctx.frame();
            return CommandResult::pass();
        },
        "leaks load");

    reg.registerCommand(
        "leaks insert",
        [](const Args& args, DriverContext&) {
            if (args.size() > 1) return CommandResult::malformed("usage: leaks insert [FRAME]");
            if (auto no = needLogger()) return *no;
            // Without FRAME the name of the scene shown is read as a number: scene "12" gives 12,
            // while a name such as "menu" gives nothing.
            auto frame = toInteger(args.empty() ? currentSceneName() : args[0]);
            if (!frame) {
                // The same failed conversion gets two verdicts. A FRAME typed wrongly is the
                // script's error, whereas a scene without a number is a state of the run.
                if (!args.empty()) return CommandResult::malformed("usage: leaks insert [FRAME]");
                return CommandResult::fail("the scene shown, \"" + currentSceneName() + "\", is no frame: give FRAME");
            }
            // leakFinder() cannot be null at this point, because needLogger has returned early in
            // that case.
            leakFinder()->insert(*frame);
            return CommandResult::pass();
        },
        "leaks insert [FRAME]");

    reg.registerCommand(
        "leaks save",
        [](const Args& args, DriverContext&) {
            if (!args.empty()) return CommandResult::malformed("usage: leaks save");
            if (auto no = needLogger()) return *no;
            if (!leakFinder()->consoleLog()) return CommandResult::fail("the log could not be saved");
            return CommandResult::pass();
        },
        "leaks save");

    reg.registerCommand(
        "leaks view",
        [](const Args& args, DriverContext& ctx) {
            if (!args.empty()) return CommandResult::malformed("usage: leaks view");
            if (auto no = needLogger()) return *no;
            // The change is asked for and one frame is run, but nothing here checks that the
            // viewer came up; "expect scene" can do that.
            gotoScene(LeakFinder::kViewerScene);
            ctx.frame();
            return CommandResult::pass();
        },
        "leaks view");
}

}  // namespace vh::app
