// The window of room 26: the storm behind the window is the frame's content
// lines; its own is the store link offered on the first visit.
#include <memory>

#include "engine/device/Device.h"
#include "engine/loop/Lifetime.h"
#include "engine/timer/Timer.h"
#include "rooms/PlainRoom.h"
#include "runtime/core/Testi.h"
#include "runtime/hud/GameUI.h"

namespace vh::rooms {
namespace {

constexpr engine::Ms kLinkDelay = 200;

// The store link: text 29 with the buttons 31 (open the store page, text 56
// on Apple builds and 57 on the others) and 30 (close). Only an http or
// https address is handed to the system.
void openStorePage() {
    const std::string url = testoLingua(isApple ? 56 : 57);
    if (!engine::Device::isWebAddress(url)) {
        engine::print("store link: \"" + url + "\" is not an http or https address; not opened");
        return;
    }
    engine::device().openURL(url);
}

class Window260000 : public WeatherRoom {
    void ownCreate(const engine::SceneEvent&) override { firstVisit_ = frame && frame->last_visit == 0; }

    void ownEnter(const engine::SceneEvent&) override {
        // The link is the visit's: leaving within the delay takes it along,
        // so it never shows over the next screen.
        if (firstVisit_)
            engine::timers().performWithDelay(kLinkDelay, [ref = live_.ref()] {
                if (auto* self = ref.get()) self->showLink();
            });
    }

    void onExit(const engine::SceneEvent&) override {
        // Its answers end with the visit: a link still open goes with it.
        if (linkShown_ && gameUI().popupShown()) gameUI().hidePopup();
    }

    void showLink() {
        gameUI().showPopup(testoLingua(29), testoLingua(31), testoLingua(30), [] { openStorePage(); }, [] {});
        linkShown_ = true;
    }

public:
    bool firstVisit_ = false, linkShown_ = false;
    engine::Liveness<Window260000> live_{this};
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_260000() { return std::make_unique<Window260000>(); }

}  // namespace vh::rooms
