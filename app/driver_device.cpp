// Driver commands that stand in for the device and the platform: native
// alerts, the push token, the game network, addresses opened, and an error
// thrown inside the loop (the crash handler's way in).
#include <algorithm>

#include "app/Driver.h"
#include "engine/device/Device.h"

namespace vh::app {

namespace {

// driver_core.cpp has a helper of the same name; the unnamed namespace keeps the two definitions
// from clashing when both are linked.
std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// Gives one line for failure messages, such as: alert "Quit" "Are you sure?" buttons: "Yes" "No".
std::string describe(const engine::PendingAlert& a) {
    std::string s = "alert " + inQuotes(a.title) + " " + inQuotes(a.message) + " buttons:";
    for (auto& b : a.buttons) s += " " + inQuotes(b);
    return s;
}

}  // namespace

// The game's record of an achievement (KEY 0|1|absent), in driver_online.cpp.
// Weak: this file is also in the engine-only driver of the demo scenes, which
// has no game and so no such record.
[[gnu::weak]] CommandResult expectAchievementRecord(const Args& args, DriverContext& ctx);

VH_DRIVER_COMMANDS(device) {
    reg.registerCommand(
        "alert",
        [](const Args& args, DriverContext& ctx) {
            auto n = args.size() == 1 ? argInt(args[0]) : std::nullopt;
            if (!n || *n < 1 || *n > 2) return CommandResult::malformed("usage: alert 1|2 (the button to press)");
            auto& dev = ctx.loop.service<engine::Device>();
            // The alert is fetched before it is answered, both to tell "no alert" from "no such
            // button" and to have its title and buttons at hand for the message.
            auto pending = dev.pendingAlert();
            if (!pending) return CommandResult::fail("no alert is open");
            // N is passed on counted from 1, as the script writes it. A refusal is a failure and
            // not a malformed line, because whether button 2 exists depends on the alert that is
            // open.
            if (!dev.answerAlert(static_cast<int>(*n)))
                return CommandResult::fail("the " + describe(*pending) + " has no button " + args[0]);
            // The answer arrives on the loop.
            ctx.frame();
            return CommandResult::pass();
        },
        "alert N");

    reg.registerCommand(
        "expect alert",
        [](const Args& args, DriverContext& ctx) {
            if (args.size() > 1) return CommandResult::malformed("usage: expect alert [TEXT] | expect alert none");
            auto pending = ctx.loop.service<engine::Device>().pendingAlert();
            // "none" is a reserved word here, so it cannot be used to look for an alert containing
            // that text.
            if (args.size() == 1 && args[0] == "none") {
                if (!pending) return CommandResult::pass();
                return CommandResult::fail("open: " + describe(*pending));
            }
            if (!pending) return CommandResult::fail("no alert is open");
            if (args.empty()) return CommandResult::pass();
            const std::string& t = args[0];
            // TEXT may be part of the title, the message or a single button label, with case
            // respected. An empty TEXT is found in every string and so passes for whatever alert
            // is open.
            bool found = pending->title.find(t) != std::string::npos || pending->message.find(t) != std::string::npos ||
                         std::any_of(pending->buttons.begin(), pending->buttons.end(),
                                     [&](const std::string& b) { return b.find(t) != std::string::npos; });
            if (found) return CommandResult::pass();
            return CommandResult::fail("open: " + describe(*pending));
        },
        "expect alert [TEXT|none]");

    reg.registerCommand(
        "push-token",
        [](const Args& args, DriverContext& ctx) {
            if (args.size() != 1 || args[0].empty()) return CommandResult::malformed("usage: push-token TEXT");
            ctx.loop.service<engine::Device>().injectPushToken(args[0]);
            // The frame gives the loop a turn after the token is handed in, so the next command
            // looks at the game after that turn.
            ctx.frame();
            return CommandResult::pass();
        },
        "push-token TEXT");

    reg.registerCommand(
        "expect achievement",
        [](const Args& args, DriverContext& ctx) {
            // The second word chooses what is asked. "0", "1" or "absent" goes to the game's own
            // record, while a lone ID or "locked" goes to the list of the game network. "expect
            // achievement A 1" and "expect achievement A" can therefore give different results.
            if (args.size() == 2 && (args[1] == "0" || args[1] == "1" || args[1] == "absent")) {
                // A weak function that no linked file defines has a null address, and calling it
                // would crash. The address has to be tested before the call below.
                if (!&expectAchievementRecord) return CommandResult::fail("this executable has no game to keep a record");
                return expectAchievementRecord(args, ctx);
            }
            if (args.size() != 1 && !(args.size() == 2 && args[1] == "locked"))
                return CommandResult::malformed("usage: expect achievement ID [locked] | KEY 0|1|absent");
            auto unlocked = ctx.loop.service<engine::Device>().gameNetwork().unlocked();
            // The ID must equal an entry in full.
            bool has = std::find(unlocked.begin(), unlocked.end(), args[0]) != unlocked.end();
            bool wantUnlocked = args.size() == 1;
            // With one word the ID must be in the list, with "locked" it must not be. An ID the
            // network has never heard of therefore passes as locked.
            if (has == wantUnlocked) return CommandResult::pass();
            std::string list;
            for (auto& u : unlocked) list += (list.empty() ? "" : ", ") + u;
            return CommandResult::fail("unlocked: " + (list.empty() ? std::string("(none)") : list));
        },
        "expect achievement ID [locked] | KEY 0|1|absent");

    reg.registerCommand(
        "network",
        [](const Args& args, DriverContext& ctx) {
            if (args.size() != 1 || (args[0] != "online" && args[0] != "offline"))
                return CommandResult::malformed("usage: network online|offline");
            // No frame is run here, unlike after "push-token". The loop first runs with the new
            // setting when a later command advances it.
            ctx.loop.service<engine::Device>().gameNetwork().setAvailable(args[0] == "online");
            return CommandResult::pass();
        },
        "network online|offline");

    reg.registerCommand(
        "expect url",
        [](const Args& args, DriverContext& ctx) {
            if (args.size() != 1) return CommandResult::malformed("usage: expect url ADDRESS");
            const auto& opened = ctx.loop.service<engine::Device>().openedURLs();
            // The address must match in full, but it may be any entry of the list and not just the
            // latest one. Repeated checks for the same address keep passing as long as it stays
            // listed.
            if (std::find(opened.begin(), opened.end(), args[0]) != opened.end()) return CommandResult::pass();
            std::string list;
            for (auto& u : opened) list += (list.empty() ? "" : ", ") + u;
            return CommandResult::fail("opened: " + (list.empty() ? std::string("(none)") : list));
        },
        "expect url ADDRESS");

    reg.registerCommand(
        "crash",
        [](const Args& args, DriverContext& ctx) {
            if (args.size() > 1) return CommandResult::malformed("usage: crash [MESSAGE]");
            std::string message = args.empty() ? std::string("crash asked by the driver") : args[0];
            // Thrown from an event on the loop, as a failing handler would.
            ctx.loop.post([message] { throw engine::Error(message); });
            // This frame gives the loop its turn to run the event. The pass below is reached only
            // if frame() returns normally instead of letting the error through.
            ctx.frame();
            return CommandResult::pass();
        },
        "crash [MESSAGE]");
}

}  // namespace vh::app
