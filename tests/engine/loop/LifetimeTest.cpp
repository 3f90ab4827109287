// Lifetimes: what an owner releases at its end and in which order, what it
// no longer releases, and what can no longer be tied to it.
#include "engine/loop/Lifetime.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/loop/Loop.h"

namespace {

using engine::Lifetime;

// The newest thing tied is released first, each once, also when end() is
// called again or the lifetime is destroyed afterwards.
TEST(LifetimeTest, EndReleasesTheNewestFirstAndOnce) {
    std::vector<std::string> released;
    {
        auto life = Lifetime::make("visit");
        for (const char* kind : {"timer", "tween", "listener", "sound"})
            life->adopt(kind, [&released, kind] { released.push_back(kind); });
        EXPECT_EQ(life->count(), 4u);
        life->end();
        EXPECT_TRUE(life->ended());
        EXPECT_EQ(life->count(), 0u);
        life->end();
    }
    EXPECT_EQ(released, (std::vector<std::string>{"sound", "listener", "tween", "timer"}));
}

// A lifetime that is destroyed ends first, in the same order.
TEST(LifetimeTest, DestroyingEndsIt) {
    std::vector<int> released;
    {
        auto life = Lifetime::make("visit");
        for (int i = 1; i <= 3; ++i) life->adopt("timer", [&released, i] { released.push_back(i); });
    }
    EXPECT_EQ(released, (std::vector<int>{3, 2, 1}));
}

// What ended by itself is not released; a release that throws is reported
// and the older ones still run; a release may drop another tie of the same
// lifetime without harm.
TEST(LifetimeTest, DroppedAndFailingReleases) {
    engine::Loop loop;
    loop.setConsoleEcho(false);
    std::vector<std::string> released;
    auto life = Lifetime::make("visit");
    life->adopt("timer", [&] { released.push_back("timer"); });
    auto dropped = life->adopt("tween", [&] { released.push_back("tween"); });
    Lifetime::Token other = 0;
    other = life->adopt("emitter", [&] { released.push_back("emitter"); });
    life->adopt("listener", [&] {
        life->drop(other);
        throw std::runtime_error("gone");
    });
    life->adopt("sound", [&] { released.push_back("sound"); });
    life->drop(dropped);
    EXPECT_EQ(life->counts(), (std::map<std::string, size_t>{{"emitter", 1}, {"listener", 1}, {"sound", 1}, {"timer", 1}}));
    life->end();
    EXPECT_EQ(released, (std::vector<std::string>{"sound", "emitter", "timer"}));
    bool reported = false;
    for (const auto& l : loop.consoleLines())
        reported = reported || l.find("Lifetime visit: releasing a listener failed: gone") != std::string::npos;
    EXPECT_TRUE(reported);
}

// Nothing is tied to an ended lifetime; a Scope makes a lifetime current for
// a block, and a detached scope none.
TEST(LifetimeTest, EndedLifetimesTakeNothingAndScopesNest) {
    auto life = Lifetime::make("visit");
    EXPECT_EQ(Lifetime::current(), nullptr);
    {
        Lifetime::Scope s(life);
        EXPECT_EQ(Lifetime::current(), life);
        {
            Lifetime::Detached d;
            EXPECT_EQ(Lifetime::current(), nullptr);
        }
        EXPECT_EQ(Lifetime::current(), life);
    }
    EXPECT_EQ(Lifetime::current(), nullptr);
    life->end();
    bool released = false;
    EXPECT_EQ(life->adopt("timer", [&] { released = true; }), 0u);
    EXPECT_EQ(life->count(), 0u);
    life.reset();
    EXPECT_FALSE(released);
}

}  // namespace
