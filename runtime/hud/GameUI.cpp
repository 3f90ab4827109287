#include "runtime/hud/GameUI.h"

#include "engine/loop/Lifetime.h"
#include "engine/widget/Widget.h"
#include "runtime/core/GameGeneration.h"

namespace vh {

namespace {

// The HUD of this run.
GameUI* g_current = nullptr;

}  // namespace

std::shared_ptr<engine::Group> GameUI::makeGroup(engine::Group& stage) {
    auto g = engine::Group::create();
    g->name = "gameUI";
    g->alpha = 0;   // hidden until the first show()
    stage.insert(g);
    return g;
}

GameUI::GameUI(engine::Group& stage)
    : group(makeGroup(stage)),
      curtain_(*group),
      textBox_(tweens_, scale),
      bag_(tweens_, buttons_, textBox_, scale),
      controls_(*group, scale, tweens_, buttons_, curtain_, bag_, popup_, sound_) {
    g_current = this;
    lendHudOutlets(this, {[this](const std::string& name, double volume) { playAudio(name, volume); },
                          [this](const std::string& text, const std::string& left, const std::string& right,
                                 std::function<void()> leftAction, std::function<void()> rightAction) {
                              showPopup(text, left, right, std::move(leftAction), std::move(rightAction));
                          }});
    if (engine::Display::exists()) {
        // The HUD is the run's: its listener belongs to no scene.
        engine::Lifetime::Detached runLong;
        display_ = &engine::Display::current();
        resizeListener_ = onViewChange([ref = live_.ref()] {
            if (GameUI* self = ref.get()) self->layout();
        });
    }
}

GameUI::~GameUI() {
    if (g_current == this) g_current = nullptr;
    withdrawHudOutlets(this);
    if (resizeListener_ && engine::Display::exists() && &engine::Display::current() == display_)
        display_->removeResizeListener(resizeListener_);
    if (group) group->removeSelf();
}

GameUI& gameUI() {
    if (!g_current) throw engine::Error("gameUI used before the start-up made it");
    return *g_current;
}

bool hasGameUI() { return g_current != nullptr; }

// Each piece's header offers its piece of the run's HUD, so that a module
// using one piece includes that piece alone.
Bag& bag() { return gameUI().bag(); }
TextBox& textBox() { return gameUI().textBox(); }
MessagePopup& messagePopup() { return gameUI().popup(); }
HudControls& hudControls() { return gameUI().controls(); }
SoundPlayback& soundPlayback() { return gameUI().sound(); }

bool hasSoundPlayback() { return hasGameUI(); }

void GameUI::draw() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    if (drawn_) return;
    drawn_ = true;

    // The text box with an empty label, the controls with the strip among
    // them, the popup above the HUD group; each on the view globals.
    textBox_.build();
    controls_.build();
    bag_.build(*controls_.tuttoTranneBoxTesto);
    popup_.init(group->parent());

    // States, then the text box and the controls into the HUD group, over
    // the curtain.
    boxTesto->alpha = 0;
    inventory.closed = true;
    if (menuButton) menuButton->alpha = 0;
    if (backButton) backButton->alpha = 0;
    if (bagOpenButton) bagOpenButton->alpha = 0;
    if (bagClosedButton) bagClosedButton->alpha = 1;
    if (bookGlow) bookGlow->alpha = 0;
    group->insert(boxTesto);
    group->insert(tuttoTranneBoxTesto);
    layout();
}

void GameUI::layout() {
    if (!drawn_) return;
    group->x = _viewOriginX;
    group->y = _viewOriginY;
    textBox_.place();
    controls_.place();
    bag_.place();
}

}  // namespace vh
