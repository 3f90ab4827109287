#pragma once
// The HUD `gameUI`: one display group above every scene for the whole run,
// and the front over its pieces, each with its own header and contract:
//
//   Curtain       the black curtain of the scene changes (Curtain.h)
//   HudControls   the back, menu, bag and book buttons, showing and hiding
//                 the HUD, the hardware keys (HudControls.h)
//   TextBox       the text box at the top of the view (TextBox.h)
//   Bag           the inventory strip, its selection and the pick-up
//                 flight (Bag.h)
//   MessagePopup  the question popup above everything (MessagePopup.h)
//   SoundPlayback the sound players and the soundtrack (sound/SoundPlayback.h)
//
// GameUI owns them and keeps the names the game calls them by: its members
// below are references to the pieces' fields, its functions forward to the
// pieces. A module that needs one piece alone includes that piece's header
// and reaches it through the header's own accessor (curtain(), bag(),
// textBox(), messagePopup(), hudControls(), soundPlayback()). The scene
// change (runtime/core/SceneChange.h) reaches the curtain through the
// SceneCurtain the curtain registers, and deferred work reaches the sound
// and the popup through the outlets the HUD lends (GameGeneration.h), so
// neither stands on the HUD.
//
// The HUD group, bottom to top: the curtain `fadeRect`, then the text box and
// the controls. It is hidden (alpha 0) until the first show(). From start-up
// it holds the curtain; draw() adds the text box and the controls (the
// opening cinematic calls it once).
//
// HUD coordinates: the HUD group lies at the top-left corner of the visible
// area (_viewOriginX, _viewOriginY); every position in the pieces is measured
// from that corner, _viewW x _viewH is the visible size and every HUD size is
// multiplied by `scale`. layout() puts the group and every control there
// from the view globals: draw() calls it, and so does every window resize
// (after the view globals are recorded again), so the HUD follows the
// visible area.
//
// Lifetimes: the HUD's own timers and tweens run in a detached scope, and
// their callbacks reach a piece only while it exists (engine::Liveness).
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/display/Display.h"
#include "engine/input/Input.h"
#include "engine/loop/Lifetime.h"
#include "engine/loop/Loop.h"
#include "engine/timer/Timer.h"
#include "engine/widget/Widget.h"
#include "runtime/core/Globals.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/Bag.h"
#include "runtime/hud/Curtain.h"
#include "runtime/hud/HudButtons.h"
#include "runtime/hud/HudControls.h"
#include "runtime/hud/HudTweens.h"
#include "runtime/hud/MessagePopup.h"
#include "runtime/hud/TextBox.h"
#include "runtime/sound/SoundPlayback.h"

namespace vh {

class GameUI {
public:
    // Creates the HUD group on top of the stage, hidden, with its curtain;
    // from then on it follows the display's window resizes.
    explicit GameUI(engine::Group& stage);
    ~GameUI();
    GameUI(const GameUI&) = delete;
    GameUI& operator=(const GameUI&) = delete;

    // The HUD group.
    std::shared_ptr<engine::Group> group;
    // The HUD scale, fixed when the module loads (HudControls::computeScale);
    // the pieces read it when they build and place their objects.
    double scale = computeScale();
    static double computeScale() { return HudControls::computeScale(); }

private:
    HudTweens tweens_;
    HudButtons buttons_;
    Curtain curtain_;
    SoundPlayback sound_;
    TextBox textBox_;
    Bag bag_;
    MessagePopup popup_;
    HudControls controls_;

public:
    // ---- the pieces --------------------------------------------------------
    Curtain& curtain() { return curtain_; }
    HudControls& controls() { return controls_; }
    TextBox& textBox() { return textBox_; }
    Bag& bag() { return bag_; }
    MessagePopup& popup() { return popup_; }
    SoundPlayback& sound() { return sound_; }

    // ---- building and placing ----------------------------------------------
    // Whether draw() has built the controls.
    bool drawn() const { return drawn_; }
    // Builds the text box, the controls, the bag and the popup, placed on
    // the view globals; once per run (a second call does nothing).
    void draw();
    // Puts the HUD group and every control on the view globals (nothing
    // before draw()). Bag slides under way end where they were going.
    void layout();

    // ---- the curtain (Curtain.h) --------------------------------------------
    std::shared_ptr<engine::Rect>& fadeRect = curtain_.fadeRect;
    engine::Ms& fadeInTime = curtain_.fadeInTime;
    engine::Ms& fadeOutTime = curtain_.fadeOutTime;
    bool& backButtonEnabled = curtain_.backButtonEnabled;
    void sceneFadeIn(std::function<void()> callback) { curtain_.sceneFadeIn(std::move(callback)); }
    // Every scene calls it in its enter step (the scene bases do).
    void sceneFadeOut() { curtain_.sceneFadeOut(); }
    void setBackButtonEnabled(bool enabled) { curtain_.setBackButtonEnabled(enabled); }

    // ---- the controls (HudControls.h, HudButtons.h) -------------------------
    std::shared_ptr<engine::DisplayObject>& backButton = buttons_.backButton;
    std::shared_ptr<engine::ImageButton>& menuButton = buttons_.menuButton;
    std::shared_ptr<engine::ImageButton>& bagClosedButton = buttons_.bagClosedButton;
    std::shared_ptr<engine::ImageButton>& bagOpenButton = buttons_.bagOpenButton;
    std::shared_ptr<engine::ImageButton>& bookButton = buttons_.bookButton;
    std::shared_ptr<engine::Image>& bookGlow = buttons_.bookGlow;
    std::shared_ptr<engine::Group>& tuttoTranneBoxTesto = controls_.tuttoTranneBoxTesto;
    void show(std::optional<engine::Ms> time = std::nullopt) { controls_.show(time); }
    void hide() { controls_.hide(); }
    void hideAllButBoxTesto(std::optional<engine::Ms> time = std::nullopt) { controls_.hideAllButBoxTesto(time); }
    void hideBackButton() { controls_.hideBackButton(); }
    void showBackButton() { controls_.showBackButton(); }
    void handleBack() { controls_.handleBack(); }
    void handleMenu() { controls_.handleMenu(); }
    void handleBook() { controls_.handleBook(); }
    void handleBag() { controls_.handleBag(); }
    void newClue() { controls_.newClue(); }
    void handleHWBack() { controls_.handleHWBack(); }
    bool onKeyEvent(const engine::KeyEvent& event) { return controls_.onKeyEvent(event); }

    // ---- the text box (TextBox.h) -------------------------------------------
    std::shared_ptr<engine::Group>& boxTesto = textBox_.boxTesto;
    std::shared_ptr<engine::Text>& boxTestoLabel = textBox_.boxTestoLabel;
    std::shared_ptr<engine::Rect>& boxTestoBgRect = textBox_.boxTestoBgRect;
    engine::TimerId& boxTestoTimer = textBox_.boxTestoTimer;
    bool showText(std::string_view idList) { return textBox_.showText(idList); }
    bool showText(int64_t textId) { return textBox_.showText(textId); }
    void hideTextBox() { textBox_.hideTextBox(); }
    std::optional<int64_t> shownTextId() const { return textBox_.shownTextId(); }
    int textWrapWidth() const { return textBox_.textWrapWidth(); }
    double textFontSize(std::string_view lang) const { return textBox_.textFontSize(lang); }

    // ---- the bag (Bag.h) ----------------------------------------------------
    std::string& inventoryItemSelected = bag_.inventoryItemSelected;
    engine::TimerId& autoCloseInvTimer = bag_.autoCloseInvTimer;
    InventoryStrip& inventory = bag_.inventory;
    std::shared_ptr<engine::Text>& itemDescription = bag_.itemDescription;
    engine::TimerId& itemDescriptionTimer = bag_.itemDescriptionTimer;
    std::shared_ptr<engine::Group>& popupOggettoInventario = bag_.popupOggettoInventario;
    std::deque<std::shared_ptr<engine::Image>>& popupOggettoInventarioItems = bag_.popupOggettoInventarioItems;
    void openInventory(std::optional<engine::Ms> time = std::nullopt) { bag_.openInventory(time); }
    void closeInventory(std::optional<engine::Ms> time = std::nullopt) { bag_.closeInventory(time); }
    void autoCloseInvTimerReset() { bag_.autoCloseInvTimerReset(); }
    std::optional<InventoryRow> getItemForKey(std::string_view key) const { return bag_.getItemForKey(key); }
    void addInventoryItem(const std::string& key, bool showPickupText = true) {
        bag_.addInventoryItem(key, showPickupText);
    }
    void removeInventoryItem(const std::string& key) { bag_.removeInventoryItem(key); }
    void reloadInventario() { bag_.reloadInventario(); }
    void inventorySelectionDraw() { bag_.inventorySelectionDraw(); }
    void showItemDescription(const std::string& textId) { bag_.showItemDescription(textId); }
    void showAddedInventoryItem(const std::string& key) { bag_.showAddedInventoryItem(key); }
    bool tapInventoryItem(const std::string& key) { return bag_.tapInventoryItem(key); }
    std::optional<engine::Bounds> inventoryItemBounds(const std::string& key) const {
        return bag_.inventoryItemBounds(key);
    }

    // ---- the message popup (MessagePopup.h) ---------------------------------
    std::shared_ptr<engine::Group>& msgPopupGrp = popup_.msgPopupGrp;
    std::shared_ptr<engine::Rect>& popupBlackBg = popup_.popupBlackBg;
    std::shared_ptr<engine::Group>& msgPopupBoxGrp = popup_.msgPopupBoxGrp;
    std::shared_ptr<engine::Image>& msgPopupImg = popup_.msgPopupImg;
    std::shared_ptr<engine::Text>& msgPopupmainTxt = popup_.msgPopupmainTxt;
    std::shared_ptr<engine::Group>& msgPopupDxGrp = popup_.msgPopupDxGrp;
    std::shared_ptr<engine::Group>& msgPopupSxGrp = popup_.msgPopupSxGrp;
    std::shared_ptr<engine::Rect>& msgPopupDxHotArea = popup_.msgPopupDxHotArea;
    std::shared_ptr<engine::Rect>& msgPopupSxHotArea = popup_.msgPopupSxHotArea;
    std::shared_ptr<engine::Text>& msgPopupDxTxt = popup_.msgPopupDxTxt;
    std::shared_ptr<engine::Text>& msgPopupSxTxt = popup_.msgPopupSxTxt;
    std::function<void()>& msgPopupSxCallback = popup_.msgPopupSxCallback;
    std::function<void()>& msgPopupDxCallback = popup_.msgPopupDxCallback;
    void showPopup(std::optional<std::string> text, std::optional<std::string> leftLabel,
                   std::optional<std::string> rightLabel, std::function<void()> leftCallback = {},
                   std::function<void()> rightCallback = {}) {
        popup_.showPopup(std::move(text), std::move(leftLabel), std::move(rightLabel), std::move(leftCallback),
                         std::move(rightCallback));
    }
    void hidePopup() { popup_.hidePopup(); }
    // Builds the popup above the HUD group (draw() calls it).
    void msgPopupInit() { popup_.init(group->parent()); }
    bool popupShown() const { return popup_.popupShown(); }
    bool pressPopupButton(bool left) { return popup_.pressPopupButton(left); }
    static std::string popupFontName() { return MessagePopup::popupFontName(); }

    // ---- sound playback and the soundtrack (sound/SoundPlayback.h) ----------
    static constexpr int kSoundtrackChannels = SoundPlayback::kSoundtrackChannels;
    std::string& audioExt = sound_.audioExt;
    std::map<std::string, std::map<std::string, engine::SoundHandle>>& soundArray = sound_.soundArray;
    std::vector<std::string>& soundtrackTable = sound_.soundtrackTable;
    std::string& soundtrackCurrent = sound_.soundtrackCurrent;
    int& soundtrackChannel = sound_.soundtrackChannel;
    engine::Ms& soundtrackFadeInTime = sound_.soundtrackFadeInTime;
    engine::Ms& soundtrackFadeOutTime = sound_.soundtrackFadeOutTime;
    std::optional<PlayedSound> playAudio(const std::string& name, double volume = 1,
                                         const std::string& folder = "Audio",
                                         std::optional<std::string> ext = std::nullopt,
                                         SoundCompletion onComplete = {}) {
        return sound_.playAudio(name, volume, folder, std::move(ext), std::move(onComplete));
    }
    std::optional<PlayedSound> loopAudio(const std::string& name, double volume = 1,
                                         const std::string& folder = "Audio",
                                         std::optional<std::string> ext = std::nullopt) {
        return sound_.loopAudio(name, volume, folder, std::move(ext));
    }
    engine::SoundHandle preloadAudio(const std::string& folder, const std::string& name,
                                     std::optional<std::string> ext = std::nullopt) {
        return sound_.preloadAudio(folder, name, std::move(ext));
    }
    void zizaDispose() { sound_.zizaDispose(); }
    bool playSoundtrack(std::optional<double> changeTrack = std::nullopt) {
        return sound_.playSoundtrack(changeTrack);
    }
    void playFromTracks(const std::vector<std::string>& tracks,
                        std::optional<std::string> excludedTrack = std::nullopt,
                        std::optional<engine::Ms> fadeIn = std::nullopt) {
        sound_.playFromTracks(tracks, std::move(excludedTrack), fadeIn);
    }
    void stopSoundtrack() { sound_.stopSoundtrack(); }
    static double currentAttenuation() { return SoundPlayback::currentAttenuation(); }
    static void setChannelVolumes() { SoundPlayback::setChannelVolumes(); }

private:
    static std::shared_ptr<engine::Group> makeGroup(engine::Group& stage);
    bool drawn_ = false;
    // The display whose resizes the HUD follows, and its listener.
    engine::Display* display_ = nullptr;
    uint64_t resizeListener_ = 0;
    engine::Liveness<GameUI> live_{this};
};

// The HUD of this run.
GameUI& gameUI();
// Whether the HUD exists (after start-up).
bool hasGameUI();

}  // namespace vh
