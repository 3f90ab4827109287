// The mirror of room 15 (view 1). Once its curtain can be moved (150111 at
// -1) the player drags it about; a long enough drag (the touch x values of
// its moves adding up to 75000) earns, at the release, the mirror's clue:
// the ghost of 150000 is armed (150032 := 0), the book lights up, page 34
// goes into it, the achievement "slideSpecchio" is unlocked and the frame's
// record keeps `indizioDato`. The clue is given once: later drags and
// releases, in this visit or later ones, give nothing more.
#include <algorithm>
#include <memory>

#include "runtime/online/gn.h"
#include "engine/input/Input.h"
#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"

namespace vh::rooms {
namespace {

constexpr int64_t kCurtainObject = 150111, kGhostFlag = 150032, kFrame = 150100;
constexpr double kThreshold = 75000;
constexpr double kMinX = 50, kMaxX = 1200, kMinY = 50, kMaxY = 600;
constexpr const char* kClueKey = "indizioDato";

class Mirror : public WeatherRoom {
    void onState(ObjectId id, int state) override {
        if (id == kCurtainObject && state == -1) activate();
    }

    void ownCreate(const engine::SceneEvent&) override {
        curtain_ = sheetPicture(*this, "OB_15_D1_tenda");
        if (curtain_) {
            curtain_->x = 450;
            curtain_->y = 400;
            curtain_->alpha = 0;
            layer3->insert(curtain_);
        }
        const auto given = frameParams.find(kClueKey);
        clueGiven_ = given != frameParams.end() && given->is_boolean() && given->get<bool>();
        if (vhdb().getOggettoStato(kCurtainObject) == -1) activate();
    }

    void activate() {
        if (!curtain_ || active_) return;
        active_ = true;
        curtain_->alpha = 1;
        curtain_->addTouchListener([this](const engine::TouchEvent& e) {
            drag(e);
            return true;
        });
    }

    void drag(const engine::TouchEvent& e) {
        if (!curtain_) return;
        if (e.phase == engine::TouchPhase::Began) {
            engine::input().setFocus(curtain_, e.id);
            offsetX_ = curtain_->x - e.x;
            offsetY_ = curtain_->y - e.y;
        } else if (e.phase == engine::TouchPhase::Moved) {
            curtain_->x = e.x + offsetX_;
            curtain_->y = e.y + offsetY_;
            if (!clueGiven_ && !thresholdReached_) {
                if (sum_ < kThreshold) sum_ += e.x;
                else thresholdReached_ = true;
            }
            curtain_->x = std::clamp(curtain_->x.value(), kMinX, kMaxX);
            curtain_->y = std::clamp(curtain_->y.value(), kMinY, kMaxY);
        } else if (e.phase == engine::TouchPhase::Ended || e.phase == engine::TouchPhase::Cancelled) {
            engine::input().setFocus(nullptr, e.id);
            if (!clueGiven_ && thresholdReached_) giveClue();
        }
    }

    void giveClue() {
        clueGiven_ = true;
        setState(kGhostFlag, 0);
        gameUI().newClue();
        VHScene::addPagine("34");
        unlockAchievement("slideSpecchio");
        frameParams = nlohmann::json{{kClueKey, true}};
        vhdb().setFrameParams(kFrame, frameParams);
    }

    std::shared_ptr<engine::Image> curtain_;
    bool active_ = false, clueGiven_ = false, thresholdReached_ = false;
    double offsetX_ = 0, offsetY_ = 0, sum_ = 0;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_150100() { return std::make_unique<Mirror>(); }

}  // namespace vh::rooms
