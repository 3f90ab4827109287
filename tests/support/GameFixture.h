#pragma once
// A fresh game per test: a fresh loop, private folders in a temporary
// directory and a headless display (DisplayTest), short Ogg sounds written
// into the resources, and the runtime of the real start-up, gone before the
// display and the loop. The clock is driven by hand, and sound follows it as
// in a headless run of the game: a sound lasts its length in game time and
// its channel is free from then on, whatever the machine's load.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/audio/OggTone.h"
#include "runtime/startup/Startup.h"
#include "tests/runtime/core/DisplaySupport.h"
#include "support/GameSetup.h"

namespace vhtest {

class GameTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        loop->setHeadless(true);
    }
    void TearDown() override {
        rt.reset();
        DisplayTest::TearDown();
    }

    // resources/Audio/<name>.ogg: a tone of `ms` milliseconds at 22050 Hz.
    void tone(const std::string& name, int ms) {
        fs::create_directories(res + "/Audio");
        testaudio::ToneSpec t;
        t.toneMs = ms;
        t.rate = 22050;
        ASSERT_TRUE(testaudio::writeTone(res + "/Audio/" + name + ".ogg", t));
    }

    // The device facts not given are those of an Android phone of the Google
    // store; the language not given is English.
    static void androidPhone(vh::StartupOptions& o) {
        if (!o.isAndroid) o.isAndroid = true;
        if (!o.isApple) o.isApple = false;
        if (!o.isGoogle) o.isGoogle = true;
        if (!o.is_iPad) o.is_iPad = false;
        o.deviceLang = o.deviceLang.value_or("en");
    }

    // Runs frames without moving the clock until pred holds (the answers of
    // a test's HTTP server come in real time); false after a few real
    // seconds. Sound waits for the clock: see stepUntil.
    template <class P>
    bool waitFor(P pred, int maxMs = 5000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            loop->step(0);
        }
        return true;
    }

    // Runs the clock in frames of 10 ms until pred holds; false once `maxMs`
    // of game time passed without it.
    template <class P>
    bool stepUntil(P pred, engine::Ms maxMs = 60000) {
        const engine::Ms end = loop->now() + maxMs;
        while (!pred()) {
            if (loop->now() >= end) return false;
            loop->step(10, 10);
        }
        return true;
    }

    // How many console lines are exactly `line`.
    int countConsole(const std::string& line) const {
        int n = 0;
        for (auto& l : loop->consoleLines()) n += l == line;
        return n;
    }

    std::unique_ptr<vh::Runtime> rt;
};

}  // namespace vhtest
