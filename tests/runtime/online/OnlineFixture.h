#pragma once
// A fresh loop and fresh folders per test for the online services, with a
// local HTTP server (127.0.0.1, a port the system picks) that the services
// are pointed at. The loop is stepped by hand; the server answers in real
// time, so waitFor() steps frames until a condition holds.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/device/Device.h"
#include "engine/display/Display.h"
#include "engine/net/Net.h"
#include "engine/net/TestHttpServer.h"
#include "runtime/core/BuildSettings.h"
#include "runtime/core/Globals.h"
#include "runtime/startup/Startup.h"
#include "runtime/scene/VHScene.h"
#include "tests/runtime/core/Support.h"

namespace onlinetest {

namespace fs = std::filesystem;
using vhtest::readFile;
using vhtest::writeFile;

inline void setPlatform(const std::string& profile) {
    vh::isApple = profile == "apple";
    vh::isGoogle = profile == "google";
    vh::isAndroid = profile == "google";
}

class OnlineTest : public vhtest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        vh::buildSettings().load();
        vh::VHScene::trackEvent = nullptr;
        setPlatform("google");
        vh::appName = "ZO2RIDE";
        vh::appVersion = "1.8.1";
        vh::versionCode = "25";
    }
    void TearDown() override {
        display.reset();
        vh::VHScene::trackEvent = nullptr;
        vh::buildSettings().load();
        setPlatform("google");
        vh::appName.clear();
        vh::appVersion.clear();
        CoreTest::TearDown();
    }

    void set(const std::string& key, const std::string& value) { vh::buildSettings().set(key, value); }
    // Points the product server, the analytics host and the push host at a
    // test server.
    void pointAt(const testnet::Server& s) {
        for (auto k : {"productServer", "analyticsHost", "pushHost"}) set(k, s.url(""));
    }

    // Steps frames until the predicate holds or a few real seconds passed.
    template <class P>
    bool waitFor(P pred, int realMs = 10000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            loop->step(1000.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Steps frames until every request has been answered.
    bool settle() {
        bool ok = waitFor([] { return engine::net().pending() == 0; });
        loop->step(50);
        return ok;
    }

    // A headless display, for tests that show scenes.
    void makeDisplay() {
        engine::DisplayOptions o;
        o.headless = true;
        display = std::make_unique<engine::Display>(o);
    }

    int countConsole(const std::string& line) const {
        int n = 0;
        for (auto& l : loop->consoleLines()) n += l == line;
        return n;
    }

    std::unique_ptr<engine::Display> display;
};

// A server that answers every request with one reply.
inline testnet::Server::Handler always(int status, std::string body = "", int delayMs = 0) {
    return [=](const testnet::Request&) { return testnet::reply(status, body, delayMs); };
}

}  // namespace onlinetest
