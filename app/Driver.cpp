/*
 * Plays a script, or a number of frames, against the game on a clock that it moves by hand, and
 * turns the outcome into an exit status. Driver looks up each script line in the command registry
 * and calls the handler with the words left after the command's name. Handlers act through
 * DriverContext, whose advance comes back to Driver::runFrame, so script time and plain frame runs
 * take the same path. A run stops when the loop quits or a handler asks for it. begin and end open
 * and close the run, and each does its work once.
 */
#include "app/Driver.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <chrono>
#include <iostream>
#include <thread>

#include "engine/display/Display.h"

namespace vh::app {

// ---------------------------------------------------------------------------
// Arguments

std::optional<double> argNumber(const std::string& s) {
    if (s.empty()) return std::nullopt;
    double v = 0;
    const char* b = s.data();
    // from_chars takes no leading plus sign, so it is stepped over here.
    if (*b == '+') ++b;
    auto [end, ec] = std::from_chars(b, s.data() + s.size(), v);
    // The whole word must be used up: "12px" stops at the "p" and is refused. from_chars also
    // reads "inf" and "nan", which the last test keeps out.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<long long> argInt(const std::string& s) {
    if (s.empty()) return std::nullopt;
    long long v = 0;
    const char* b = s.data();
    if (*b == '+') ++b;
    auto [end, ec] = std::from_chars(b, s.data() + s.size(), v);
    // "1.5" is refused because reading stops at the point, and a number too large for long long is
    // refused through the error code.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<double> argDuration(const std::string& s) {
    auto v = argNumber(s);
    // Both ends are allowed: 0 and kMaxDurationMs pass.
    if (!v || *v < 0 || *v > kMaxDurationMs) return std::nullopt;
    return v;
}

std::optional<double> argCoordinate(const std::string& s) {
    auto v = argNumber(s);
    if (!v || std::fabs(*v) > kMaxCoordinate) return std::nullopt;
    return v;
}

// ---------------------------------------------------------------------------
// Registry

namespace {

std::string joinWords(const std::vector<std::string>& words, size_t n) {
    std::string out;
    for (size_t i = 0; i < n && i < words.size(); ++i) {
        if (i) out += ' ';
        out += words[i];
    }
    return out;
}

// The map is made on the first call, so a set can be added from a static initializer, whatever
// order those run in.
std::map<std::string, CommandSetInstaller>& commandSets() {
    static std::map<std::string, CommandSetInstaller> sets;
    return sets;
}

bool isPlainFileName(const std::string& name) {
    // With no slash among the allowed characters and no leading dot, the name stays one file in
    // the chosen folder: "../a" and ".png" are refused, "a.b" passes.
    if (name.empty() || name[0] == '.' || name.size() > 200) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_' || c == '.';
    });
}

}  // namespace

bool CommandRegistry::registerCommand(const std::string& name, CommandHandler handler, std::string usage) {
    auto words = splitWords(name);
    if (!words || words->empty() || !handler) {
        std::cerr << "driver: command \"" << name << "\" has no name or no handler\n";
        return false;
    }
    // The key is the name's words joined by single blanks, the same form match builds from a
    // script line; a key made any other way would not be found.
    std::string key = joinWords(*words, words->size());
    if (commands_.count(key)) {
        std::cerr << "driver: command \"" << key << "\" registered twice; the first one is kept\n";
        return false;
    }
    commands_[key] = Command{key, words->size(), usage.empty() ? key : std::move(usage), std::move(handler)};
    return true;
}

const Command* CommandRegistry::match(const std::vector<std::string>& words) const {
    // Tries the longest run of words first, so the more specific command wins: with "a" and "a b"
    // registered, the line "a b 5" finds "a b", and "a c" falls back to "a".
    for (size_t n = words.size(); n > 0; --n) {
        auto it = commands_.find(joinWords(words, n));
        if (it != commands_.end()) return &it->second;
    }
    return nullptr;
}

const Command* CommandRegistry::find(const std::string& name) const {
    auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it->second;
}

std::vector<const Command*> CommandRegistry::list() const {
    std::vector<const Command*> out;
    // The pointers lead into the registry itself and must not outlive it.
    for (auto& [k, c] : commands_) out.push_back(&c);
    return out;
}

bool addCommandSet(const char* id, CommandSetInstaller installer) {
    auto& sets = commandSets();
    if (sets.count(id)) {
        std::cerr << "driver: command set \"" << id << "\" added twice\n";
        return false;
    }
    sets[id] = installer;
    return true;
}

void installCommandSets(CommandRegistry& registry) {
    // Sets are installed in the order of their ids, not in the order they were added. When two
    // sets register the same command, the set with the lower id keeps it.
    for (auto& [id, install] : commandSets()) install(registry);
}

// ---------------------------------------------------------------------------
// Context

void DriverContext::advance(engine::Ms ms) {
    // Time does not run backwards, and a stopped game gets no more frames, so a handler may go on
    // calling this without checking first.
    if (ms <= 0 || stopped()) return;
    // Frame ends are worked out from the start so no rounding piles up.
    const engine::Ms start = loop.now();
    const engine::Ms target = start + ms;
    for (uint64_t k = 1; !stopped(); ++k) {
        engine::Ms t = start + static_cast<engine::Ms>(k) * kFrameMs;
        // The last frame is cut to land on the target: with frames of 10 ms, 25 ms end at 10, 20
        // and 25. The small tolerance keeps a rounding error from leaving a sliver of a frame
        // after the last full one.
        if (t >= target - 1e-9) {
            driver_.runFrame(target - loop.now());
            break;
        }
        driver_.runFrame(t - loop.now());
    }
}

bool DriverContext::touch(TouchPhase phase, double x, double y, int id) {
    if (stopped()) return false;
    return loop.service<engine::Input>().injectTouch(phase, x, y, id);
}

bool DriverContext::key(const std::string& name, const std::string& phase) {
    if (stopped()) return false;
    return loop.service<engine::Input>().injectKey(name, phase);
}

bool DriverContext::stopped() const { return loop.quitting() || driver_.quitAsked_; }

std::optional<std::string> DriverContext::screenshot(const std::string& name, std::string* why) {
    if (!isPlainFileName(name)) {
        if (why) *why = "a screenshot name is a plain file name (letters, digits, - _ .), not \"" + name + "\"";
        return std::nullopt;
    }
    std::string dir = options.screenshotDir.empty() ? "." : options.screenshotDir;
    ::mkdir(dir.c_str(), 0755);  // the folder itself may be new; its parent must exist
    // "shot" and "shot.png" both give "shot.png". The comparison minds case, so "shot.PNG" becomes
    // "shot.PNG.png".
    const bool hasExtension = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
    std::string path = dir + "/" + name + (hasExtension ? "" : ".png");
    if (!display.screenshot(path)) {
        if (why) *why = "cannot write " + path;
        return std::nullopt;
    }
    return path;
}

void DriverContext::collectConsole() {
    auto lines = loop.takeConsole();
    console_.insert(console_.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
}

const std::vector<std::string>& DriverContext::console() {
    // Fetches what the loop has printed since the last collection. The list grows as frames run,
    // which can invalidate iterators into it, so keep an index rather than an iterator across
    // advance.
    collectConsole();
    return console_;
}

// Only sets the flag. The closing is left to run or runFrames, which call end after the handler or
// frame has returned.
void DriverContext::requestQuit() { driver_.quitAsked_ = true; }

// ---------------------------------------------------------------------------
// Driver

Driver::Driver(engine::Loop& loop, engine::Display& display, const Options& options)
    : loop_(loop), display_(display), options_(options), ctx_(loop, display, options, *this), out_(&std::cerr) {
    installCommandSets(commands_);
}

Driver::~Driver() = default;

void Driver::begin() {
    if (begun_) return;
    begun_ = true;
    // As the desktop loop does when it starts running.
    loop_.installSdlEventFilter();
    loop_.post([this] { loop_.dispatchSystemEvent("applicationStart"); });
}

void Driver::end() {
    if (ended_) return;
    ended_ = true;
    // Collected before the test for quitting, so the last lines of a game that has already quit
    // are kept.
    ctx_.collectConsole();
    if (loop_.quitting()) return;
    // Close the game as the window's close button does: SDL's quit event
    // delivers the application-exit event and ends the loop.
    loop_.pumpSdl();
    SDL_Event ev{};
    ev.type = SDL_QUIT;
    SDL_PushEvent(&ev);
    loop_.pumpSdl();
    if (!loop_.quitting()) {
        // No SDL event queue: deliver the exit event directly.
        loop_.dispatchSystemEvent("applicationExit");
        loop_.quit(0);
    }
    ctx_.collectConsole();
}

void Driver::runFrame(engine::Ms dt) {
    loop_.pumpSdl();
    // Pumping the events may have closed the game, so this is asked again before the frame runs.
    if (!loop_.quitting()) loop_.runFrame(dt);
    if (windowed_) {
        // Watching a script in a window: keep to real time.
        using Clock = std::chrono::steady_clock;
        double nowReal = std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
        // After a delay of more than 100 ms the schedule starts again from now, or the following
        // frames would rush by without a pause to catch up. At 1150 with a frame due at 1000 and
        // dt 16, the next is set to 1166; at 1050 it becomes 1016 and there is no wait.
        if (nextRealFrame_ < nowReal - 100) nextRealFrame_ = nowReal;
        nextRealFrame_ += dt;
        if (nextRealFrame_ > nowReal)
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(nextRealFrame_ - nowReal));
    }
    ctx_.collectConsole();
}

std::string Driver::where(const ScriptLine& line) const {
    // A line that carries no file of its own is placed in the script being run.
    return (line.file.empty() ? ctx_.scriptPath_ : line.file) + ":" + std::to_string(line.number);
}

int Driver::report(const ScriptLine& line, const CommandResult& r) {
    auto& out = *out_;
    const bool isExpectation = !line.words.empty() && line.words[0] == "expect";
    // Malformed is tested first, so an "expect" line with bad arguments is reported as malformed
    // and not as a failed expectation.
    const char* what = r.kind == CommandResult::Kind::Malformed ? "malformed line"
                       : isExpectation                          ? "expectation failed"
                                                                : "command failed";
    out << where(line) << ": " << what << ": " << line.text << "\n";
    if (!r.message.empty()) out << "  " << r.message << "\n";
    out.flush();
    return r.kind == CommandResult::Kind::Failed ? kExitFailed : kExitMalformed;
}

int Driver::gameStopped(const Script& script, size_t index) {
    auto& out = *out_;
    const ScriptLine& line = script.lines[index];
    // A status other than 0 decides the result whatever lines remain, and is passed on as the exit
    // status.
    if (loop_.exitStatus() != 0) {
        out << where(line) << ": the game stopped with status " << loop_.exitStatus()
            << " at: " << line.text << "\n";
        if (loop_.fatalMessage()) out << "  " << *loop_.fatalMessage() << "\n";
        out.flush();
        return loop_.exitStatus();
    }
    // Quit with status 0: fine if nothing but quit lines remain.
    size_t left = 0;
    // Counting starts after the line that ran. Only a line that is the single word "quit" is let
    // off, so two such lines still give kExitOk, while one other line makes the run fail.
    for (size_t i = index + 1; i < script.lines.size(); ++i)
        if (script.lines[i].words.size() != 1 || script.lines[i].words[0] != "quit") ++left;
    if (left == 0) return kExitOk;
    out << where(line) << ": the game quit at: " << line.text << "\n"
        << "  " << left << " later line(s) not run\n";
    out.flush();
    return kExitFailed;
}

int Driver::run(const Script& script) {
    ctx_.scriptPath_ = script.path;
    // Every command must be known before anything runs, so a typo late in a
    // long script is found at once.
    for (auto& line : script.lines) {
        if (!commands_.match(line.words)) {
            *out_ << where(line) << ": unknown command: " << line.text << "\n";
            out_->flush();
            return kExitMalformed;
        }
    }
    begin();
    for (size_t i = 0; i < script.lines.size(); ++i) {
        const ScriptLine& line = script.lines[i];
        const Command* cmd = commands_.match(line.words);
        // For a command of two words, the line "a b 5" gives the arguments "5" alone. cmd is not
        // null here because the loop above has matched every line.
        Args args(line.words.begin() + static_cast<std::ptrdiff_t>(cmd->words), line.words.end());
        // Points into the script while the handler runs, and is cleared on each way out of the
        // loop so that it does not outlast the script.
        ctx_.line_ = &line;
        CommandResult r;
        try {
            r = cmd->handler(args, ctx_);
        } catch (const std::exception& e) {
            // A handler that throws counts as a failed command, so the script still ends with a
            // report and a proper close.
            r = CommandResult::fail(std::string("the command failed: ") + e.what());
        }
        ctx_.collectConsole();
        if (!r.ok()) {
            // A handler may return a malformed result without a message; the command's usage then
            // stands in for it.
            if (r.kind == CommandResult::Kind::Malformed && r.message.empty()) r.message = "usage: " + cmd->usage;
            ctx_.line_ = nullptr;
            // The status is settled before end closes the game, so the quit with status 0 that may
            // follow cannot hide the failure.
            int status = report(line, r);
            end();
            return status;
        }
        // Tested before the loop's own quitting: a quit the script asked for ends the run without
        // complaint about later lines, while a game that quits by itself is judged by gameStopped.
        if (quitAsked_) {
            ctx_.line_ = nullptr;
            end();
            return loop_.exitStatus();
        }
        if (loop_.quitting()) {
            ctx_.line_ = nullptr;
            return gameStopped(script, i);
        }
    }
    ctx_.line_ = nullptr;
    end();
    return loop_.exitStatus();
}

int Driver::runFrames(uint64_t frames) {
    begin();
    // A count of 0 sets no limit: frames run until the game quits or a quit is asked for.
    for (uint64_t n = 0; (frames == 0 || n < frames) && !ctx_.stopped(); ++n) runFrame(DriverContext::kFrameMs);
    end();
    return loop_.exitStatus();
}

int Driver::runFile(const std::string& path) {
    ScriptError err;
    auto script = loadScript(path, &err);
    // A script that cannot be loaded returns before begin, so the game does not get its start
    // event.
    if (!script) {
        printScriptError(*out_, path, err);
        return kExitMalformed;
    }
    return run(*script);
}

}  // namespace vh::app
