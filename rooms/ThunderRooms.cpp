// The thunder rooms and the plain rooms of rooms 1 to 10.
//
// A thunder room's only atmosphere of its own is the thunder strikes, with
// the sound director's interior rain level for the view and, in two frames,
// the gramophone's levels; the main door view 10200 also flashes a lit
// closed door while the door was shut at entry. A plain room adds nothing to
// the room scene base.
#include <array>
#include <memory>

#include "engine/tween/Tween.h"
#include "rooms/RoomParts.h"
#include "runtime/effects/Tuono.h"
#include "runtime/sound/SoundDirector.h"

namespace vh::rooms {
namespace {

// When a frame sets the gramophone's levels: not at all, before or after the
// strikes start.
enum class Gramophone { None, BeforeThunder, AfterThunder };

struct ThunderRoom {
    int64_t frame;
    ThunderSpec thunder;
    bool asksRain;
    Gramophone gramophone;
};

const std::vector<std::string> kInterior = {"rnd_tuono_interno_1", "rnd_tuono_interno_2"};
const std::vector<std::string> kGreenhouse = {"rnd_tuono_interno_1", "rnd_tuono_interno_2", "rnd_thunder_serra_01",
                                              "rnd_thunder_serra_02"};
const std::vector<std::string> kNear = {"rnd_thunder_vicino_01", "rnd_thunder_vicino_02"};
const std::vector<std::string> kFarAndNear = {"rnd_thunder_lontano_02", "rnd_thunder_vicino_01"};

const std::array<ThunderRoom, 8>& thunderRooms() {
    static const std::array<ThunderRoom, 8> t = {{
        {10200, {{}, 50, 100, std::nullopt, std::nullopt}, false, Gramophone::None},
        {60100, {kNear, 50, 100, std::nullopt, std::nullopt}, false, Gramophone::None},
        {80200, {kGreenhouse, 30, 80, 20000, std::nullopt}, true, Gramophone::None},
        {80400, {kGreenhouse, 30, 80, 20000, std::nullopt}, true, Gramophone::None},
        {90200, {kFarAndNear, 30, 100, std::nullopt, std::nullopt}, true, Gramophone::None},
        {90300, {kFarAndNear, 30, 70, std::nullopt, std::nullopt}, true, Gramophone::None},
        {100000, {kInterior, 30, 80, 20000, std::nullopt}, true, Gramophone::AfterThunder},
        {100100, {kInterior, 30, 80, 20000, std::nullopt}, true, Gramophone::BeforeThunder},
    }};
    return t;
}

const ThunderRoom& thunderRoom(int64_t frame) {
    for (const auto& r : thunderRooms())
        if (r.frame == frame) return r;
    return thunderRooms().front();
}

class ThunderRoomScene : public RoomScene {
public:
    explicit ThunderRoomScene(const ThunderRoom& room) : room_(room) {}

protected:
    void onCreate(const engine::SceneEvent&) override {
        if (room_.asksRain) sr().checkPioggia();
        if (room_.gramophone == Gramophone::BeforeThunder) sr().checkGrammVolume();
        startThunder(*this, layer3, room_.thunder, flashCallback());
        if (room_.gramophone == Gramophone::AfterThunder) sr().checkGrammVolume();
    }
    void onExit(const engine::SceneEvent&) override { tuono().clean(); }

    // The darkness flash, unless the frame has its own.
    virtual FlashCallback flashCallback() { return {}; }

    const ThunderRoom& room_;
};

// The main door: while the door was shut at entry, every strike also lights
// the closed door over the lit view.
class MainDoor10200 : public ThunderRoomScene {
public:
    MainDoor10200() : ThunderRoomScene(thunderRoom(10200)) {}

private:
    void onCreate(const engine::SceneEvent& e) override {
        doorShut_ = vhdb().getOggettoStato(10201) == 0;
        litDoor_ = sheetPicture(*this, "lampo_porta_chiusa");
        if (litDoor_) {
            litDoor_->alpha = 0;
            layer3->insert(litDoor_);
        }
        ThunderRoomScene::onCreate(e);
    }

    FlashCallback flashCallback() override {
        return [this](std::optional<engine::Ms>) {
            if (doorShut_ && litDoor_) {
                litDoor_->toFront();
                engine::print("lampoSpeed " + std::to_string(tuono().lampoSpeed));
                litDoor_->alpha = 0.8;
                engine::tweens().to(litDoor_, {{"alpha", 0}},
                                    {.time = tuono().lampoSpeed, .easing = "inOutBounce", .tag = Darkness::kFlashTag});
            }
            if (auto flash = darknessFlash()) flash(std::nullopt);
        };
    }

    bool doorShut_ = false;
    std::shared_ptr<engine::Image> litDoor_;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_10200() { return std::make_unique<MainDoor10200>(); }

#define VH_THUNDER_ROOM(id) \
    std::unique_ptr<engine::Scene> makeRoom_##id() { return std::make_unique<ThunderRoomScene>(thunderRoom(id)); }
VH_THUNDER_ROOM(60100)
VH_THUNDER_ROOM(80200)
VH_THUNDER_ROOM(80400)
VH_THUNDER_ROOM(90200)
VH_THUNDER_ROOM(90300)
VH_THUNDER_ROOM(100000)
VH_THUNDER_ROOM(100100)
#undef VH_THUNDER_ROOM

// The plain rooms: the room scene base alone.
#define VH_PLAIN_ROOM(id) \
    std::unique_ptr<engine::Scene> makeRoom_##id() { return std::make_unique<RoomScene>(); }
VH_PLAIN_ROOM(30200)
VH_PLAIN_ROOM(30300)
VH_PLAIN_ROOM(40100)
VH_PLAIN_ROOM(50200)
VH_PLAIN_ROOM(50300)
VH_PLAIN_ROOM(70400)
#undef VH_PLAIN_ROOM

}  // namespace vh::rooms
