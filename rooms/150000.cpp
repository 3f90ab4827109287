// Room 15's main view, with the terrace door. Behind the frame picture: the
// terrace and the weather on it (splashes, rain, and drops on the glass
// while the door is shut). The room has its own lightning: every 5 to 15 s a
// thunder and a flash of the terrace and of the door as it stands now (open
// at 150013 = 2, else shut), with no darkness flash. Opening the door stops
// the drops and raises the rain loop to 0.3. The girl's ghost shows 500 ms
// after the entry while its flag 150032 is 0, once (a content line, as are
// the particle types of the weather); the timer is the visit's, so it never
// shows over another screen.
#include <memory>

#include "engine/particles/Particles.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"
#include "runtime/effects/ParticlePresets.h"
#include "runtime/sound/SoundDirector.h"

namespace vh::rooms {
namespace {

using namespace presets;

constexpr int64_t kDoor = 150013;
constexpr int kOpen = 2;
constexpr double kOpenRain = 0.3;
constexpr const char* kFlashTag = "lampo";
constexpr const char* kDrops = "E2";

class Room15 : public WeatherRoom {
    void onState(ObjectId id, int state) override {
        if (id != kDoor) return;
        if (state == kOpen) {
            engine::particles().stop(kDrops);
            sr().checkPioggia(kOpenRain);
        } else {
            engine::particles().start(kDrops);
        }
        door_ = state;
    }

    void ownCreate(const engine::SceneEvent&) override {
        door_ = vhdb().getOggettoStato(kDoor).value_or(0);
        addWeather();
        addTerrace();
        auto doors = engine::Group::create();
        doors->x = 640;
        doors->y = 400;
        layer3->insert(doors);
        closedFlash_ = flashPicture("lampo_porta_chiusa", doors);
        openFlash_ = flashPicture("lampo_porta_aperta", doors);
        strikeTimer_ = engine::timers().performWithDelay(random(5000, 10000), [this] { strike(); });
        if (door_ == kOpen) sr().checkPioggia(kOpenRain);
    }

    static int random(int a, int b) { return engine::loop().random().range(a, b); }

    // The emitters of the frame's particle lines, behind the terrace; the
    // drops on the glass only while the door is not open.
    void addWeather() {
        auto weather = engine::Group::create();
        auto& p = engine::particles();
        const auto add = [&](const char* name, double x, double y, double rotation, const char* type, double rate) {
            p.createEmitter(name, x, y, rotation, true);
            p.attach(name, type, rate, kShortRun);
            weather->insert(p.emitterGroup(name));
        };
        add("E1", 680, 490, 0, kSplats, 20);
        add(kDrops, 700, 300, 180, kScreenDrops, 35);
        add("E3", 650, 20, 170, kRain, 35);
        p.start("E1");
        p.start("E3");
        if (door_ < kOpen) p.start(kDrops);
        backgroundGroup->insert(0, weather);
        p.startUpdates();
    }

    // The terrace behind the weather, at the very back of the background.
    void addTerrace() {
        auto terrace = engine::Group::create();
        terrace->x = 640;
        terrace->y = 400;
        if (auto t = sheetPicture(*this, "OB_15_terrazzo")) {
            t->x = t->y = 0;
            terrace->insert(t);
        }
        terraceFlash_ = flashPicture("lampo_terrazzo", terrace);
        backgroundGroup->insert(0, terrace);
    }

    std::shared_ptr<engine::Image> flashPicture(const char* name, const std::shared_ptr<engine::Group>& group) {
        auto img = sheetPicture(*this, name);
        if (!img) return nullptr;
        img->x = img->y = 0;
        img->alpha = 0;
        group->insert(img);
        return img;
    }

    // One strike: the thunder, the next strike timed, the flash of the door
    // as it stands and of the terrace.
    void strike() {
        auto& rnd = engine::loop().random();
        gameUI().playAudio(rnd.uniform() < 0.5 ? "rnd_tuono_interno_1" : "rnd_tuono_interno_2", 1);
        const engine::Ms t = random(400, 800);
        if (strikeTimer_) engine::timers().cancel(strikeTimer_);
        strikeTimer_ = engine::timers().performWithDelay(random(5000, 15000), [this] { strike(); });
        for (const auto& img : {door_ == kOpen ? openFlash_ : closedFlash_, terraceFlash_}) {
            if (!img) continue;
            img->alpha = 0.8;
            engine::tweens().to(img, {{"alpha", 0}}, {.time = t, .easing = "inOutBounce", .tag = kFlashTag});
        }
    }

    int door_ = 0;
    std::shared_ptr<engine::Image> closedFlash_, openFlash_, terraceFlash_;
    engine::TimerId strikeTimer_ = 0;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_150000() { return std::make_unique<Room15>(); }

}  // namespace vh::rooms
