// Frame 240400: the mortar and pestle. The frame owns the physics world of
// the visit: made paused at create (one velocity iteration, no continuous
// collision), run from the enter step, released at exit after the module's
// last save. The engine steps it; the frame adds no frame listener.
#include <memory>

#include "engine/physics/Physics.h"
#include "minigame/240400_mortaio/Mortaio.h"
#include "rooms/PuzzleHost.h"

namespace vh::rooms {

namespace {

constexpr engine::Ms kSaveAfterIngredient = 50;

class Mortar : public PuzzleHost {
public:
    // The puzzle of this visit, made and destroyed with the host.
    minigame::Mortaio puzzle_;
    Minigame& module() override { return puzzle_; }
    std::shared_ptr<engine::World> world;

protected:
    void atmosphere() override { world = engine::World::create(minigame::Mortaio::worldOptions()); }
    std::map<std::string, int> itemFlags() override {
        const auto it = frameParams.find("pestelloAttivo");
        return {{"pestelloAttivo", it != frameParams.end() && it->is_number() && *it == 1 ? 1 : 0}};
    }
    void adjustParams(MinigameParams& p) override { p.world = world; }
    void ownEnter(const engine::SceneEvent&) override {
        if (world) world->start();
    }
    void leaving() override {
        puzzle_.savePosition();
    }
    void onState(ObjectId objectId, int state) override {
        auto& m = puzzle_;
        const char* ingredient = nullptr;
        if (state == 1) {
            if (objectId == 240429) ingredient = "peyote";
            else if (objectId == 240431) ingredient = "mandragola";
            else if (objectId == 240430) ingredient = "fungo";
        }
        if (ingredient) {
            m.inserisciElemento(ingredient, 0, 1, 540, 400);
            engine::timers().performWithDelay(kSaveAfterIngredient, [this] { puzzle_.savePosition(); });
        } else if (objectId == 240411 && state == -1) {
            m.inserisciPestello();
        }
    }
    void onSolve() override {
        Minigame::playSound("sys_nuovo_oggetto", 0.6);
        Minigame::playSound(kSolvedJingle, 0.6);
        gameUI().addInventoryItem("composto", true);
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_240400() { return std::make_unique<Mortar>(); }

}  // namespace vh::rooms
