#pragma once
// The HUD `gameUI`: one display group above every scene for the whole run.
// From start-up it holds the black curtain of the scene changes; the HUD's
// controls are added by draw() (the opening cinematic calls it once).
//
// The HUD group, bottom to top: the curtain `fadeRect`, then the text box and
// the controls. It is hidden (alpha 0) until the first show().
//
// HUD coordinates: draw() moves the HUD group to the top-left corner of the
// visible area (_viewOriginX, _viewOriginY); every position below is measured
// from that corner, _viewW x _viewH is the visible size and every HUD size is
// multiplied by `scale`.
//
// The module also carries the game's sound playback (the audio channel plan,
// playAudio / loopAudio with their cache, the soundtrack on channels 1 and 2)
// and the message popup, a group of its own above the HUD group.
//
// Lifetimes: timers, tweens and sound completions started by the HUD reach
// it through a weak token, so nothing of it runs once the HUD is destroyed.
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
#include "runtime/core/VHDB.h"

namespace vh {

class GameUI;

// A scene that attenuates the soundtrack: the room scenes set the field from
// their frame row's `volume` in their will-enter step. The soundtrack plays at
// volumeMusic x the current scene's attenuation; a scene that is not one of
// these (the menu, the opening cinematic) counts as 1.
class AttenuatedScene {
public:
    virtual ~AttenuatedScene() = default;
    double attenuazioneBackgroundAudio = 1;
};

// A sound started by playAudio / loopAudio: its channel (3..32) and the
// loaded sound. Both belong to the caller from then on.
struct PlayedSound {
    int channel = 0;
    engine::SoundHandle sound;
};

// Completion of a sound played by playAudio: `completed` true when it played
// to its end, false when it was stopped.
using SoundCompletion = std::function<void(const engine::AudioCompletion&)>;

// The inventory strip at the bottom of the view and the state of the bag.
struct InventoryStrip {
    // The strip group (scaled by the HUD scale), child of the controls group.
    std::shared_ptr<engine::Group> group;
    // The held rows in the order of `posizione`, as last read.
    std::vector<InventoryRow> items;
    // True while the bag is closed.
    bool closed = true;
    // The arrows over the window's ends: they only show that more items lie
    // to the left or right.
    std::shared_ptr<engine::ImageButton> inventoryPrevButton, inventoryNextButton;
    // The scrolling window (780 x 104 strip units) and the slot group in it.
    std::shared_ptr<engine::ScrollView> scrollView;
    std::shared_ptr<engine::Group> slotGroup;
    // The strip's frame picture behind the window.
    std::shared_ptr<engine::Image> container;
    // Slot groups in order (at least 6), each with its glow and item button
    // when it holds an item.
    struct Slot {
        std::shared_ptr<engine::Group> group;
        std::shared_ptr<engine::Image> glow;           // null for an empty slot
        std::shared_ptr<engine::ImageButton> button;   // null for an empty slot
        std::string key;                               // "" for an empty slot
    };
    std::vector<Slot> slots;
    // Places of the strip's top-left corner (HUD coordinates).
    double closedX = 0, openX = 0, y = 0;
};

class GameUI {
public:
    // Creates the HUD group on top of the stage, hidden, with its curtain.
    explicit GameUI(engine::Group& stage);
    ~GameUI();
    GameUI(const GameUI&) = delete;
    GameUI& operator=(const GameUI&) = delete;

    // ---- the HUD group -------------------------------------------------
    std::shared_ptr<engine::Group> group;

    // ---- scene change handshake ---------------------------------------
    // The curtain: black, 1280 x 800, top-left at (0, 0) of the HUD group,
    // its first and lowest child, alpha 0 at start.
    std::shared_ptr<engine::Rect> fadeRect;
    engine::Ms fadeInTime = 250;    // closing
    engine::Ms fadeOutTime = 250;   // opening
    // True from an accepted request until the curtain has opened again.
    bool isChangingScene = false;

    // Closes the curtain, then (100 ms after it is black) calls callback.
    // Dropped with "Cambio scena già in corso" while a change is under way.
    void sceneFadeIn(std::function<void()> callback);
    // Opens the curtain, clears the busy flag when open, and enables the back
    // button 300 ms after the call. Every scene calls it in its enter step.
    void sceneFadeOut();

    // ---- back button --------------------------------------------------
    // The back button (made by draw(); null before), an engine::ImageButton.
    // While disabled it stays visible but ignores taps.
    std::shared_ptr<engine::DisplayObject> backButton;
    bool backButtonEnabled = true;
    void setBackButtonEnabled(bool enabled);

    // =====================================================================
    // HUD layout, buttons and keys
    // =====================================================================

    // The HUD scale, fixed when the module loads: 0.8 on an iPad and, on
    // Google builds, on displays more than 5 inches wide or high; else 1.
    double scale = computeScale();
    static double computeScale();

    // Whether draw() has built the controls.
    bool drawn() const { return drawn_; }

    // The text box group (second in the HUD group) and the controls group
    // (third): every control but the text box.
    std::shared_ptr<engine::Group> boxTesto;
    std::shared_ptr<engine::Group> tuttoTranneBoxTesto;

    std::shared_ptr<engine::ImageButton> menuButton;
    std::shared_ptr<engine::ImageButton> bagClosedButton;
    std::shared_ptr<engine::ImageButton> bagOpenButton;
    std::shared_ptr<engine::ImageButton> bookButton;
    // Laid exactly over the book button; alpha 1 from a new clue page until
    // the book is opened.
    std::shared_ptr<engine::Image> bookGlow;

    // Builds the controls at the view globals and `scale`; once per run (a
    // second call does nothing).
    void draw();
    // Resets the bag (closed, nothing selected) and fades the HUD group and
    // the controls group in over `time` (500 ms when absent, 0 at once).
    void show(std::optional<engine::Ms> time = std::nullopt);
    // Fades the whole HUD group out over 500 ms.
    void hide();
    // Fades the controls group out over `time` (500 when absent, 0 at once),
    // leaving the text box.
    void hideAllButBoxTesto(std::optional<engine::Ms> time = std::nullopt);
    // Fade the back button out or in over 200 ms (the room scene base calls
    // one of them in every will-enter step).
    void hideBackButton();
    void showBackButton();

    // The buttons' actions.
    void handleBack();
    void handleMenu();
    void handleBook();
    void handleBag();
    // A new clue page: glow on, bag open (auto-close restarted), sound.
    void newClue();

    // The hardware back key: to the menu, and in the menu the quit popup.
    void handleHWBack();
    // The hardware key listener (registered on Android when the module
    // loads). True when the key was consumed.
    bool onKeyEvent(const engine::KeyEvent& event);

    // =====================================================================
    // Text box
    // =====================================================================

    // The label and the band behind it (null until the first text).
    std::shared_ptr<engine::Text> boxTestoLabel;
    std::shared_ptr<engine::Rect> boxTestoBgRect;
    // The pending hide of the current text (0: none).
    engine::TimerId boxTestoTimer = 0;

    // Shows one text of a list of text ids joined by ";" (one drawn at
    // random), in the player's language, for its `durata`. False when the
    // list holds no id; true otherwise (also when the text could not be
    // shown: the current text then stays).
    bool showText(std::string_view idList);
    bool showText(int64_t textId);
    // Fades the box out in 50 ms.
    void hideTextBox();
    // The text id shown now: set by showText, none once the box is hidden
    // (alpha 0 or fading out).
    std::optional<int64_t> shownTextId() const;
    // The wrap width in characters and the font size for a language.
    int textWrapWidth() const;
    double textFontSize(std::string_view lang) const;

    // =====================================================================
    // Inventory bag
    // =====================================================================

    // The item key of the selected item, "" when none is selected.
    std::string inventoryItemSelected;
    // The pending auto-close of the bag (0: none).
    engine::TimerId autoCloseInvTimer = 0;
    InventoryStrip inventory;
    // The selected item's description (bottom edge 10 above the strip).
    std::shared_ptr<engine::Text> itemDescription;
    engine::TimerId itemDescriptionTimer = 0;
    // The group of the flying pick-up pictures, with its queue (oldest first).
    std::shared_ptr<engine::Group> popupOggettoInventario;
    std::deque<std::shared_ptr<engine::Image>> popupOggettoInventarioItems;

    // Slide the bag open or closed over `time` (500 when absent). Closing
    // clears the selection; both run in full whatever the bag's state.
    void openInventory(std::optional<engine::Ms> time = std::nullopt);
    void closeInventory(std::optional<engine::Ms> time = std::nullopt);
    // Restarts the 3 s auto-close (it closes the bag when nothing is selected).
    void autoCloseInvTimerReset();
    // The held row of that item, or nothing when it is not held.
    std::optional<InventoryRow> getItemForKey(std::string_view key) const;
    // Adds an item (nothing when it is held already): pick-up flight, the
    // database, the pick-up text (unless showPickupText is false), the strip.
    void addInventoryItem(const std::string& key, bool showPickupText = true);
    // Removes a held item (nothing when it is not held).
    void removeInventoryItem(const std::string& key);
    // Rebuilds the strip from the database.
    void reloadInventario();
    // Redraws the glows and shows the selected item's description.
    void inventorySelectionDraw();
    // Shows a description text for 2 s ("MISSING DESCRIPTION FOR ITEM "
    // and the id when the text is missing).
    void showItemDescription(const std::string& textId);
    // The pick-up flight alone.
    void showAddedInventoryItem(const std::string& key);
    // What a tap that ends on the item in the strip does: restarts the
    // auto-close and selects the item, or clears the selection when it is
    // the selected one. False when the item is not in the strip.
    bool tapInventoryItem(const std::string& key);
    // Where the item's button is on the canvas now, or nothing.
    std::optional<engine::Bounds> inventoryItemBounds(const std::string& key) const;

    // =====================================================================
    // Message popup
    // =====================================================================

    std::shared_ptr<engine::Group> msgPopupGrp;       // above the HUD group
    std::shared_ptr<engine::Rect> popupBlackBg;
    std::shared_ptr<engine::Group> msgPopupBoxGrp;
    std::shared_ptr<engine::Image> msgPopupImg;
    std::shared_ptr<engine::Text> msgPopupmainTxt;
    std::shared_ptr<engine::Group> msgPopupDxGrp, msgPopupSxGrp;
    std::shared_ptr<engine::Rect> msgPopupDxHotArea, msgPopupSxHotArea;
    std::shared_ptr<engine::Text> msgPopupDxTxt, msgPopupSxTxt;
    std::function<void()> msgPopupSxCallback, msgPopupDxCallback;

    // Shows the popup; an absent text reads "no text", an absent callback
    // only hides the popup (with a console line). Before draw() nothing.
    void showPopup(std::optional<std::string> text, std::optional<std::string> leftLabel,
                   std::optional<std::string> rightLabel, std::function<void()> leftCallback = {},
                   std::function<void()> rightCallback = {});
    // Hides it at once.
    void hidePopup();
    // Builds the popup (draw() calls it).
    void msgPopupInit();
    bool popupShown() const;
    // Presses the left or right button, as a finger going down on it does.
    // False when the popup is hidden.
    bool pressPopupButton(bool left);
    // The font of the popup's texts ("Trinigan FG", "TriniganFG" on Android).
    static std::string popupFontName();

    // =====================================================================
    // Sound playback and the soundtrack
    // =====================================================================

    // Channels 1 and 2 carry the soundtrack only.
    static constexpr int kSoundtrackChannels = 2;
    // ".m4a" on Apple builds, ".ogg" otherwise. A file missing under ".m4a"
    // is looked for under ".ogg" (the desktop resources carry Ogg only).
    std::string audioExt = isApple ? ".m4a" : ".ogg";

    // Plays the sound "<folder>/<name><ext>" once on a free channel from 3 up
    // at volume x volumeSfx. Nothing (and "ERROR NO FREE CHANNELS") when no
    // channel is free; nothing when the sound cannot be loaded.
    std::optional<PlayedSound> playAudio(const std::string& name, double volume = 1,
                                         const std::string& folder = "Audio",
                                         std::optional<std::string> ext = std::nullopt,
                                         SoundCompletion onComplete = {});
    // The same, looping for ever, with its channel left paused: the caller
    // resumes it to hear it and stops it when done. A loop started in a
    // scene's lifetime is stopped at its end, whoever forgot it.
    std::optional<PlayedSound> loopAudio(const std::string& name, double volume = 1,
                                         const std::string& folder = "Audio",
                                         std::optional<std::string> ext = std::nullopt);
    // The loaded sound, from the cache or loaded into it; empty when the
    // file cannot be loaded (nothing is cached then).
    engine::SoundHandle preloadAudio(const std::string& folder, const std::string& name,
                                     std::optional<std::string> ext = std::nullopt);
    // Forgets the cache of the folder "Audio" (no sound is stopped).
    void zizaDispose();
    // The sound cache: folder -> sound name -> loaded sound.
    std::map<std::string, std::map<std::string, engine::SoundHandle>> soundArray;

    // The track names of the current screen.
    std::vector<std::string> soundtrackTable;
    // The current track ("" when none) and its channel (1, 2, or 0).
    std::string soundtrackCurrent;
    int soundtrackChannel = 0;
    // The music fades.
    engine::Ms soundtrackFadeInTime = 200, soundtrackFadeOutTime = 200;

    // Plays the music of soundtrackTable. `changeTrack` counts as set
    // whenever it is given (any number, 0 included; the room scenes pass
    // their frame row's volume). False when the list is empty.
    bool playSoundtrack(std::optional<double> changeTrack = std::nullopt);
    // Starts one track of a list on a soundtrack channel, leaving out the
    // first entry equal to excludedTrack.
    void playFromTracks(const std::vector<std::string>& tracks,
                        std::optional<std::string> excludedTrack = std::nullopt,
                        std::optional<engine::Ms> fadeIn = std::nullopt);
    // Fades the soundtrack channel out over 200 ms and forgets the track.
    void stopSoundtrack();
    // The current scene's attenuation (1 unless it is an AttenuatedScene).
    static double currentAttenuation();
    // Channels 1 and 2 to the music volume, 3 to 32 to the effects volume.
    static void setChannelVolumes();

private:
    // ---- the HUD's own ----------------------------------------------------
    struct Token {
        GameUI* ui;
    };
    // Callbacks hold a weak_ptr of this; it dies with the HUD.
    std::shared_ptr<Token> token_ = std::make_shared<Token>(Token{this});
    std::weak_ptr<Token> weak() const { return token_; }
    // Runs f on the HUD if it still exists.
    template <class F>
    static auto guarded(std::weak_ptr<Token> w, F f) {
        return [w, f](auto&&...) {
            if (auto t = w.lock()) f(*t->ui);
        };
    }

    // Reserves the soundtrack channels and, on Android, registers the key
    // listener when the module loads; undoes the registration at the end.
    // At the end it also takes the popup off the stage.
    struct LoadSteps {
        explicit LoadSteps(GameUI& ui);
        ~LoadSteps();
        LoadSteps(const LoadSteps&) = delete;
        LoadSteps& operator=(const LoadSteps&) = delete;
        GameUI& ui;
        engine::ListenerId keyListener = 0;
    };

    // Alpha fades and x slides of the controls: a new one on an object
    // replaces the one running on it (time 0: at once).
    void fadeAlpha(const engine::ObjectPtr& obj, double alpha, engine::Ms time);
    void slideX(const engine::ObjectPtr& obj, double x, engine::Ms time, std::function<void()> onEnd = {});
    std::map<const engine::DisplayObject*, uint64_t> fades_, slides_;
    // The alpha each arrow is fading to.
    std::map<const engine::DisplayObject*, double> arrowTargets_;
    double lastArrowTarget(const engine::DisplayObject* arrow) const;

    void buildButtons();
    void buildInventory();
    void buildTextBox();
    void updateInventoryArrows(bool atOnce = false);
    void setBagButtonsByState();
    void placeBookButton(double x, engine::Ms time);
    void flightEnded();
    void onSoundtrackComplete(const engine::AudioCompletion& c);
    void cancelTimer(engine::TimerId& id);
    std::optional<PlayedSound> startSound(const std::string& name, double volume, const std::string& folder,
                                          const std::optional<std::string>& ext, int loops, bool paused,
                                          SoundCompletion onComplete);

    // A loop sound started in a scene's lifetime, by channel: stopped when
    // that lifetime ends.
    void tieLoopToCurrent(int channel, const engine::SoundHandle& sound);
    std::map<int, engine::Tie> loopTies_;

    bool drawn_ = false;
    std::optional<int64_t> shownText_;
    bool boxShowing_ = false;
    engine::SoundHandle soundtrackStream_;
    LoadSteps loadSteps_{*this};
};

// The HUD of this run.
GameUI& gameUI();
// Whether the HUD exists (after start-up).
bool hasGameUI();

}  // namespace vh
