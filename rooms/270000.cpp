// Frame 270000: the crypt, with its lamps puzzle and distant lightning.
#include "engine/loop/Loop.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "minigame/270000_lucerne_cripta/LucerneCripta.h"
#include "rooms/PuzzleHost.h"
#include "minigame/board/PuzzleSound.h"
#include "rooms/RoomParts.h"

namespace vh::rooms {

namespace {

// Hosts the lamps puzzle on layer0 and runs a lightning loop beside it. The atmosphere step
// prepares two hidden flash pictures and sets the first timer; each strike then plays thunder,
// sets the next timer and fades one picture out. The puzzle and the lightning share only the
// layer.
class CryptLamps : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::LucerneCripta puzzle_;
    Minigame& module() override { return puzzle_; }

protected:
    void ownConfigure() override {
        allowButtonPropagation = true;
    }
    std::shared_ptr<engine::Group> puzzleLayer() override { return layer0; }
    nlohmann::json startConfiguration() override { return minigame::LucerneCripta::startConfiguration(); }

    // The lightning views come from the frame's sheet the base has loaded
    // (not a second copy of it), under the lamps.
    void atmosphere() override {
        lampi_ = engine::Group::create(layer0.get());
        lampi_->x = 640;
        lampi_->y = 400;
        // The character at index 6 tells the two names apart: 'd' in lampo_dx, 's' in lampo_sx. A
        // picture that is not found is stored as null, which strike() allows for.
        for (const char* name : {"lampo_dx", "lampo_sx"}) {
            auto img = sheetPicture(*this, name);
            if (img) {
                img->x = img->y = 0;
                img->alpha = 0;
                lampi_->insert(img);
            }
            (name[6] == 'd' ? lampoDx_ : lampoSx_) = img;
        }
        strikeTimer_ = engine::timers().performWithDelay(engine::loop().random().range(5000, 10000), [this] { strike(); });
    }
    void worldEffects(GameStateWriter& w, nlohmann::json&) override {
        w.setState(270012, 0);
        for (int64_t o : {270008, 270009, 270010}) w.setState(o, -1);
    }

private:
    static constexpr const char* kLampoTag = "lampo";
    void strike() {
        auto& rnd = engine::loop().random();
        // One draw picks both sound and picture: 1 gives thunder 01 with lampoDx_, 2 gives thunder
        // 02 with lampoSx_.
        const bool right = rnd.range(1, 2) == 1;
        minigame::playPuzzleSound(right ? "rnd_thunder_lontano_01" : "rnd_thunder_lontano_02", 1);
        const int flashMs = rnd.range(400, 800);
        engine::timers().cancel(strikeTimer_);
        // The next strike is set before the picture is checked, so a missing picture costs only
        // its flash and the thunder goes on. The shortest gap, 5000 ms, far exceeds the longest
        // flash, 800 ms, so fades do not overlap.
        strikeTimer_ = engine::timers().performWithDelay(rnd.range(5000, 15000), [this] { strike(); });
        auto& img = right ? lampoDx_ : lampoSx_;
        if (!img) return;
        img->alpha = 0.8;
        engine::TweenOptions o;
        o.time = flashMs;
        o.easing = engine::easing::inOutBounce;
        o.tag = kLampoTag;
        engine::tweens().to(img, {{"alpha", 0}}, o);
    }
    std::shared_ptr<engine::Group> lampi_;
    std::shared_ptr<engine::Image> lampoDx_, lampoSx_;
    engine::TimerId strikeTimer_ = 0;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_270000() { return std::make_unique<CryptLamps>(); }

}  // namespace vh::rooms
