#pragma once
// The script driver: runs the game (headless or in a window) on a script of
// commands, one a line, advancing the loop clock by hand so that a run is
// exact and repeatable.
//
// Commands live in a registry. Any source file of app/ (and of a test
// driver) adds its own with
//
//   VH_DRIVER_COMMANDS(runtime) {
//       reg.registerCommand("expect state", [](const Args& args, DriverContext& ctx) {
//           if (args.size() != 2) return CommandResult::malformed("expect state OBJECT STATE");
//           ...
//           return CommandResult::fail("actual state " + std::to_string(actual));
//       }, "expect state OBJECT STATE");
//   }
//
// A command's name may have several words ("expect scene"); a line runs the
// command whose name is the longest run of its first words, and the
// handler gets the remaining words as its arguments.
//
// Exit status of a run: 0 every line passed; 1 an expectation failed or the
// game stopped on an error; 2 the script is malformed (unknown command,
// wrong arguments, unreadable file).
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Script.h"
#include "engine/input/Input.h"
#include "engine/loop/Loop.h"

namespace engine {
class Display;
}

namespace vh::app {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitMalformed = 2;

// What a command handler reports.
struct CommandResult {
    enum class Kind { Ok, Failed, Malformed };
    Kind kind = Kind::Ok;
    // Failed: the actual value or state seen ("actual scene \"menu\"").
    // Malformed: what is wrong with the line (usually the command's usage).
    std::string message;

    bool ok() const { return kind == Kind::Ok; }
    static CommandResult pass() { return {}; }
    static CommandResult fail(std::string actual) { return {Kind::Failed, std::move(actual)}; }
    static CommandResult malformed(std::string why) { return {Kind::Malformed, std::move(why)}; }
};

using Args = std::vector<std::string>;

using engine::TouchPhase;

class Driver;

// What a command handler may use: the engine of this run and the driver's
// ways of advancing it.
class DriverContext {
public:
    engine::Loop& loop;
    engine::Display& display;
    const Options& options;

    // The line being run (for messages).
    const ScriptLine& line() const { return *line_; }
    const std::string& scriptPath() const { return scriptPath_; }

    // ---- clock ------------------------------------------------------------
    static constexpr engine::Ms kFrameMs = 1000.0 / 60.0;
    // Advances the clock by ms in frames of at most 1/60 s, the last one
    // shortened so that the clock lands exactly. Each frame pumps SDL events
    // and runs engine::Loop::runFrame; nothing is drawn in headless runs.
    // Stops early when the game quits.
    void advance(engine::Ms ms);
    // One frame of 1/60 s.
    void frame() { advance(kFrameMs); }
    // Whether the game has quit (by itself, on an error, or by `quit`).
    bool stopped() const;

    // ---- input (design-canvas units) ---------------------------------------
    // Delivers one touch event now, as the input layer receives it from SDL
    // (id 0 is the mouse, fingers are 1, 2, ...). Whether it was consumed.
    bool touch(TouchPhase phase, double x, double y, int id = 0);
    // Delivers one key event now ("down" or "up"). Whether it was consumed.
    bool key(const std::string& name, const std::string& phase);

    // ---- screenshots -------------------------------------------------------
    // Draws the frame and writes NAME.png in the screenshot folder (NAME as
    // given when it already ends in ".png"). NAME is a plain file name
    // (letters, digits, "-", "_", "."; no folder part).
    // The written path, or nothing with the reason in *why.
    std::optional<std::string> screenshot(const std::string& name, std::string* why = nullptr);

    // ---- console -----------------------------------------------------------
    // Every console line the game printed during the run, in order.
    const std::vector<std::string>& console();

    // ---- shared state of command files -------------------------------------
    // Free-form values one command leaves for others (e.g. a server address).
    std::map<std::string, std::string> values;

    // Asks the run to end after this line, as if the player closed the game.
    void requestQuit();

private:
    friend class Driver;
    DriverContext(engine::Loop& l, engine::Display& d, const Options& o, Driver& drv)
        : loop(l), display(d), options(o), driver_(drv) {}
    Driver& driver_;
    const ScriptLine* line_ = nullptr;
    std::string scriptPath_;
    std::vector<std::string> console_;
    void collectConsole();
};

using CommandHandler = std::function<CommandResult(const Args& args, DriverContext& ctx)>;

struct Command {
    std::string name;      // words joined by one blank ("expect scene")
    size_t words = 0;      // number of words in the name
    std::string usage;     // "expect scene NAME"; shown for malformed lines
    CommandHandler handler;
};

class CommandRegistry {
public:
    // Adds a command. False (and the first one kept) when the name is taken
    // or empty.
    bool registerCommand(const std::string& name, CommandHandler handler, std::string usage = {});
    // The command whose name is the longest run of the first words.
    const Command* match(const std::vector<std::string>& words) const;
    const Command* find(const std::string& name) const;
    // Every command, sorted by name.
    std::vector<const Command*> list() const;

private:
    std::map<std::string, Command> commands_;
};

// Adds a set of commands to every driver made from now on. Used through
// VH_DRIVER_COMMANDS; sets are installed in the order of their ids.
using CommandSetInstaller = void (*)(CommandRegistry&);
bool addCommandSet(const char* id, CommandSetInstaller installer);
// Fills a registry with every set added so far.
void installCommandSets(CommandRegistry& registry);

#define VH_DRIVER_COMMANDS(ID)                                                                       \
    static void vhDriverCommands_##ID(::vh::app::CommandRegistry& reg);                                 \
    [[maybe_unused]] static const bool vhDriverCommandsAdded_##ID =                                  \
        ::vh::app::addCommandSet(#ID, &vhDriverCommands_##ID);                                          \
    static void vhDriverCommands_##ID([[maybe_unused]] ::vh::app::CommandRegistry& reg)

// Reading arguments.
std::optional<double> argNumber(const std::string& s);
std::optional<long long> argInt(const std::string& s);
// A duration in ms of loop time, from 0 to kMaxDurationMs (an hour); a
// script that needs a longer wait writes several.
constexpr double kMaxDurationMs = 3600000;
std::optional<double> argDuration(const std::string& s);
// A point's coordinate in design units, from -kMaxCoordinate to
// kMaxCoordinate (far outside the 1280 x 800 canvas, and safe to turn into
// a whole number anywhere).
constexpr double kMaxCoordinate = 100000;
std::optional<double> argCoordinate(const std::string& s);

class Driver {
public:
    // The registry is filled with every command set linked in.
    Driver(engine::Loop& loop, engine::Display& display, const Options& options);
    ~Driver();

    CommandRegistry& commands() { return commands_; }
    DriverContext& context() { return ctx_; }

    // Messages of failed and malformed lines go here (stderr by default).
    void setMessageStream(std::ostream& out) { out_ = &out; }

    // Runs a script to its end, to its first failure or until the game
    // quits; returns the exit status (see the top of this file).
    int run(const Script& script);
    int runFile(const std::string& path);
    // No script: runs frames of 1/60 s until the game quits or `frames`
    // frames have run (0 = no limit), then ends the run; the exit status.
    int runFrames(uint64_t frames);

    // Before the first line: the system start event, as the desktop loop
    // posts it. Called by run() once; safe to call earlier.
    void begin();
    // The end of a run: the game is closed as a player closes it (the
    // application-exit event is delivered), unless it has quit already.
    void end();

    // Whether the frames also draw and present a window, paced at real time
    // (a script run in a window, to watch it).
    void setWindowed(bool w) { windowed_ = w; }

private:
    friend class DriverContext;
    void runFrame(engine::Ms dt);
    int report(const ScriptLine& line, const CommandResult& r);
    // "FILE:LINE" of a line, in the file it was written in.
    std::string where(const ScriptLine& line) const;
    int gameStopped(const Script& script, size_t index);

    engine::Loop& loop_;
    engine::Display& display_;
    const Options& options_;
    CommandRegistry commands_;
    DriverContext ctx_;
    std::ostream* out_;
    bool begun_ = false;
    bool ended_ = false;
    bool quitAsked_ = false;
    bool windowed_ = false;
    double nextRealFrame_ = 0;
};

}  // namespace vh::app
