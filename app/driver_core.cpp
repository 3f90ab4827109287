// The driver's own commands: the clock, touches, keys, screenshots, the
// scene shown, the display tree and the console.
#include <cmath>
#include <functional>
#include <sstream>

#include <SDL.h>

#include "app/Driver.h"
#include "engine/display/Display.h"
#include "engine/scene/Scene.h"

namespace vh::app {

namespace {

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

std::string formatNumber(double v) {
    std::ostringstream ss;
    // Ten significant digits keep small differences visible in a message; the stream's default of
    // six would print 1234.5678 as 1234.57.
    ss.precision(10);
    ss << v;
    return ss.str();
}

// Reads N coordinates from args starting at `from`; nothing when one is not
// a number or is out of bounds.
std::optional<std::vector<double>> coordinates(const Args& args, size_t from, size_t n) {
    std::vector<double> out;
    for (size_t i = from; i < from + n; ++i) {
        // Too few words give nothing as well, so a caller gets either all n numbers or none and
        // may index the result without another check.
        if (i >= args.size()) return std::nullopt;
        auto v = argCoordinate(args[i]);
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

// A key name the game can be sent: one its keyboard handling produces
// ("back", "menu", "x", or SDL's key name in lower case: "return", "a").
bool isKeyName(const std::string& name) {
    if (name == "back" || name == "menu" || name == "x") return true;
    if (name.empty()) return false;
    // SDL finds names whatever their case, so "Return" also yields a key code. Comparing with
    // keyNameFor's own spelling refuses such variants, which the game would never receive as a key
    // name.
    SDL_Keycode code = SDL_GetKeyFromName(name.c_str());
    return code != SDLK_UNKNOWN && engine::Input::keyNameFor(code) == name;
}

// The first object named `name` in the stage, depth first, in drawing order.
engine::DisplayObject* findNamed(engine::DisplayObject& o, const std::string& name) {
    // A parent is tested before its children, and the first child's whole subtree before the
    // second child, so among objects sharing a name the earliest in that order wins. A removed
    // object is passed over, but its children are still searched. The pointer belongs to the
    // display tree and should not be kept across a frame.
    if (o.name == name && !o.removed()) return &o;
    if (auto* g = dynamic_cast<engine::Group*>(&o))
        for (auto& c : g->children())
            if (auto* f = findNamed(*c, name)) return f;
    return nullptr;
}

}  // namespace

VH_DRIVER_COMMANDS(core) {
    reg.registerCommand(
        "wait",
        [](const Args& args, DriverContext& ctx) {
            // A wrong word count and an unreadable duration both end as an empty value, so one
            // test covers them.
            auto ms = args.size() == 1 ? argDuration(args[0]) : std::nullopt;
            if (!ms) return CommandResult::malformed("usage: wait MS (milliseconds, from 0 to 3600000)");
            ctx.advance(*ms);
            return CommandResult::pass();
        },
        "wait MS");

    reg.registerCommand(
        "tap",
        [](const Args& args, DriverContext& ctx) {
            auto p = args.size() == 2 ? coordinates(args, 0, 2) : std::nullopt;
            if (!p) return CommandResult::malformed("usage: tap X Y");
            ctx.touch(TouchPhase::Began, (*p)[0], (*p)[1]);
            // The frame between the two phases keeps the press and the release apart; without it
            // both would reach the game with no frame in between.
            ctx.frame();
            ctx.touch(TouchPhase::Ended, (*p)[0], (*p)[1]);
            ctx.frame();
            return CommandResult::pass();
        },
        "tap X Y");

    reg.registerCommand(
        "touch",
        [](const Args& args, DriverContext& ctx) {
            auto bad = CommandResult::malformed("usage: touch began|moved|ended|cancelled X Y [ID]");
            if (args.size() != 3 && args.size() != 4) return bad;
            auto phase = engine::touchPhaseFromName(args[0]);
            auto p = coordinates(args, 1, 2);
            // Without an ID the touch has ID 0. An empty value here can only come from a fourth
            // word that is not an integer.
            std::optional<long long> id = args.size() == 4 ? argInt(args[3]) : std::optional<long long>(0);
            // The upper bound also keeps the ID within int for the cast below.
            if (!phase || !p || !id || *id < 0 || *id > 1000000) return bad;
            // Only the one phase is sent. A script that begins a touch has to end or cancel it
            // with a later command, using the same ID.
            ctx.touch(*phase, (*p)[0], (*p)[1], static_cast<int>(*id));
            ctx.frame();
            return CommandResult::pass();
        },
        "touch PHASE X Y [ID]");

    reg.registerCommand(
        "drag",
        [](const Args& args, DriverContext& ctx) {
            auto p = args.size() == 5 ? coordinates(args, 0, 4) : std::nullopt;
            auto duration = args.size() == 5 ? argDuration(args[4]) : std::nullopt;
            if (!p || !duration) return CommandResult::malformed("usage: drag X1 Y1 X2 Y2 MS (MS from 0 to 3600000)");
            double x1 = (*p)[0], y1 = (*p)[1], x2 = (*p)[2], y2 = (*p)[3], ms = *duration;
            // The finger goes down, moves once a frame for MS, then lifts.
            int steps = std::max(1, static_cast<int>(std::ceil(ms / DriverContext::kFrameMs - 1e-9)));
            ctx.touch(TouchPhase::Began, x1, y1);
            ctx.frame();
            // A stopped run ends the moves early, yet the lift after the loop is still sent, at
            // the end point.
            for (int i = 1; i <= steps && !ctx.stopped(); ++i) {
                // f runs from 1/steps up to 1, so the start point is not sent twice and the last
                // move lands on the end. From X 100 to 200 in 4 steps the moves are at 125, 150,
                // 175 and 200.
                double f = static_cast<double>(i) / steps;
                ctx.touch(TouchPhase::Moved, x1 + (x2 - x1) * f, y1 + (y2 - y1) * f);
                // Each step lasts an equal share of MS instead of a full frame, so the moves add
                // up to MS even when it is no multiple of the frame time.
                ctx.advance(ms / steps);
            }
            ctx.touch(TouchPhase::Ended, x2, y2);
            ctx.frame();
            return CommandResult::pass();
        },
        "drag X1 Y1 X2 Y2 MS");

    reg.registerCommand(
        "key",
        [](const Args& args, DriverContext& ctx) {
            auto bad = CommandResult::malformed("usage: key NAME [down|up] (NAME: back, menu, x, return, a, ...)");
            // The name is checked before the phase, so an unknown key is malformed in either form
            // of the command.
            if (args.empty() || !isKeyName(args[0])) return bad;
            if (args.size() == 1) {
                // The short form is a full press, with a frame after each half so that the game
                // sees the key held for a frame.
                ctx.key(args[0], "down");
                ctx.frame();
                ctx.key(args[0], "up");
                ctx.frame();
                return CommandResult::pass();
            }
            if (args.size() == 2 && (args[1] == "down" || args[1] == "up")) {
                // "down" alone leaves the key held; the script releases it with "key NAME up".
                // Frames run by the commands in between pass with the key down.
                ctx.key(args[0], args[1]);
                ctx.frame();
                return CommandResult::pass();
            }
            return bad;
        },
        "key NAME [PHASE]");

    reg.registerCommand(
        "screenshot",
        [](const Args& args, DriverContext& ctx) {
            if (args.size() != 1) return CommandResult::malformed("usage: screenshot NAME");
            std::string why;
            if (!ctx.screenshot(args[0], &why)) {
                // A bad name is the script's fault; a failed write is not.
                if (why.rfind("cannot write", 0) == 0) return CommandResult::fail(why);
                return CommandResult::malformed(why);
            }
            return CommandResult::pass();
        },
        "screenshot NAME");

    reg.registerCommand(
        "expect scene",
        [](const Args& args, DriverContext& ctx) {
            if (args.size() != 1) return CommandResult::malformed("usage: expect scene NAME");
            auto* sm = ctx.loop.findService<engine::SceneManager>();
            // Without a scene manager the name is empty, just as when no scene is shown, and the
            // message prints "(none)" for both.
            std::string actual = sm ? sm->currentName() : std::string();
            // Only the script's word is normalized. currentName is compared as it is, so it has to
            // be in normalized form already.
            if (engine::SceneManager::normalizeName(args[0]) == actual) return CommandResult::pass();
            return CommandResult::fail("actual scene " + (actual.empty() ? std::string("(none)") : inQuotes(actual)));
        },
        "expect scene NAME");

    reg.registerCommand(
        "quit",
        [](const Args& args, DriverContext& ctx) {
            if (!args.empty()) return CommandResult::malformed("usage: quit");
            // This only asks for the end of the run; the command itself still returns a pass.
            ctx.requestQuit();
            return CommandResult::pass();
        },
        "quit");

    // ---- the display tree, by object name --------------------------------

    reg.registerCommand(
        "tap-named",
        [](const Args& args, DriverContext& ctx) {
            if (args.size() != 1 || args[0].empty()) return CommandResult::malformed("usage: tap-named NAME");
            // The object is looked up anew by each command, since frames between commands may
            // remove or replace it.
            auto* o = findNamed(ctx.display.stage(), args[0]);
            if (!o) return CommandResult::fail("no display object named " + inQuotes(args[0]));
            auto b = o->contentBounds();
            // The centre is worked out once, before any frame runs. Both phases then use the same
            // point even if the press moves or removes the object, and o is not touched after the
            // first frame. Bounds from 100 to 180 give 140.
            double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
            ctx.touch(TouchPhase::Began, x, y);
            ctx.frame();
            ctx.touch(TouchPhase::Ended, x, y);
            ctx.frame();
            return CommandResult::pass();
        },
        "tap-named NAME");

    // A touch on a piece whose place depends on the run (physics, a random
    // set-up): the event lands on the centre of the named object as it is now.
    reg.registerCommand(
        "touch-named",
        [](const Args& args, DriverContext& ctx) {
            auto bad = CommandResult::malformed("usage: touch-named began|moved|ended|cancelled NAME [ID]");
            if ((args.size() != 2 && args.size() != 3) || args[1].empty()) return bad;
            auto phase = engine::touchPhaseFromName(args[0]);
            std::optional<long long> id = args.size() == 3 ? argInt(args[2]) : std::optional<long long>(0);
            // The words are all checked before the object is looked up, so a mistyped line is
            // malformed even when the object is missing too.
            if (!phase || !id || *id < 0 || *id > 1000000) return bad;
            auto* o = findNamed(ctx.display.stage(), args[1]);
            if (!o) return CommandResult::fail("no display object named " + inQuotes(args[1]));
            auto b = o->contentBounds();
            // A later "moved" or "ended" reads the bounds again, so it follows an object that has
            // moved since "began".
            ctx.touch(*phase, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, static_cast<int>(*id));
            ctx.frame();
            return CommandResult::pass();
        },
        "touch-named PHASE NAME [ID]");

    reg.registerCommand(
        "expect named",
        [](const Args& args, DriverContext& ctx) {
            auto bad = CommandResult::malformed("usage: expect named NAME PROPERTY VALUE [TOLERANCE]");
            if (args.size() < 3 || args.size() > 4) return bad;
            const std::string& name = args[0];
            const std::string& prop = args[1];
            // The result may be null here. "exists" accepts that as an answer; the other
            // properties report it as a failure once their own words have been checked.
            auto* o = findNamed(ctx.display.stage(), name);
            if (prop == "exists") {
                bool want = args[2] == "yes" || args[2] == "true";
                // A value outside yes, true, no and false is malformed rather than taken as "no",
                // and a tolerance makes no sense here.
                if (args.size() != 3 || (!want && args[2] != "no" && args[2] != "false")) return bad;
                if ((o != nullptr) == want) return CommandResult::pass();
                return CommandResult::fail(o ? "it exists" : "no display object named " + inQuotes(name));
            }
            if (prop == "text") {
                if (args.size() != 3) return bad;
                if (!o) return CommandResult::fail("no display object named " + inQuotes(name));
                // The cast is needed because only a Text has a string to compare. The match is on
                // the whole string, unlike the search for a part in "expect console".
                auto* t = dynamic_cast<engine::Text*>(o);
                if (!t) return CommandResult::fail(inQuotes(name) + " is not a text");
                if (t->text() == args[2]) return CommandResult::pass();
                return CommandResult::fail("actual text " + inQuotes(t->text()));
            }
            // From here on VALUE must be a number, which is why "exists" and "text" are dealt with
            // above.
            auto want = argNumber(args[2]);
            auto tol = args.size() == 4 ? argNumber(args[3]) : std::optional<double>(1e-6);
            if (!want || !tol || *tol < 0) return bad;
            if (!o) return CommandResult::fail("no display object named " + inQuotes(name));
            std::optional<double> actual;
            // Visibility is compared as 1 or 0, so a script writes "visible 1". The three colours
            // come from the fill, and any other word goes to property(), whose empty answer means
            // that the object has no such property.
            if (prop == "visible") actual = o->isVisible ? 1.0 : 0.0;
            else if (prop == "red") actual = o->fill.r;
            else if (prop == "green") actual = o->fill.g;
            else if (prop == "blue") actual = o->fill.b;
            else actual = o->property(prop);
            if (!actual) return CommandResult::fail(inQuotes(name) + " has no property " + inQuotes(prop));
            // The bound is inclusive: VALUE 10 with TOLERANCE 0.5 accepts from 9.5 to 10.5.
            if (std::fabs(*actual - *want) <= *tol) return CommandResult::pass();
            return CommandResult::fail("actual " + prop + " " + formatNumber(*actual));
        },
        "expect named NAME PROPERTY VALUE [TOLERANCE]");

    // ---- the console -------------------------------------------------------

    reg.registerCommand(
        "expect console",
        [](const Args& args, DriverContext& ctx) {
            // "absent" has its special meaning only as the second word; "expect console absent"
            // looks for the text "absent" itself.
            const bool wantAbsent = args.size() == 2 && args[1] == "absent";
            if ((args.size() != 1 && !wantAbsent) || args[0].empty())
                return CommandResult::malformed(
                    "usage: expect console TEXT [absent] (TEXT not empty; quote TEXT with blanks)");
            const auto& lines = ctx.console();
            for (const auto& l : lines) {
                // TEXT may be any part of a line, with case respected, but it must lie within a
                // single line. The first line that holds it settles both forms: a pass normally, a
                // failure for "absent".
                if (l.find(args[0]) == std::string::npos) continue;
                if (wantAbsent) return CommandResult::fail("a console line of the run contains it: " + inQuotes(l));
                return CommandResult::pass();
            }
            // Getting past the loop means that no line matched, which is what "absent" asks for.
            if (wantAbsent) return CommandResult::pass();
            std::string last = lines.empty() ? std::string("(none)") : inQuotes(lines.back());
            return CommandResult::fail("no console line of the run contains it; the last line is " + last);
        },
        "expect console TEXT [absent]");
}

}  // namespace vh::app
