// The dust rooms: floating dust is the main atmosphere of 30000, 40000,
// Besides the dust a member may have thunder
// strikes (70000, 90000), animal cries (40000), a faster darkness pulse
// (30000) and the sound director's levels (70000, 90000).
#include <array>
#include <memory>

#include "rooms/RoomParts.h"
#include "runtime/effects/Thunder.h"
#include "runtime/effects/Tuono.h"
#include "runtime/sound/SoundDirector.h"

namespace vh::rooms {
namespace {

// One row per dust frame. Every row must give its dust; the strikes exist only when thunder holds
// a value, and a flag left out stays false.
struct DustRoom {
    int64_t frame;
    DustSpec dust;
    std::optional<ThunderSpec> thunder;
    bool gramophone = false, rain = false, fastPulse = false, animals = false;
};

// The last field of a DustSpec takes a function like this one, which edits the particle type it is
// handed in place. Rows with no change of their own give nullptr.
void smallMotes(engine::ParticleType& t) {
    t.scale = 0.1;
    t.scaleVariation = 0.1;
    t.maxScale = 0.2;
    t.radius = 40;
}
void wideMotes(engine::ParticleType& t) { t.radius = 100; }
void brightMotes(engine::ParticleType& t) {
    t.radius = 200;
    t.blendMode = engine::BlendMode::Add;
}

// The table is built on the first call and lives until the program ends, so the scenes can keep
// references to its rows. A new row needs the count 6 raised here and in the static below.
const std::array<DustRoom, 6>& dustRooms() {
    static const std::array<DustRoom, 6> t = {{
        {30000, {640, 400, 620, 300, 5, 10, std::nullopt, 10, smallMotes}, std::nullopt, false, false, true, false},
        {40000, {640, 400, 640, 500, 10, 15, std::nullopt, 10, nullptr}, std::nullopt, false, false, false, true},
        {50000, {640, 400, 570, 140, 10, 20, std::nullopt, 10, wideMotes}, std::nullopt, false, false, false, false},
        {50400, {640, 400, 640, 380, 10, 10, std::pair{950.0, 320.0}, 10, brightMotes}, std::nullopt, false, false, false,
         false},
        {70000, {640, 350, 340, 200, 8, 15, std::nullopt, 10, nullptr},
         ThunderSpec{{"rnd_thunder_lontano_01", "rnd_thunder_lontano_02"}, 50, 100, std::nullopt, std::nullopt}, true,
         false, false, false},
        {90000, {640, 150, 640, 200, 10, 11, std::nullopt, 10, nullptr},
         ThunderSpec{{"rnd_thunder_lontano_02", "rnd_thunder_vicino_01"}, 30, 70, std::nullopt, std::nullopt}, true, true,
         false, false},
    }};
    return t;
}

const DustRoom& dustRoom(int64_t frame) {
    for (const auto& r : dustRooms())
        if (r.frame == frame) return r;
    // A frame without a row gets the first one, 30000, with its small motes and fast pulse, and no
    // error is raised.
    return dustRooms().front();
}

class DustRoomScene : public RoomScene {
public:
    explicit DustRoomScene(const DustRoom& room) : room_(room) {}

private:
    void onCreate(const engine::SceneEvent&) override {
        // The darkness belongs to VHScene and may be null, hence the second test.
        if (room_.fastPulse && VHScene::darkness) {
            VHScene::darkness->pulseInTime = 1500;
            VHScene::darkness->pulseOutTime = 1500;
        }
        if (room_.gramophone) sr().checkGrammVolume();
        if (room_.rain) sr().checkPioggia();
        if (room_.thunder) startThunder(*this, layer3, *room_.thunder);
        addDustMotes(*this, room_.dust);
        // animals_ stays null in frames without cries, and the enter and exit steps rely on that
        // instead of asking the flag again.
        if (room_.animals) animals_ = thunder::init(animalCries(4));
    }
    void onEnter(const engine::SceneEvent&) override {
        if (animals_) thunder::start(animals_);
    }
    void onExit(const engine::SceneEvent&) override {
        // The strikes are cleaned only by a frame that started them.
        if (room_.thunder) tuono().clean();
        if (animals_) thunder::stop(animals_);
    }

    const DustRoom& room_;
    std::shared_ptr<thunder::Instance> animals_;
};

}  // namespace

// The id is pasted into the function's name and also used as the lookup key, so each line here
// needs a row with the same number in dustRooms().
#define VH_DUST_ROOM(id) \
    std::unique_ptr<engine::Scene> makeRoom_##id() { return std::make_unique<DustRoomScene>(dustRoom(id)); }
VH_DUST_ROOM(30000)
VH_DUST_ROOM(40000)
VH_DUST_ROOM(50000)
VH_DUST_ROOM(50400)
VH_DUST_ROOM(70000)
VH_DUST_ROOM(90000)
#undef VH_DUST_ROOM

}  // namespace vh::rooms
