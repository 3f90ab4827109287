#pragma once
// The push module `push` (Apple builds): once the platform hands over the
// device's push token, the device is registered with the push service by an
// HTTPS POST of "/1/installations" (host: build setting pushHost) with the
// body {"deviceType": "ios","deviceToken": "<token>","channels": [""]} and
// the headers X-Parse-Application-Id and X-Parse-REST-API-Key (build
// settings pushAppId and pushRestKey), content-length and Content-Type
// "application/json". Received notifications change nothing in the game.
#include <cstdint>
#include <string>

#include "engine/device/Device.h"
#include "engine/loop/Loop.h"
#include "engine/net/Net.h"

namespace vh {

class PushModule {
public:
    explicit PushModule(engine::Loop& loop);
    ~PushModule();
    PushModule(const PushModule&) = delete;
    PushModule& operator=(const PushModule&) = delete;

    // Loading the module: registers the push-notification listener for the
    // whole run (once; a second call changes nothing).
    void load();
    bool loaded() const { return listener_ != 0; }
    // One push-notification event.
    void onPushEvent(const engine::PushEvent& event);

    // The registration body for a token (written on one line, one blank
    // after each colon, no other blank).
    static std::string registrationBody(const std::string& token);

private:
    engine::ListenerId listener_ = 0;
    std::shared_ptr<PushModule*> token_ = std::make_shared<PushModule*>(this);
};

// The push module of this run.
PushModule& push();

}  // namespace vh
