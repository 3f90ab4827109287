/*
 * Runs the game's frames: each one drains the posted work, then calls the Pre, Normal and Render
 * listeners. run() takes frame lengths from real time and polls SDL before each frame, step() cuts
 * a given span into frames, and both end in runFrameTo(). Removing a listener nulls its entry and
 * compact() erases the nulls later, so a list can be walked by index while handlers change it.
 * Posted work and frame, system and SDL listeners are called through guard(); what they throw
 * reaches raiseUnhandled(), which quits the loop unless an error listener marks it handled.
 */
#include "engine/loop/Loop.h"

#include <SDL.h>
#include <cxxabi.h>
#include <execinfo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace engine {

namespace {

// Live loops in order of creation; the last one is the current loop.
std::vector<Loop*>& liveLoops() {
    static std::vector<Loop*> loops;
    return loops;
}

// Demangles the symbol part of one backtrace_symbols line
// ("binary(_ZN6engine4LoopC1Ev+0x1c) [0x...]").
std::string demangleLine(const char* raw) {
    std::string line(raw);
    auto open = line.find('(');
    auto plus = line.find('+', open == std::string::npos ? 0 : open);
    // Without a symbol between '(' and '+', as in "game(+0x1c)", the line is returned as it came.
    // "game(_Z3foov+0x1c)" has open 4 and plus 12, so 7 characters are demangled and the result is
    // "game(foo()+0x1c)".
    if (open == std::string::npos || plus == std::string::npos || plus <= open + 1) return line;
    std::string mangled = line.substr(open + 1, plus - open - 1);
    int status = 0;
    // The result is allocated with malloc, so it is released with std::free after being copied
    // into a string.
    char* dem = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    if (status != 0 || !dem) {
        std::free(dem);
        return line;
    }
    std::string out = line.substr(0, open + 1) + dem + line.substr(plus);
    std::free(dem);
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Error and stack traces

Error::Error(const std::string& what) : std::runtime_error(what), stack_(Loop::captureStack()) {}

std::string Loop::captureStack() {
    void* frames[64];
    int n = backtrace(frames, 64);
    char** syms = backtrace_symbols(frames, n);
    std::string out;
    // Frame 0 is captureStack itself.
    for (int i = 1; i < n; ++i) {
        if (!out.empty()) out += '\n';
        out += syms ? demangleLine(syms[i]) : std::string("?");
    }
    // backtrace_symbols returns one block that holds the strings too, so a single free releases
    // it. When it returns null, the frames are written as "?" and freeing null does nothing.
    std::free(syms);
    return out;
}

// ---------------------------------------------------------------------------
// Random

int Random::range(int a, int b) {
    // The distribution requires a <= b, so range(6, 1) is taken as range(1, 6).
    if (a > b) std::swap(a, b);
    std::uniform_int_distribution<int> d(a, b);
    return d(gen_);
}

double Random::uniform() {
    // 53 random bits scaled into [0, 1): never 1.
    return static_cast<double>(gen_() >> 11) * 0x1.0p-53;
}

// ---------------------------------------------------------------------------
// Loop

Loop::Loop() { liveLoops().push_back(this); }

Loop::~Loop() {
    // Services go in reverse order of creation, while the loop still works:
    // their destructors remove their listeners.
    while (!services_.empty()) {
        // The service is taken out of the list before its destructor runs, so that destructor
        // cannot find itself through findService(). A service it creates meanwhile is appended and
        // destroyed by a later turn.
        auto s = std::move(services_.back().second);
        services_.pop_back();
        s.reset();
    }
    if (filterInstalled_) {
        SDL_EventFilter f = nullptr;
        void* ud = nullptr;
        // Cleared only while the filter still points at this loop; a newer loop may have installed
        // its own.
        if (SDL_GetEventFilter(&f, &ud) && ud == this) SDL_SetEventFilter(nullptr, nullptr);
    }
    if (sdlEventsInitialized_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    auto& loops = liveLoops();
    // Done last, so services can still reach the loop through Loop::current() while they are
    // destroyed. Loops may die in any order, hence the search instead of a pop.
    loops.erase(std::remove(loops.begin(), loops.end(), this), loops.end());
}

Loop& Loop::current() {
    auto& loops = liveLoops();
    if (loops.empty()) {
        std::fputs("engine::Loop::current(): no loop exists\n", stderr);
        std::abort();
    }
    return *loops.back();
}

bool Loop::exists() { return !liveLoops().empty(); }

template <class Fn>
void Loop::removeFrom(EntryList<Fn>& list, ListenerId id) {
    for (auto& e : list)
        if (e && e->id == id) {
            // Only the list's pointer is dropped; a call in progress holds its own copy. When the
            // last copy goes, a frame listener's Tie goes with it and unties it from its owner.
            e.reset();
            return;
        }
}

template <class Fn>
void Loop::compact(EntryList<Fn>& list) {
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

// ---- clock ------------------------------------------------------------------

void Loop::step(Ms ms, Ms frameMs) {
    // A frame length of zero or less would never reach the target.
    if (frameMs <= 0) frameMs = kFrameMs;
    if (ms <= 0) {
        if (!quitting_) runFrameTo(now_);
        return;
    }
    const Ms target = now_ + ms;
    // Frames of frameMs; the last one is shortened to end exactly at target.
    // Frame times are computed from the start so that no rounding piles up.
    const Ms start = now_;
    for (uint64_t k = 1; !quitting_; ++k) {
        Ms t = start + static_cast<Ms>(k) * frameMs;
        // step(40) from 0 runs frames at 16.67, 33.33 and 40. The tolerance is for a t that
        // rounding leaves just below the target, which would otherwise add a tiny extra frame.
        if (t >= target - 1e-9) {
            runFrameTo(target);
            break;
        }
        runFrameTo(t);
    }
}

void Loop::runFrame(Ms dtMs) { runFrameTo(now_ + std::max<Ms>(0, dtMs)); }

void Loop::runFrameTo(Ms t) {
    // A handler may call step() itself and move the clock past t; the outer frame then keeps the
    // later time instead of turning the clock back.
    now_ = std::max(now_, t);
    ++frames_;
    ++frameDepth_;
    drainQueue();
    runPhase(Phase::Pre);
    runPhase(Phase::Normal);
    runPhase(Phase::Render);
    --frameDepth_;
    // Nested frames leave the nulls in place, because an outer runPhase() may still be walking
    // these lists by index.
    if (frameDepth_ == 0)
        for (auto& l : frameListeners_) compact(l);
}

void Loop::runPhase(Phase phase) {
    auto& list = frameListeners_[static_cast<int>(phase)];
    // Listeners added during this phase wait for the next frame.
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        auto e = list[i];  // keeps the entry alive while it runs
        if (!e) continue;
        // Read again for each listener, since the one before may have advanced the clock with a
        // nested step().
        const Ms t = now_;
        guard([&] { e->fn(t); });
    }
}

int Loop::run() {
    installSdlEventFilter();
    // Posted rather than dispatched here, so it is delivered inside the first frame, after SDL has
    // been polled.
    post([this] { dispatchSystemEvent("applicationStart"); });
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    auto nextFrame = last;
    const auto frameDur = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(kFrameMs));
    while (!quitting_) {
        pumpSdl();
        if (quitting_) break;
        if (suspended_) {
            // Nothing advances while the application is in the background.
            SDL_WaitEventTimeout(nullptr, 100);
            // Resetting both times keeps the time spent in the background out of the next dt and
            // out of the frame pacing.
            last = Clock::now();
            nextFrame = last;
            continue;
        }
        auto nowReal = Clock::now();
        Ms dt = std::chrono::duration<double, std::milli>(nowReal - last).count();
        last = nowReal;
        runFrame(std::clamp<Ms>(dt, 0, kMaxFrameMs));
        // The deadline moves by whole frames, not from the time the sleep ended, so oversleeping
        // does not add up. A loop up to four frames late (about 67 ms) runs without sleeping until
        // it has caught up.
        nextFrame += frameDur;
        auto after = Clock::now();
        if (nextFrame > after)
            std::this_thread::sleep_until(nextFrame);
        else if (after - nextFrame > 4 * frameDur)
            nextFrame = after;  // fell far behind: do not try to catch up
    }
    return exitStatus_;
}

void Loop::quit(int status) {
    // The first status stands, except that a failure replaces a 0: quit(0) then quit(1) gives 1,
    // while quit(1) then quit(0) or quit(2) stays 1.
    if (!quitting_ || (exitStatus_ == 0 && status != 0)) exitStatus_ = status;
    quitting_ = true;
}

// ---- event queue ---------------------------------------------------------------

void Loop::post(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(fn));
}

void Loop::drainQueue() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Only the swap is done under the lock. The work runs after it is released, so it can call
        // post() without deadlocking on the mutex.
        work.swap(queue_);
    }
    // Work posted while this runs waits for the next frame.
    for (auto& fn : work) guard(fn);
}

// ---- per-frame listeners -----------------------------------------------------------

ListenerId Loop::addFrameListener(std::function<void(Ms now)> fn, Phase phase) {
    // One counter serves the frame, system, SDL and error listeners. The id is taken before the
    // tie because the release callback captures it.
    ListenerId id = nextId_++;
    // Tie is move-only but std::function needs a copyable callable, so the tie is held through a
    // shared pointer. The release goes through a weak reference, so an owner that outlives the
    // loop does nothing to it.
    auto tie = std::make_shared<Tie>(Tie::toCurrent("frame listener", [ref = live_.ref(), id] {
        if (Loop* l = ref.get()) l->removeFrameListener(id);
    }));
    if (tie->broken()) return 0;
    if (tie->owned()) fn = [tie, f = std::move(fn)](Ms now) { tie->run([&] { f(now); }); };
    frameListeners_[static_cast<int>(phase)].push_back(std::make_shared<Entry<FrameFn>>(Entry<FrameFn>{id, std::move(fn)}));
    return id;
}

size_t Loop::frameListenerCount() const {
    size_t n = 0;
    for (const auto& l : frameListeners_)
        for (const auto& e : l) n += e != nullptr;
    // Entries removed during a frame stay as nulls until it ends and are not counted.
    return n;
}

void Loop::removeFrameListener(ListenerId id) {
    // 0 is what addFrameListener() returns when it refuses a listener, so it can be passed back
    // here.
    if (id == 0) return;
    for (auto& l : frameListeners_) {
        removeFrom(l, id);
        if (frameDepth_ == 0) compact(l);
    }
}

// ---- system events -----------------------------------------------------------

ListenerId Loop::addSystemListener(std::function<void(const std::string& type)> fn) {
    ListenerId id = nextId_++;
    systemListeners_.push_back(std::make_shared<Entry<SystemFn>>(Entry<SystemFn>{id, std::move(fn)}));
    return id;
}

void Loop::removeSystemListener(ListenerId id) { removeFrom(systemListeners_, id); }

void Loop::dispatchSystemEvent(const std::string& type) {
    // The flag changes before the listeners run, so suspended() already gives them the new state.
    if (type == "applicationSuspend") suspended_ = true;
    if (type == "applicationResume") suspended_ = false;
    // The copy also keeps each entry alive during its call, and lets a nested dispatch compact the
    // member list without disturbing this walk.
    auto list = systemListeners_;  // listeners added meanwhile wait for the next event
    for (auto& e : list)
        if (e) guard([&] { e->fn(type); });
    compact(systemListeners_);
}

// The application events the OS sends when it backgrounds or ends the app
// must be handled before SDL returns from its own callback: after that the
// app may be frozen or killed, so what has to be saved is saved here.
int Loop::sdlEventFilter(void* self, void* event) {
    auto* loop = static_cast<Loop*>(self);
    const auto* ev = static_cast<const SDL_Event*>(event);
    switch (ev->type) {
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
    case SDL_APP_TERMINATING:
        loop->handleAppEvent(ev->type);
        // Returning 0 keeps the event out of SDL's queue, so pumpSdl() does not handle it a second
        // time.
        return 0;
    case SDL_QUIT:
        loop->handleAppEvent(ev->type);
        return 1;  // still delivered to the SDL listeners
    default:
        return 1;
    }
}

void Loop::handleAppEvent(uint32_t type) {
    switch (type) {
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
        // The two background events normally come one after the other; the flag lets only the
        // first one dispatch a suspend.
        if (!suspended_) dispatchSystemEvent("applicationSuspend");
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        if (suspended_) dispatchSystemEvent("applicationResume");
        break;
    case SDL_APP_TERMINATING:
    case SDL_QUIT:
        if (!exitDispatched_) {
            // Set before dispatching, so a quit event raised by an exit listener does not dispatch
            // the exit again.
            exitDispatched_ = true;
            dispatchSystemEvent("applicationExit");
        }
        // If an exit listener failed unhandled, its status 1 survives this 0.
        quit(0);
        break;
    default:
        break;
    }
}

void Loop::installSdlEventFilter() {
    if (filterInstalled_) return;
    if (!SDL_WasInit(SDL_INIT_EVENTS)) {
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) sdlEventsInitialized_ = true;
    }
    // The loop is passed as user data, which the filter casts back and the destructor compares
    // with itself.
    SDL_SetEventFilter([](void* self, SDL_Event* ev) -> int { return Loop::sdlEventFilter(self, ev); }, this);
    filterInstalled_ = true;
}

ListenerId Loop::addSdlListener(std::function<void(const void* sdlEvent)> fn) {
    ListenerId id = nextId_++;
    sdlListeners_.push_back(std::make_shared<Entry<SdlFn>>(Entry<SdlFn>{id, std::move(fn)}));
    return id;
}

void Loop::removeSdlListener(ListenerId id) { removeFrom(sdlListeners_, id); }

void Loop::pumpSdl() {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) {
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return;
        sdlEventsInitialized_ = true;
    }
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
        case SDL_APP_TERMINATING:
            // Only seen here when no filter is installed.
            handleAppEvent(ev.type);
            // Application state events stop here, while SDL_QUIT goes on to the listeners below.
            continue;
        case SDL_APP_DIDENTERFOREGROUND:
            handleAppEvent(ev.type);
            continue;
        case SDL_QUIT:
            handleAppEvent(ev.type);  // once only, also when the filter saw it
            break;
        default:
            break;
        }
        // Copied for each event, so a listener added by one event receives the next one polled.
        // The event pointer is valid only during the call.
        auto list = sdlListeners_;
        for (auto& e : list)
            if (e) guard([&] { e->fn(&ev); });
    }
    compact(sdlListeners_);
}

// ---- error boundary -----------------------------------------------------------

ListenerId Loop::addUnhandledErrorListener(std::function<void(UnhandledError&)> fn) {
    ListenerId id = nextId_++;
    errorListeners_.push_back(std::make_shared<Entry<ErrorFn>>(Entry<ErrorFn>{id, std::move(fn)}));
    return id;
}

void Loop::removeUnhandledErrorListener(ListenerId id) { removeFrom(errorListeners_, id); }

void Loop::raiseUnhandled(const std::string& message, const std::string& stack) {
    // One record is passed to the listeners in turn, so a later one sees whether an earlier one
    // has set handled.
    UnhandledError err{message, stack, false};
    auto list = errorListeners_;
    for (auto& e : list) {
        if (!e) continue;
        // A listener that fails itself cannot be reported through itself.
        try {
            e->fn(err);
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "unhandled-error listener failed: %s\n", ex.what());
        } catch (...) {
            std::fputs("unhandled-error listener failed\n", stderr);
        }
    }
    compact(errorListeners_);
    if (err.handled) return;
    print(message);
    if (!stack.empty()) std::fprintf(stderr, "%s\n", stack.c_str());
    // Only the first fatal message is kept; later ones are often its consequences.
    if (!fatal_) fatal_ = message;
    quit(1);
}

// ---- console ------------------------------------------------------------------

void Loop::print(const std::string& line) {
    // Dropping half at once avoids shifting the list for each new line: with 20000 lines kept, the
    // oldest 10000 go and the new one becomes number 10001.
    if (console_.size() >= kConsoleKeep) console_.erase(console_.begin(), console_.begin() + kConsoleKeep / 2);
    console_.push_back(line);
    if (!silenced_ && echo_) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

std::vector<std::string> Loop::takeConsole() {
    std::vector<std::string> out;
    out.swap(console_);
    return out;
}

void print(const std::string& line) {
    // Loop::current() aborts when there is no loop, so lines printed before or after its life go
    // straight to stdout.
    if (Loop::exists())
        Loop::current().print(line);
    else
        std::printf("%s\n", line.c_str());
}

}  // namespace engine
