#pragma once
// The driver in-process on the game of a fixture: scripts parsed from text
// and run on the fixture's loop and display, the driver's messages kept.
// Fixture is a test fixture with `loop` and `display`.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "app/Driver.h"
#include "app/Script.h"

namespace vhtest {

template <class Fixture>
class DriverTest : public Fixture {
protected:
    // The driver of the test, its messages going to `messages`.
    void startDriver() {
        driver = std::make_unique<vh::app::Driver>(*this->loop, *this->display, options);
        driver->setMessageStream(messages);
    }
    void TearDown() override {
        driver.reset();
        Fixture::TearDown();
    }

    // Runs a script on the test's driver; its exit status, -1 when it does
    // not parse.
    int run(const std::string& text) {
        vh::app::ScriptError err;
        auto script = vh::app::parseScript(scriptName, text, &err);
        EXPECT_TRUE(script) << err.message;
        return script ? driver->run(*script) : -1;
    }

    // Runs a script on a driver of its own; its exit status (-1 when it does
    // not parse) and its messages.
    std::pair<int, std::string> runAlone(const std::string& text) {
        vh::app::Driver d(*this->loop, *this->display, options);
        std::ostringstream out;
        d.setMessageStream(out);
        vh::app::ScriptError err;
        auto script = vh::app::parseScript("bad.vhs", text, &err);
        EXPECT_TRUE(script) << err.message;
        if (!script) return {-1, out.str()};
        const int status = d.run(*script);
        return {status, out.str()};
    }

    std::string scriptName = "test.vhs";
    vh::app::Options options;
    std::unique_ptr<vh::app::Driver> driver;
    std::ostringstream messages;
};

}  // namespace vhtest
