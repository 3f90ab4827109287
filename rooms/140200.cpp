// The toilet of room 14 (view 2). While it has not been flushed (140209 at
// 0 or 1) the water, the mask of the cistern's front and the closed cistern
// are drawn over the objects; the flush (140209 := 2) sends the water down
// behind the mask, shrinking and fading; opening the cistern (140203 := 1)
// hides the closed lid. Reports act only on pictures drawn in this visit.
#include <memory>

#include "engine/tween/Tween.h"
#include "rooms/PlainRoom.h"
#include "rooms/RoomParts.h"

namespace vh::rooms {
namespace {

constexpr int64_t kFlush = 140209, kCistern = 140203;

class Toilet : public WeatherRoom {
    void onState(ObjectId id, int state) override {
        if (id == kFlush && state == 2) flush();
        if (id == kCistern && state == 1 && lid_) lid_->alpha = 0;
    }

    void ownCreate(const engine::SceneEvent&) override {
        const auto flushed = vhdb().getOggettoStato(kFlush);
        if (flushed != 0 && flushed != 1) return;
        water_ = sheetPicture(*this, "OB_14_D2_acqua_scarico");
        if (water_) {
            water_->x = 741;
            water_->y = 119;
            layer3->insert(water_);
        }
        if (auto mask = sheetPicture(*this, "OB_14_D2_maschera_sciacquone")) layer3->insert(mask);
        lid_ = sheetPicture(*this, "OB_14_D2_sciacquone_chiuso");
        if (lid_) {
            if (vhdb().getOggettoStato(kCistern).value_or(0) > 0) lid_->alpha = 0;
            layer3->insert(lid_);
        }
    }

    // The water runs down behind the mask.
    void flush() {
        if (!water_ || flushing_) return;
        flushing_ = true;
        water_->toBack();
        engine::tweens().to(water_, {{"y", 300}, {"xScale", 0.5}, {"yScale", 0.5}, {"alpha", 0.8}},
                            {.time = 2000, .onComplete = [this] {
                                 engine::tweens().to(water_, {{"y", 400}, {"xScale", 0.3}, {"yScale", 0.3}, {"alpha", 0}},
                                                     {.time = 1000});
                             }});
    }

    std::shared_ptr<engine::Image> water_, lid_;
    bool flushing_ = false;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_140200() { return std::make_unique<Toilet>(); }

}  // namespace vh::rooms
