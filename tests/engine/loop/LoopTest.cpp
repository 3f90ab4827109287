/*
 * Drives the engine's loop by hand and checks its clock, frame order, posted work, random numbers,
 * error handling, console, services and system events. Most tests create a Loop on the stack,
 * register lambdas that write into local variables, advance it with step() or runFrame(), and
 * compare those variables afterwards. Free functions such as engine::print() act on the newest
 * live Loop, so creating one is enough to make it their target. An error that no listener marks as
 * handled makes the loop quit, which is why tests that throw and want to go on register a handler
 * first. The system event test feeds real SDL events through the filter that the loop installs.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/loop/Loop.h"

using engine::Loop;
using engine::Ms;

TEST(Loop, StepRunsFramesAndEndsExactlyAtTarget) {
    Loop loop;
    std::vector<Ms> times;
    loop.addFrameListener([&](Ms t) { times.push_back(t); });
    loop.step(50);
    // 16.67, 33.33 and a last frame shortened to end at 50.
    ASSERT_EQ(times.size(), 3u);
    // The first frame ends at 1000 / 60 = 16.67 ms: listeners get the time the frame has reached,
    // not the one it started from.
    EXPECT_NEAR(times[0], 1000.0 / 60, 1e-9);
    EXPECT_DOUBLE_EQ(times[2], 50.0);
    EXPECT_DOUBLE_EQ(loop.now(), 50.0);
    EXPECT_EQ(loop.frameCount(), 3u);

    // The second argument is the frame length: 7800 / 100 makes 78 frames, 81 with the three
    // before. The step of 0 below adds the 82nd.
    loop.step(7800, 100);
    EXPECT_DOUBLE_EQ(loop.now(), 7850.0);
    EXPECT_EQ(loop.frameCount(), 3u + 78u);
    // A step of 0 runs one frame without moving the clock.
    loop.step(0);
    EXPECT_DOUBLE_EQ(loop.now(), 7850.0);
    EXPECT_EQ(loop.frameCount(), 82u);
}

TEST(Loop, FrameOrderIsQueueThenPreThenNormalThenRender) {
    Loop loop;
    std::vector<std::string> order;
    // Registered against the expected order on purpose, so that the result can come only from the
    // phases. Within a phase the order of registration decides, as pre1 and pre2 show.
    loop.addFrameListener([&](Ms) { order.push_back("render"); }, Loop::Phase::Render);
    loop.addFrameListener([&](Ms) { order.push_back("normal"); });
    loop.addFrameListener([&](Ms) { order.push_back("pre1"); }, Loop::Phase::Pre);
    loop.addFrameListener([&](Ms) { order.push_back("pre2"); }, Loop::Phase::Pre);
    loop.post([&] { order.push_back("posted"); });
    loop.runFrame(10);
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "pre1", "pre2", "normal", "render"}));
}

TEST(Loop, PostedWorkRunsAtTheNextFrameStartAndWorkPostedMeanwhileWaits) {
    Loop loop;
    std::vector<uint64_t> ranIn;
    loop.post([&] {
        // The frame counter has already gone up when posted work runs, so the first frame reads 1.
        ranIn.push_back(loop.frameCount());
        // Posted while the queue is being run, so it waits a frame and records 2. Running it at
        // once would let work that reposts itself hold up the frame forever.
        loop.post([&] { ranIn.push_back(loop.frameCount()); });
    });
    // From another thread as the audio and network layers do.
    std::thread t([&] { loop.post([&] { ranIn.push_back(100 + loop.frameCount()); }); });
    // Joining before the first step makes the order certain: the thread's entry comes second in
    // the queue, and its added 100 marks it as 101.
    t.join();
    EXPECT_TRUE(ranIn.empty());
    loop.step(1000.0 / 60);
    loop.step(1000.0 / 60);
    EXPECT_EQ(ranIn, (std::vector<uint64_t>{1, 101, 2}));
}

TEST(Loop, ListenerRemovedDuringAFrameStopsAtOnceAndAddedOneWaits) {
    Loop loop;
    int aCalls = 0, bCalls = 0, cCalls = 0;
    engine::ListenerId b = 0;
    loop.addFrameListener([&](Ms) {
        ++aCalls;
        // Reads b through a reference, because the id is assigned only after this listener is
        // registered. The listener being removed comes later in the same frame and must not run
        // any more.
        loop.removeFrameListener(b);
        // The new listener first runs in the second frame, hence one call after two frames.
        if (aCalls == 1) loop.addFrameListener([&](Ms) { ++cCalls; });
    });
    b = loop.addFrameListener([&](Ms) { ++bCalls; });
    loop.runFrame(16);
    EXPECT_EQ(bCalls, 0);
    EXPECT_EQ(cCalls, 0);
    loop.runFrame(16);
    EXPECT_EQ(aCalls, 2);
    EXPECT_EQ(cCalls, 1);
}

TEST(Loop, ListenerRemovingItselfWhileRunningIsSafe) {
    Loop loop;
    int calls = 0;
    engine::ListenerId id = 0;
    std::string big(200, 'x');  // a capture too large for small storage
    // The string is captured by value and so lives inside the listener itself.
    id = loop.addFrameListener([&, big](Ms) {
        loop.removeFrameListener(id);
        ++calls;
        // Reads the capture after the listener has been removed; it holds only if the loop keeps a
        // running listener alive until it returns.
        EXPECT_EQ(big.size(), 200u);
    });
    // Long enough for several frames, so a listener that was still registered would count more
    // than one call.
    loop.step(100);
    EXPECT_EQ(calls, 1);
}

TEST(Random, RangeIncludesBothEndsAndUniformStaysBelowOne) {
    Loop loop;
    struct Case {
        int a, b;
    };
    // The ranges include a negative start and a single value. With 5000 draws each value should
    // turn up: 2..25 must give 25 - 2 + 1 = 24 different ones, 7..7 exactly one.
    for (Case c : {Case{1, 3}, Case{2, 25}, Case{-2, 2}, Case{7, 7}}) {
        std::set<int> seen;
        for (int i = 0; i < 5000; ++i) {
            int v = loop.random().range(c.a, c.b);
            ASSERT_GE(v, c.a);
            ASSERT_LE(v, c.b);
            seen.insert(v);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), c.b - c.a + 1) << c.a << ".." << c.b;
    }
    // Each starts at the opposite end, so that the first draw replaces both.
    double lo = 1, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        double u = loop.random().uniform();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    EXPECT_LT(lo, 0.01);
    EXPECT_GT(hi, 0.99);
}

TEST(Random, SameSeedSameSequence) {
    engine::Random a(42), b(42), c(43);
    std::vector<int> va, vb, vc;
    for (int i = 0; i < 20; ++i) {
        va.push_back(a.range(0, 1000));
        vb.push_back(b.range(0, 1000));
        vc.push_back(c.range(0, 1000));
    }
    EXPECT_EQ(va, vb);
    // A different seed has to show within 20 draws, or the seed would have no effect.
    EXPECT_NE(va, vc);
}

TEST(ErrorBoundary, HandledErrorLetsTheLoopGoOn) {
    Loop loop;
    loop.setConsoleEcho(false);
    std::vector<engine::UnhandledError> seen;
    loop.addUnhandledErrorListener([&](engine::UnhandledError& e) {
        // Copied, because the event is only lent to the listener for the call.
        seen.push_back(e);
        e.handled = true;
    });
    int after = 0;
    // Made before it is thrown, so the stack that arrives can be compared with the one recorded
    // here.
    const engine::Error made("lamp broke");
    ASSERT_FALSE(made.stack().empty());
    loop.post([&] { throw made; });
    // Runs in the same queue after the failing entry: an error costs the one piece of work that
    // threw, not those behind it.
    loop.post([&] { ++after; });
    loop.addFrameListener([](Ms) { throw std::runtime_error("frame failed"); });
    // 50 ms are three frames, and the frame listener throws in each, which gives the three errors
    // besides the posted one.
    loop.step(50);
    EXPECT_FALSE(loop.quitting());
    EXPECT_FALSE(loop.fatalMessage().has_value());
    EXPECT_EQ(after, 1);
    ASSERT_EQ(seen.size(), 1u + 3u);  // the posted error, then one per frame
    EXPECT_EQ(seen[0].message, "lamp broke");
    // engine::Error carries the stack of where it was made.
    EXPECT_EQ(seen[0].stack, made.stack());
    EXPECT_EQ(seen[1].message, "frame failed");
    EXPECT_FALSE(seen[1].stack.empty());
    EXPECT_DOUBLE_EQ(loop.now(), 50.0);
}

TEST(ErrorBoundary, UnhandledErrorQuitsWithTheMessage) {
    Loop loop;
    loop.setConsoleEcho(false);
    bool listenerSawIt = false;
    // Looks at the error but leaves handled unset, so the loop still quits.
    loop.addUnhandledErrorListener([&](engine::UnhandledError& e) { listenerSawIt = !e.message.empty(); });
    int frames = 0;
    loop.addFrameListener([&](Ms) {
        if (++frames == 2) throw engine::Error("sheet gone");
    });
    // A full second would be about 60 frames; the throw in the second one ends it there.
    loop.step(1000);
    EXPECT_TRUE(listenerSawIt);
    EXPECT_TRUE(loop.quitting());
    EXPECT_EQ(loop.exitStatus(), 1);
    ASSERT_TRUE(loop.fatalMessage().has_value());
    EXPECT_EQ(*loop.fatalMessage(), "sheet gone");
    EXPECT_EQ(loop.takeConsole(), std::vector<std::string>{"sheet gone"});
    // step() stops once the loop quits, as run() does.
    EXPECT_EQ(frames, 2);
}

TEST(ErrorBoundary, NonStandardExceptionAndFailingListener) {
    Loop loop;
    loop.setConsoleEcho(false);
    loop.addUnhandledErrorListener([](engine::UnhandledError&) { throw std::runtime_error("listener broke"); });
    // An int has no message to read, so a fixed text stands in. The listener's own exception must
    // not replace it.
    loop.guard([] { throw 42; });
    EXPECT_TRUE(loop.quitting());
    EXPECT_EQ(loop.fatalMessage().value_or(""), "unknown error");
}

TEST(Console, RecordsLinesAndEchoesUnlessSilenced) {
    Loop loop;
    testing::internal::CaptureStdout();
    engine::print("first");
    // Silencing stops the output to stdout but not the recording: the second line is missing from
    // the captured text and present in takeConsole().
    loop.setConsoleSilenced(true);
    engine::print("second");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "first\n");
    EXPECT_EQ(loop.takeConsole(), (std::vector<std::string>{"first", "second"}));
    // Taking the lines also empties the store.
    EXPECT_TRUE(loop.takeConsole().empty());
}

TEST(Console, KeepsOnlyRecentLines) {
    Loop loop;
    loop.setConsoleEcho(false);
    // Writes ten lines more than are kept. Numbering starts at 0, so the newest is kConsoleKeep +
    // 9.
    for (size_t i = 0; i < Loop::kConsoleKeep + 10; ++i) loop.print(std::to_string(i));
    auto lines = loop.takeConsole();
    EXPECT_LE(lines.size(), Loop::kConsoleKeep);
    EXPECT_EQ(lines.back(), std::to_string(Loop::kConsoleKeep + 9));
}

namespace {
struct First {
    explicit First(Loop&) {}
    ~First() { order().push_back("first"); }
    // A static inside a function is created at first use and outlives the loops, so destructors
    // can still write to it.
    static std::vector<std::string>& order() {
        static std::vector<std::string> o;
        return o;
    }
};
struct Second {
    // Asking for First here completes it before Second is finished, so reverse order destroys
    // Second first, while what it depends on still exists.
    explicit Second(Loop& l) { l.service<First>(); }
    ~Second() { First::order().push_back("second"); }
};
}  // namespace

TEST(Services, OnePerLoopDestroyedInReverseOrder) {
    // The list is shared by the whole process, so entries from an earlier run of this test would
    // spoil the comparison.
    First::order().clear();
    {
        Loop loop;
        auto& s = loop.service<Second>();
        EXPECT_EQ(&s, &loop.service<Second>());
        EXPECT_NE(loop.findService<First>(), nullptr);
    }
    EXPECT_EQ(First::order(), (std::vector<std::string>{"second", "first"}));
}

TEST(Loop, CurrentIsTheNewestLiveLoop) {
    Loop a;
    EXPECT_EQ(&Loop::current(), &a);
    {
        Loop b;
        EXPECT_EQ(&Loop::current(), &b);
    }
    // When the newer loop is destroyed, the older one becomes current again rather than none.
    EXPECT_EQ(&Loop::current(), &a);
}

namespace {
void push(uint32_t type) {
    SDL_Event e{};
    e.type = type;
    // SDL copies the event into its queue and calls filters and watchers inside this call, which
    // lets the test see what is delivered before any pumping.
    SDL_PushEvent(&e);
}
}  // namespace

TEST(SystemEvents, SuspendAndExitAreDeliveredInsideSdlsCallback) {
    Loop loop;
    std::vector<std::string> got;
    loop.addSystemListener([&](const std::string& t) { got.push_back(t); });
    int sdlSeen = 0;
    loop.addSdlListener([&](const void*) { ++sdlSeen; });
    // Has to come before the first push, since the checks right after a push rely on the filter.
    loop.installSdlEventFilter();

    push(SDL_APP_WILLENTERBACKGROUND);
    // Delivered before any pumping: saving happens before the app freezes.
    EXPECT_EQ(got, std::vector<std::string>{"applicationSuspend"});
    push(SDL_APP_DIDENTERBACKGROUND);  // the second notice of the same suspend
    EXPECT_TRUE(loop.suspended());

    push(SDL_APP_DIDENTERFOREGROUND);
    EXPECT_EQ(got.size(), 1u);
    // Resuming waits for the pump, unlike suspending: after the push alone the list still holds
    // one entry.
    loop.pumpSdl();
    EXPECT_EQ(got, (std::vector<std::string>{"applicationSuspend", "applicationResume"}));
    EXPECT_FALSE(loop.suspended());

    // Delivered during the push, like the suspend. A quit asked for by the system ends with status
    // 0.
    push(SDL_QUIT);
    EXPECT_EQ(got.back(), "applicationExit");
    EXPECT_TRUE(loop.quitting());
    EXPECT_EQ(loop.exitStatus(), 0);
    push(SDL_APP_TERMINATING);
    loop.pumpSdl();
    EXPECT_EQ(got.size(), 3u);  // exit only once
    EXPECT_EQ(sdlSeen, 1);      // the quit event still reaches the SDL listeners
}

TEST(SystemEvents, ListenerErrorsGoThroughTheBoundary) {
    Loop loop;
    loop.setConsoleEcho(false);
    int handled = 0, second = 0;
    loop.addUnhandledErrorListener([&](engine::UnhandledError& e) {
        ++handled;
        e.handled = true;
    });
    loop.addSystemListener([](const std::string&) { throw std::runtime_error("no network"); });
    // Registered after the one that throws, and still called.
    loop.addSystemListener([&](const std::string&) { ++second; });
    loop.dispatchSystemEvent("applicationResume");
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(second, 1);
}

TEST(Run, RunsFramesUntilQuitAndStartsTheApplication) {
    Loop loop;
    std::vector<std::string> got;
    loop.addSystemListener([&](const std::string& t) { got.push_back(t); });
    int frames = 0;
    loop.addFrameListener([&](Ms) {
        // Quitting inside a frame lets that frame finish and starts no other; the status given
        // here is what run() returns.
        if (++frames == 3) loop.quit(7);
    });
    EXPECT_EQ(loop.run(), 7);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(got, std::vector<std::string>{"applicationStart"});
    EXPECT_GT(loop.now(), 0.0);
}
