// The pantry (room 6, main view): dust, thunder strikes with a flash picture
// of the frame's own, and a hook on a chain that swings, creaking at each
// turn, for as long as object 60006 is present.
#include <memory>

#include "engine/tween/Tween.h"
#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"
#include "runtime/effects/Tuono.h"
#include "runtime/sound/SoundDirector.h"

namespace vh::rooms {
namespace {

constexpr const char* kSwingTag = "gancio";
constexpr engine::Ms kSwingTime = 2000;

class Pantry60000 : public WeatherRoom {
    void onState(ObjectId id, int state) override {
        if (id == 60006 && state == -1 && hook_) {
            hook_->removeSelf();
            hook_.reset();
            engine::tweens().cancelTag(kSwingTag);
        }
    }

    // The rain, the dust and the thunder are the frame's content lines.
    void ownCreate(const engine::SceneEvent&) override {
        if (vhdb().getOggettoStato(60006) != -1) makeHook();
    }

    // The chain hangs from (1090, 0) and turns about that point.
    void makeHook() {
        hook_ = engine::Group::create();
        for (const char* path : {"Grafica/catena_dispensa.png", "Grafica/gancio_dispensa.png"}) {
            if (auto img = resourcePicture(path, 138, 742)) {
                img->y = 371;
                hook_->insert(img);
            }
        }
        hook_->x = 1090;
        hook_->y = 0;
        layer3->insert(hook_);
        muoviSx();
    }

    void swing(double volume, double rotation, void (Pantry60000::*next)()) {
        if (!hook_) return;
        engine::tweens().cancelTarget(hook_);
        static const char* const kCreaks[] = {"rnd_catena_1", "rnd_catena_2", "rnd_catena_3"};
        gameUI().playAudio(kCreaks[engine::loop().random().range(0, 2)], volume);
        engine::tweens().to(hook_, {{"rotation", rotation}},
                            {.time = kSwingTime, .easing = "inOutQuad", .tag = kSwingTag,
                             .onComplete = [this, next] { (this->*next)(); }});
    }
    void muoviSx() { swing(0.1, 0, &Pantry60000::muoviDx); }
    void muoviDx() { swing(0.05, -2, &Pantry60000::muoviSx); }

public:
    std::shared_ptr<engine::Group> hook_;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_60000() { return std::make_unique<Pantry60000>(); }

}  // namespace vh::rooms
