// The gate with its loose bar (room 1, view 3): the storm with bolts and the
// night sky, and the bar that the player tears off by dragging it left and
// down by more than 300 units. A shorter drag, or a tap, lets it spring back
// with a click and a hint.
//
// The bar is an image button: once a touch began on it, it keeps that touch
// wherever the finger goes, so the drag can leave its small picture.
#include <cmath>
#include <memory>
#include <optional>

#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/timer/Timer.h"
#include "engine/widget/Widget.h"
#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"
#include "runtime/core/Settings.h"
#include "runtime/effects/Tuono.h"
#include "runtime/sound/SoundDirector.h"

namespace vh::rooms {
namespace {

constexpr double kTearDistance = 300;
constexpr double kMaxLean = -18;
constexpr engine::Ms kCreakPause = 1500;

// The storm is the frame's content lines; a strike also draws the bolts.
class Gate10300 : public WeatherRoom {
    FlashCallback thunderFlash() override {
        return [this](std::optional<engine::Ms>) { bolts_.strike(*this); };
    }

    void onWillEnter(const engine::SceneEvent&) override {
        if (vhdb().getOggettoStato(10304) == 0) makeBar();
    }

    void makeBar() {
        engine::ImageButtonOptions o;
        o.id = "sbarra";
        o.defaultFace = engine::ButtonFace::file(resourceFile("Grafica/NC_01_D3_sbarra_cancello.png"));
        o.width = 70;
        o.height = 150;
        o.onEvent = [this](engine::ImageButton&, const engine::TouchEvent& e) { onBarTouch(e); };
        bar_ = engine::ImageButton::create(o);
        if (!bar_) return;
        bar_->anchorX = 1;
        bar_->anchorY = 1;
        bar_->x = 923;
        bar_->y = 480;
        layer3->insert(bar_);
    }

    void onBarTouch(const engine::TouchEvent& e) {
        if (!bar_) return;
        switch (e.phase) {
            case engine::TouchPhase::Began:
                start_ = {e.x, e.y};
                return;
            case engine::TouchPhase::Moved:
                pull(e);
                return;
            default:
                release();
                return;
        }
    }

    void pull(const engine::TouchEvent& e) {
        if (!start_) start_ = {e.x, e.y};
        const double dx = e.x - start_->first, dy = e.y - start_->second;
        if (!(dx < 0 && dy > 0)) {
            bar_->rotation = 0;
            return;
        }
        const double d = std::hypot(dx, dy);
        if (d > kTearDistance) {
            bar_->rotation = kMaxLean;
            if (vhdb().getOggettoStato(10304) == 0) tearOff();
            return;
        }
        bar_->rotation = kMaxLean * d / kTearDistance;
        creak();
    }

    // The creak of the pull: once at the first pull of a drag, then again
    // 1500 ms after each creak has ended, for as long as the pull goes on.
    void creak() {
        engine::print("tira channel");
        if (!creaked_) {
            creaked_ = true;
            if (auto s = gameUI().playAudio("trg_01_sbarra_tirare")) creakChannel_ = s->channel;
            return;
        }
        const bool playing = creakChannel_ && engine::audio().isChannelActive(*creakChannel_);
        if (playing || creakRepeat_) return;
        creakRepeat_ = engine::timers().performWithDelay(kCreakPause, [this] {
            creakRepeat_ = 0;
            if (auto s = gameUI().playAudio("trg_01_sbarra_tirare")) creakChannel_ = s->channel;
        });
    }

    void cancelCreak() {
        if (creakRepeat_) engine::timers().cancel(creakRepeat_);
        creakRepeat_ = 0;
    }

    void release() {
        bar_->rotation = 0;
        gameUI().showText(settings.easy ? "135;136" : "135");
        gameUI().playAudio("trg_01_sbarra_click");
        cancelCreak();
        creakChannel_.reset();
        creaked_ = false;
        start_.reset();
    }

    void tearOff() {
        cancelCreak();
        gameUI().playAudio("trg_01_sbarra_staccata");
        // The bar leaves first, so the drag that tore it off has no further
        // effect: no click, no hint.
        auto bar = std::move(bar_);
        bar_.reset();
        holdTheTearingTouch();
        setState(10304, 1);
        VHScene::setOggettoInventario("sbarra_cancello", 1);
        bar->removeSelf();
    }

    // The rest of the touch that tore the bar off belongs to no hotspot: an
    // invisible cover over the frame takes it until the finger is lifted,
    // so its end cannot tap the gate or the padlock under the finger.
    void holdTheTearingTouch() {
        auto cover = engine::Rect::create(0, 0, 1280, 800);
        cover->name = "tearingTouch";
        cover->anchorX = 0;
        cover->anchorY = 0;
        cover->alpha = 0;
        cover->isHitTestable = true;
        std::weak_ptr<engine::Rect> weak = cover;
        cover->addTouchListener([weak](const engine::TouchEvent& e) {
            if (e.phase == engine::TouchPhase::Ended || e.phase == engine::TouchPhase::Cancelled)
                if (auto c = weak.lock()) c->removeSelf();
            return true;
        });
        layer3->insert(cover);
        engine::input().setFocus(cover);
    }

    StormBolts bolts_{400, 640, 1000};
    std::shared_ptr<engine::ImageButton> bar_;
    std::optional<std::pair<double, double>> start_;
    std::optional<int> creakChannel_;
    bool creaked_ = false;
    engine::TimerId creakRepeat_ = 0;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_10300() { return std::make_unique<Gate10300>(); }

}  // namespace vh::rooms
