// The face panel of room 13 (view 1). Each eye shows once a rule has put it
// in place (130112 left, 130113 right); with both in place the eyes slide
// together and the mouth drops open, with the bag closed and the room music
// held, and then the panel is done: 130114 := 0, 130011 := 1, 130202 := -1
// and 130111 := -1, and the four pictures are hidden at every later visit.
//
// The sequence is the visit's: its tweens end with it. A player who leaves
// while it runs has seen it through as far as the game is concerned: the
// exit step writes the four states at once (the mouth's end never comes, so
// they are written exactly once) and gives the room music back before the
// next screen is built, so a menu that fades the music out finds it there.
#include <memory>

#include "engine/tween/Tween.h"
#include "rooms/RoomParts.h"
#include "runtime/sound/SoundDirector.h"

namespace vh::rooms {
namespace {

constexpr int64_t kLeftEye = 130112, kRightEye = 130113, kPanel = 130114;
constexpr engine::Ms kEyesTime = 1560, kMouthTime = 1750;
constexpr double kEyesX = 640, kMouthY = 410;

class FacePanel : public RoomScene {
    void onState(ObjectId id, int state) override {
        if ((id == kLeftEye || id == kRightEye) && state == 1) faceUpdate();
    }

    void onCreate(const engine::SceneEvent&) override {
        base_ = place("base_occhi", 640, 1, layer0);
        rightEye_ = place("occhio_dx", 620, 0, layer0);
        leftEye_ = place("occhio_sx", 624, 0, layer0);
        mouth_ = place("bocca", 640, 1, layer3);
        faceUpdate();
    }

    void onExit(const engine::SceneEvent&) override {
        if (running_) finish(false);
    }

    std::shared_ptr<engine::Image> place(const char* name, double x, double alpha,
                                         const std::shared_ptr<engine::Group>& layer) {
        auto img = sheetPicture(*this, name);
        if (!img) return nullptr;
        img->x = x;
        img->alpha = alpha;
        layer->insert(img);
        return img;
    }

    void faceUpdate() {
        const bool left = vhdb().getOggettoStato(kLeftEye) == 1;
        const bool right = vhdb().getOggettoStato(kRightEye) == 1;
        if (left && leftEye_) leftEye_->alpha = 1;
        if (right && rightEye_) rightEye_->alpha = 1;
        if (vhdb().getOggettoStato(kPanel) == 0) {
            for (const auto& img : {base_, rightEye_, leftEye_, mouth_})
                if (img) img->alpha = 0;
            return;
        }
        if (left && right) startSequence();
    }

    void startSequence() {
        if (running_) return;
        running_ = true;
        gameUI().closeInventory(500);
        sr().musicPause();
        auto& tw = engine::tweens();
        for (const auto& eye : {rightEye_, leftEye_})
            if (eye) tw.to(eye, {{"x", kEyesX}}, {.time = kEyesTime});
        if (mouth_)
            tw.to(mouth_, {{"y", kMouthY}},
                  {.time = kMouthTime, .delay = kEyesTime, .easing = "outCubic", .onComplete = [this] { finish(true); }});
        else
            finish(true);
    }

    // The panel is done. Shown: the frame is redrawn and the pictures are
    // hidden; leaving: the states are only written.
    void finish(bool shown) {
        running_ = false;
        writeStates(id, [] {
            setState(kPanel, 0);
            setState(130011, 1);
            setState(130202, -1);
            setState(130111, -1);
        });
        if (shown) faceUpdate();
        sr().musicResume();
    }

    std::shared_ptr<engine::Image> base_, rightEye_, leftEye_, mouth_;
    bool running_ = false;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_130100() { return std::make_unique<FacePanel>(); }

}  // namespace vh::rooms
