#pragma once
// The single event loop of the game: one thread, one queue, one clock, one
// seeded random generator, per-frame listeners, system events and the error
// boundary that every handler call goes through.
//
// The desktop game drives the clock from real time; tests and the headless
// driver advance it by hand with step(), so timelines are checked exactly.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/loop/Lifetime.h"

namespace engine {

// Milliseconds on the loop clock, since the loop was created.
using Ms = double;

// An exception type that records the stack where it was thrown. Any exception
// may escape a handler; this one gives the crash handler a better trace.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& what);
    const std::string& stack() const { return stack_; }
private:
    std::string stack_;
};

// Seeded generator shared by the whole game, so a scripted run is repeatable.
class Random {
public:
    explicit Random(uint64_t seed = 1) : gen_(seed) {}
    void seed(uint64_t s) { gen_.seed(s); }
    // Whole number from a to b, both ends included.
    int range(int a, int b);
    // Uniform real in [0, 1).
    double uniform();
    std::mt19937_64& generator() { return gen_; }
private:
    std::mt19937_64 gen_;
};

struct UnhandledError {
    std::string message;
    std::string stack;
    bool handled = false;  // a listener sets this so that the loop goes on
};

// Identifies a listener so it can be removed. 0 is never a valid id.
using ListenerId = uint64_t;

class Loop {
public:
    Loop();
    ~Loop();
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    // The loop of this run (the most recently created one still alive).
    static Loop& current();
    static bool exists();

    // ---- clock --------------------------------------------------------
    Ms now() const { return now_; }
    // Advance the clock by ms, in frames of at most frameMs (1000/60 by
    // default), delivering every queued event, timer, tween and frame
    // listener as a real run would. The last frame ends exactly at
    // now() + ms; step(0) runs one frame without moving the clock. Stops
    // early once the loop quits, as run() does.
    void step(Ms ms, Ms frameMs = 1000.0 / 60.0);
    // One frame that ends at now() + dtMs.
    void runFrame(Ms dtMs);
    // Desktop: run frames at 60 per second from the real clock until quit():
    // each frame polls SDL (pumpSdl) and then runs runFrame(real dt). Its
    // first frame delivers "applicationStart" (a driver that steps by hand
    // dispatches it itself). Returns the process exit status. A frame longer than kMaxFrameMs (the
    // window dragged, a blocking call) advances the clock by kMaxFrameMs
    // only, so game time never jumps.
    int run();
    static constexpr Ms kFrameMs = 1000.0 / 60.0;
    static constexpr Ms kMaxFrameMs = 100.0;
    void quit(int status = 0);
    bool quitting() const { return quitting_; }
    int exitStatus() const { return exitStatus_; }
    uint64_t frameCount() const { return frames_; }
    // A headless run: no window, no sound card, and a clock driven by hand,
    // far faster than real time. Services that would otherwise follow real
    // time follow this clock instead: the mixer plays each sound for its
    // length on the loop clock, and the network measures its time-outs on it
    // and keeps the clock from running ahead of answers still to come. Off
    // by default (the desktop game, and tests that want the real paths).
    void setHeadless(bool h) { headless_ = h; }
    bool headless() const { return headless_; }

    // ---- services -----------------------------------------------------
    // One instance of T per loop, made on first use as T(*this) and destroyed
    // with the loop, in reverse order of creation. Facilities (timers,
    // tweens, input, scenes, audio, network...) live here, so a test that
    // makes a fresh Loop gets a fresh engine.
    // A service belongs to the run: it is made in a detached scope, whoever
    // first asked for it.
    template <class T>
    T& service() {
        for (auto& s : services_)
            if (s.first == std::type_index(typeid(T))) return *static_cast<T*>(s.second.get());
        Lifetime::Detached runLong;
        auto p = std::shared_ptr<T>(new T(*this));
        services_.emplace_back(std::type_index(typeid(T)), p);
        return *p;
    }
    template <class T>
    T* findService() {
        for (auto& s : services_)
            if (s.first == std::type_index(typeid(T))) return static_cast<T*>(s.second.get());
        return nullptr;
    }

    // ---- randomness ---------------------------------------------------
    Random& random() { return random_; }

    // ---- event queue --------------------------------------------------
    // Post work to run on the loop at the start of the next frame. Safe to
    // call from any thread (audio and network threads post here).
    void post(std::function<void()> fn);
    // Run posted work now (the loop does this at every frame start).
    void drainQueue();

    // ---- per-frame listeners -----------------------------------------
    // Called once per frame with the frame's time (now()), in the order they
    // were added. Removing one during a frame takes effect at once. A
    // listener added while a Lifetime is current is tied to it: it runs with
    // that lifetime current and is removed when it ends.
    // The order inside a frame: queued events, then "pre" listeners (timers,
    // tweens, physics register here), then normal listeners, then "render".
    enum class Phase { Pre, Normal, Render };
    ListenerId addFrameListener(std::function<void(Ms now)> fn, Phase phase = Phase::Normal);
    void removeFrameListener(ListenerId id);
    // Frame listeners registered now, every phase.
    size_t frameListenerCount() const;

    // ---- system events ------------------------------------------------
    // "applicationStart", "applicationSuspend", "applicationResume",
    // "applicationExit". Listeners run in order of registration.
    ListenerId addSystemListener(std::function<void(const std::string& type)> fn);
    void removeSystemListener(ListenerId id);
    void dispatchSystemEvent(const std::string& type);
    // Installs an SDL event filter so suspend/exit are delivered synchronously
    // inside SDL's own callback (what must be saved is saved before the OS
    // freezes the app), and pumps the other SDL events into pumpSdl().
    void installSdlEventFilter();

    // Raw SDL events, for the input and display layers. Called by run() and
    // by the driver for each SDL event polled this frame.
    ListenerId addSdlListener(std::function<void(const void* sdlEvent)> fn);
    void removeSdlListener(ListenerId id);
    void pumpSdl();
    // Between an "applicationSuspend" and the next "applicationResume";
    // run() advances no frames meanwhile.
    bool suspended() const { return suspended_; }

    // ---- error boundary ----------------------------------------------
    // Every handler call goes through guard(): an exception that escapes
    // becomes the unhandled-error event. If no listener marks it handled,
    // the loop quits with status 1 and the message printed.
    template <class F>
    void guard(F&& f) {
        try {
            f();
        } catch (const Error& e) {
            raiseUnhandled(e.what(), e.stack());
        } catch (const std::exception& e) {
            raiseUnhandled(e.what(), captureStack());
        } catch (...) {
            raiseUnhandled("unknown error", captureStack());
        }
    }
    ListenerId addUnhandledErrorListener(std::function<void(UnhandledError&)> fn);
    void removeUnhandledErrorListener(ListenerId id);
    void raiseUnhandled(const std::string& message, const std::string& stack);
    const std::optional<std::string>& fatalMessage() const { return fatal_; }

    static std::string captureStack();

    // ---- console ------------------------------------------------------
    // Every console line of the game goes through print(). The release build
    // silences it; tests and the driver read it back.
    void print(const std::string& line);
    void setConsoleSilenced(bool s) { silenced_ = s; }
    bool consoleSilenced() const { return silenced_; }
    // Lines printed since the last call to takeConsole() (kept also while
    // silenced; the driver's "expect console" reads these). Only the last
    // kConsoleKeep lines are kept.
    static constexpr size_t kConsoleKeep = 20000;
    std::vector<std::string> takeConsole();
    const std::vector<std::string>& consoleLines() const { return console_; }
    void setConsoleEcho(bool e) { echo_ = e; }

private:
    template <class Fn>
    struct Entry {
        ListenerId id;
        Fn fn;
    };
    template <class Fn>
    using EntryList = std::vector<std::shared_ptr<Entry<Fn>>>;
    using FrameFn = std::function<void(Ms)>;
    using SystemFn = std::function<void(const std::string&)>;
    using SdlFn = std::function<void(const void*)>;
    using ErrorFn = std::function<void(UnhandledError&)>;

    template <class Fn>
    static void removeFrom(EntryList<Fn>& list, ListenerId id);
    template <class Fn>
    static void compact(EntryList<Fn>& list);
    void runFrameTo(Ms t);
    void runPhase(Phase phase);
    void handleAppEvent(uint32_t sdlType);
    static int sdlEventFilter(void* self, void* event);

    Ms now_ = 0;
    uint64_t frames_ = 0;
    std::atomic<bool> quitting_{false};
    int exitStatus_ = 0;
    Random random_;
    ListenerId nextId_ = 1;

    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;

    // One list per phase, each in order of registration. Entries are shared
    // so that a listener removed (or a list grown) while it runs stays alive
    // until its call returns.
    EntryList<FrameFn> frameListeners_[3];
    EntryList<SystemFn> systemListeners_;
    EntryList<SdlFn> sdlListeners_;
    EntryList<ErrorFn> errorListeners_;
    int frameDepth_ = 0;
    std::optional<std::string> fatal_;

    bool silenced_ = false;
    bool echo_ = true;
    std::vector<std::string> console_;

    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> services_;
    bool filterInstalled_ = false;
    bool sdlEventsInitialized_ = false;
    bool suspended_ = false;
    bool exitDispatched_ = false;
    bool headless_ = false;
    // Last, so that references to the loop go null before anything else of
    // it is torn down.
    Liveness<Loop> live_{this};
};

// Shorthands used all over the game.
inline Loop& loop() { return Loop::current(); }
inline Ms now() { return Loop::current().now(); }
void print(const std::string& line);

}  // namespace engine
