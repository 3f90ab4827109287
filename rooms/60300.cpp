// The cold room of the pantry (room 6, view 3). Behind the frame picture:
// the inside of the cold room with a teddy bear whose picture follows object
// A thermostat lever, once a rule has put it in place (60302 at 1 or
// 2), is dragged down until it locks; then frost fills the cold room, a clue
// fades in, the bear smiles its last smile, and the HUD stays hidden for
// 7800 ms. The frost is the frame's particle line (the Clouds preset made
// into slow, additive smoke).
//
// Writes that must land whatever the player does (the states of the lock's
// end, at 7800 ms) go through afterFrame, which redraws the frame when it is
// still shown; the sounds and the HUD's return belong to the visit and go
// with it.
#include <algorithm>
#include <array>
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"
#include "runtime/core/GameGeneration.h"
#include "runtime/effects/ParticlePresets.h"

namespace vh::rooms {
namespace {

constexpr int64_t kLeverObject = 60302, kBear = 60303;
constexpr double kRestX = 650, kRestY = 400, kLockX = 637, kLockY = 526, kTopY = 298, kRightX = 660;
constexpr engine::Ms kClueDelay = 6000, kClueFade = 1800, kHudBack = 7800;
constexpr const char* kSmileTag = "sorriso";

class ColdRoom60300 : public WeatherRoom {
    void onState(ObjectId id, int state) override {
        if (id == kLeverObject && state == 1) {
            disegnaLeva(1);
            gameUI().closeInventory();
        }
    }

    void ownCreate(const engine::SceneEvent&) override {
        coldRoom_ = engine::Group::create();
        coldRoom_->x = 640;
        coldRoom_->y = 400;
        backGroup->insert(coldRoom_);
        if (auto inside = atOrigin(sheetPicture(*this, "OB_06_D3_interno_cella_frigo"))) coldRoom_->insert(inside);
        bearGroup_ = engine::Group::create();
        coldRoom_->insert(bearGroup_);
        mostraOrsetto();

        auto& p = engine::particles();
        p.createEmitter("E2", -70, 400, -90, true);
        p.attach("E2", presets::kClouds, 4, presets::kLongRun);
        coldRoom_->insert(p.emitterGroup("E2"));

        clue_ = atOrigin(sheetPicture(*this, "OB_06_D3_indizio"));
        if (clue_) {
            clue_->alpha = 0;
            coldRoom_->insert(clue_);
        }
        const int s = vhdb().getOggettoStato(kLeverObject).value_or(0);
        if (s == 3) {
            if (clue_) clue_->alpha = 1;
            p.start("E2");
            p.startUpdates();
        }
        scrape_ = gameUI().loopAudio("trg_termostato_loop", 0.2);
        if (s > 0) disegnaLeva(s);
    }

    // A sheet picture placed on its painted place inside the cold room group,
    // which stands at the canvas centre.
    static std::shared_ptr<engine::Image> atOrigin(std::shared_ptr<engine::Image> img) {
        if (img) img->x = img->y = 0;
        return img;
    }

    void disegnaOrsetto() {
        const std::array<const char*, 3> names = {"OB_06_D3_orsetto_seduto", "OB_06_D3_orsetto_appeso1",
                                                  "OB_06_D3_orsetto_appeso2"};
        for (size_t i = 0; i < 3; ++i) {
            bears_[i] = atOrigin(sheetPicture(*this, names[i]));
            if (!bears_[i]) continue;
            bears_[i]->alpha = 0;
            bearGroup_->insert(bears_[i]);
        }
        drawn_ = true;
    }

    void mostraOrsetto() {
        if (!drawn_) disegnaOrsetto();
        const int n = vhdb().getOggettoStato(kBear).value_or(0) + 1;
        if (n >= 1 && n <= 3 && bears_[static_cast<size_t>(n - 1)]) bears_[static_cast<size_t>(n - 1)]->alpha = 1;
        if (n == 3) smile();
    }

    void smile() {
        auto smile1 = atOrigin(sheetPicture(*this, "OB_06_D3_orsetto_sorriso1"));
        auto smile2 = atOrigin(sheetPicture(*this, "OB_06_D3_orsetto_sorriso2"));
        if (smile1) bearGroup_->insert(smile1);
        if (smile2) bearGroup_->insert(smile2);
        gameUI().playAudio("trg_orso_frigo", 1);
        auto fadeBear = [this] { engine::tweens().to(bearGroup_, {{"alpha", 0}}, {.time = 300, .tag = kSmileTag}); };
        if (smile2)
            engine::tweens().to(smile2, {{"y", smile2->y + 10}},
                                {.time = 350, .easing = "continuousLoop", .tag = kSmileTag, .onComplete = fadeBear});
        else
            fadeBear();
        setState(kBear, -1);
    }

    // The thermostat lever, drawn once a visit: locked at state 3, else
    // ready to be dragged.
    void disegnaLeva(int s) {
        if (lever_) return;
        lever_ = sheetPicture(*this, "OB_06_D3_termostato");
        if (!lever_) return;
        layer3->insert(lever_);
        if (s == 3) {
            lever_->x = kLockX;
            lever_->y = kLockY;
            return;
        }
        lever_->x = kRestX;
        lever_->y = kRestY;
        lever_->addTouchListener([this](const engine::TouchEvent& e) {
            slide(e);
            return true;
        });
    }

    void slide(const engine::TouchEvent& e) {
        switch (e.phase) {
            case engine::TouchPhase::Began:
                dragging_ = true;
                lastY_ = e.y;
                engine::input().setFocus(lever_, e.id);
                if (returnTween_) engine::tweens().cancel(returnTween_);
                returnTween_ = 0;
                return;
            case engine::TouchPhase::Moved: {
                if (!dragging_) return;   // a move of a touch the lever never saw begin
                playSound();
                const double dy = e.y - lastY_;
                lastY_ = e.y;
                lever_->y = std::clamp(lever_->y + dy, kTopY, kLockY);
                lever_->x = std::min(lever_->x - dy / 10, kRightX);
                if (lever_->x < kLockX) lock(e.id);
                return;
            }
            default:
                if (!dragging_) return;
                dragging_ = false;
                engine::input().setFocus(nullptr, e.id);
                returnTween_ = engine::tweens().to(lever_, {{"x", kRestX}, {"y", kRestY}}, {.time = 500});
                gameUI().playAudio("trg_termostato_ritorno", 0.5);
                return;
        }
    }

    // The scrape sounds while the lever moves and stops 100 ms after the
    // last move.
    void playSound() {
        if (!scrape_) return;
        if (pauseTimer_) engine::timers().cancel(pauseTimer_);
        const int ch = scrape_->channel;
        pauseTimer_ = engine::timers().performWithDelay(100, [this, ch] {
            pauseTimer_ = 0;
            engine::audio().pause(ch);
        });
        engine::audio().resume(ch);
    }

    void lock(int touchId) {
        lever_->x = kLockX;
        lever_->y = kLockY;
        dragging_ = false;
        writeStates(id, [] {
            setState(kLeverObject, 3);
            setState(60201, 1);
            setState(kBear, 2);
        });
        lever_->clearTouchListeners();
        engine::input().setFocus(nullptr, touchId);
        freeze();
    }

    void freeze() {
        gameUI().hide();
        engine::particles().start("E2");
        engine::particles().startUpdates();
        if (clue_)
            clueFade_ = engine::tweens().to(clue_, {{"alpha", 1}},
                                            {.time = kClueFade, .delay = kClueDelay, .easing = "inCubic",
                                             .onComplete = [this] {
                                                 clueFade_ = 0;
                                                 mostraOrsetto();
                                             }});
        gameUI().playAudio("trg_freeze", 1);
        afterFrame(kHudBack, [](GameStateWriter& w) {
            w.setState(60025, 1);
            w.setState(60301, 1);
        });
        engine::timers().performWithDelay(kHudBack, [] {
            gameUI().show();
        });
    }

public:
    std::shared_ptr<engine::Group> coldRoom_, bearGroup_;
    std::array<std::shared_ptr<engine::Image>, 3> bears_{};
    bool drawn_ = false;
    std::shared_ptr<engine::Image> clue_, lever_;
    std::optional<PlayedSound> scrape_;
    engine::TimerId pauseTimer_ = 0;
    engine::TweenId clueFade_ = 0, returnTween_ = 0;
    bool dragging_ = false;
    double lastY_ = 0;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_60300() { return std::make_unique<ColdRoom60300>(); }

}  // namespace vh::rooms
