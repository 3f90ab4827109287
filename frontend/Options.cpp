/*
 * Builds the settings screen as a stack of pictures, invisible touch areas and redrawn words, and
 * turns touches on them into changes of the shared settings. onCreate lays everything out once,
 * and its insertion order matters because later objects cover earlier ones. From then on control
 * comes in through touch and popup callbacks, which hold a weak reference to the scene and check
 * it before using the scene. A setting is written first and then the affected picture is drawn
 * again from it, so the display follows the settings and not the other way round. leaving_ is
 * raised once a change to the menu has been accepted and blocks the popups and the language list
 * from then on.
 */
#include "frontend/Options.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/files/Files.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tween.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/Globals.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/Settings.h"
#include "runtime/core/Testi.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/GameUI.h"
#include "runtime/online/Ganalytics.h"

namespace vh {

namespace {

constexpr const char* kBrainTag = "cervello";
constexpr engine::Ms kBrainPulseMs = 1500;
constexpr const char* kBookFile = "libro.json";

// Whole values print without decimals, so 3.0 gives "3". Fractions take the six decimals of
// std::to_string, so 1.5 gives "1.500000". The isfinite test keeps infinities and NaN away from
// the integer cast, which is undefined for them.
std::string lastUpdateText(double n) {
    if (std::isfinite(n) && n == std::floor(n)) return std::to_string(static_cast<int64_t>(n));
    return std::to_string(n);
}

}  // namespace

OptionsScene::OptionsScene() = default;
OptionsScene::~OptionsScene() = default;

// The track runs from 884 to 1134, so a finger at 1200 puts the knob at 1134 and one at 500 puts
// it at 884.
double OptionsScene::clampKnob(double x) { return std::clamp(x, kTrackLeft, kTrackLeft + kTrackWidth); }

// Clamping first keeps the result within 0 to 1 wherever the finger is. A knob at 1009 gives (1009
// - 884) / 250 = 0.5.
double OptionsScene::volumeAt(double knobX) { return (clampKnob(knobX) - kTrackLeft) / kTrackWidth; }

std::string OptionsScene::versionText() { return "v" + versione + "." + lastUpdateText(settings.lastUpdate); }

// Null is accepted, so an object that could not be created is simply left out. The order of the
// calls decides what lies on top.
void OptionsScene::place(const std::shared_ptr<engine::DisplayObject>& obj) {
    if (obj) view->insert(obj);
}

// ---- create -----------------------------------------------------------------------------

void OptionsScene::onCreate(const engine::SceneEvent&) {
    opzioni_ = screen::loadSheet("TP.opzioni");
    glows_ = screen::loadSheet("TP.menu_glow");
    testSound_ = gameUI().preloadAudio("Audio", kTestSound);
    // Callbacks capture this reference instead of `this`: they may run after the scene is gone,
    // and get() then gives null.
    auto w = live_.ref();

    background = engine::Image::create(screen::resourcePath("Grafica/MF_00_menu_opzioni.png"), 1280, 800);
    if (background) {
        background->name = "optionsBackground";
        background->anchorX = 0;
        background->anchorY = 0;
        place(background);
    }
    difficultyGlow = engine::Image::create(screen::resourcePath("Grafica/difficulty_glow.png"), 206, 63);
    if (difficultyGlow) {
        difficultyGlow->name = "difficultyGlow";
        difficultyGlow->x = 1081;
        difficultyGlow->y = 483;
        difficultyGlow->alpha = 0;
        place(difficultyGlow);
    }
    difficultyLayer = layer("difficultyLayer");
    // The label goes into difficultyLayer, so the layer has to exist before this first drawing.
    drawDifficultyLabel();
    resetGlow = screen::sheetImage(glows_, "reset_glow");
    resetGlowJp = screen::sheetImage(glows_, "reset_glow_jp");
    // Both reset glows are placed dark. Which one lights up is decided at each press, because the
    // language can change while the screen is open.
    for (auto& g : {resetGlow, resetGlowJp})
        if (g) {
            g->alpha = 0;
            place(g);
        }

    difficultyButton = screen::invisibleButton("optionsDifficulty", 960, 380, 240, 340);
    if (difficultyButton) {
        // The press lights the glow, a cancelled touch only puts it out, and the question is asked
        // on release alone.
        difficultyButton->setOnEvent([w](engine::ImageButton&, const engine::TouchEvent& e) {
            auto* s = w.get();
            if (!s || !s->difficultyGlow) return;
            if (e.phase == engine::TouchPhase::Began) {
                s->difficultyGlow->alpha = 1;
            } else if (e.phase == engine::TouchPhase::Cancelled) {
                s->difficultyGlow->alpha = 0;
            } else if (e.phase == engine::TouchPhase::Ended) {
                s->difficultyGlow->alpha = 0;
                s->askDifficulty();
            }
        });
        place(difficultyButton);
    }
    resetButton = screen::invisibleButton("optionsReset", 360, 600, 500, 140);
    if (resetButton) {
        resetButton->setOnEvent([w](engine::ImageButton&, const engine::TouchEvent& e) {
            auto* s = w.get();
            if (!s) return;
            // Sets both glows together, so lighting one also puts the other out and glow(0, 0)
            // clears either of them.
            auto glow = [s](double normal, double ja) {
                if (s->resetGlow) s->resetGlow->alpha = normal;
                if (s->resetGlowJp) s->resetGlowJp->alpha = ja;
            };
            if (e.phase == engine::TouchPhase::Began) {
                if (settings.lang == "ja") glow(0, 1);
                else glow(1, 0);
            } else if (e.phase == engine::TouchPhase::Cancelled) {
                glow(0, 0);
            } else if (e.phase == engine::TouchPhase::Ended) {
                glow(0, 0);
                s->askReset();
            }
        });
        place(resetButton);
    }
    flagLayer = layer("flagLayer");
    drawFlag();

    {
        engine::ImageButtonOptions o;
        o.id = "optionsLanguage";
        o.defaultFace = engine::ButtonFace::file(screen::resourcePath("Grafica/1px.png"));
        // The highlight is the button's pressed face, so this button needs no separate glow
        // picture and no handling of touch phases as the two above do.
        o.overFace = engine::ButtonFace::file(screen::resourcePath("Grafica/lingua_glow.png"));
        o.width = 310;
        o.height = 400;
        o.onRelease = [w](engine::ImageButton&, const engine::TouchEvent&) {
            if (auto* s = w.get()) s->openLanguageList();
        };
        languageButton = engine::ImageButton::create(o);
        if (languageButton) {
            languageButton->name = "optionsLanguage";
            languageButton->anchorX = 0;
            languageButton->anchorY = 0;
            languageButton->x = 160;
            languageButton->y = 49;
            place(languageButton);
        }
    }

    back = screen::backButton("optionsBack", [w] {
        auto* s = w.get();
        // A second press while the change is under way does nothing.
        if (!s || s->leaving_) return;
        gotoScene("menu");
        // Asked after gotoScene rather than set to true, so that a change that did not start
        // leaves the screen usable.
        s->leaving_ = screen::changingScene();
    });
    place(back);

    // The saved volumes only position the knobs here. Nothing is applied or saved until a slider
    // is touched.
    buildSlider(effects, Slider::Effects, kEffectsY, settings.volumeSfx);
    buildSlider(music, Slider::Music, kMusicY, settings.volumeMusic);

    engine::TextOptions vo;
    vo.text = versionText();
    vo.size = 24;
    vo.width = _viewW;
    vo.height = 30;
    vo.align = engine::TextAlign::Right;
    versionLabel = engine::Text::create(vo);
    versionLabel->name = "versionLabel";
    // With the anchor at its bottom-right corner, the label's x and y are that corner, kept 15
    // units inside the visible area's edges.
    versionLabel->anchorX = 1;
    versionLabel->anchorY = 1;
    versionLabel->x = _viewOriginX + _viewW - 15;
    versionLabel->y = _viewOriginY + _viewH - 15;
    place(versionLabel);

    // The label keeps to the bottom-right corner after a resize.
    onViewChange([weak = std::weak_ptr<engine::Text>(versionLabel)] {
        // The handler holds the label weakly, so it neither keeps the text alive nor touches it
        // once it is gone.
        if (auto label = weak.lock()) {
            label->x = _viewOriginX + _viewW - 15;
            label->y = _viewOriginY + _viewH - 15;
        }
    });

    languageList = engine::Group::create();
    languageList->name = "languageList";
    // With the group at the visible area's origin, its children count from 0 to _viewW and 0 to
    // _viewH, whatever part of the screen is cropped.
    languageList->x = _viewOriginX;
    languageList->y = _viewOriginY;
    languageList->alpha = 0;
    languageList->isVisible = false;
    languageBackdrop = engine::Rect::create(_viewW / 2, _viewH / 2, _viewW, _viewH);
    languageBackdrop->fill = {0, 0, 0, 1};
    languageBackdrop->alpha = 200.0 / 255;
    languageBackdrop->isHitTestable = true;
    languageBackdrop->name = "languageBackdrop";
    // A drag on the list outside the rows scrolls it too.
    languageBackdrop->addTouchListener([w](const engine::TouchEvent& e) {
        auto* s = w.get();
        if (!s) return true;
        if (e.phase == engine::TouchPhase::Began) {
            // The focus ties the rest of this touch to the backdrop until it is released below.
            engine::input().setFocus(s->languageBackdrop.get());
            s->listDragging = true;
            s->listDragStartY = e.y;
            // A drag is measured from its start and not step by step. With the rows at -100, a
            // finger going from 500 to 450 puts them at -100 + 450 - 500 = -150.
            s->listDragStartRowsY = s->languageRows->y;
        } else if (e.phase == engine::TouchPhase::Moved && s->listDragging) {
            s->scrollRowsTo(s->listDragStartRowsY + e.y - s->listDragStartY);
        } else if (e.phase == engine::TouchPhase::Ended || e.phase == engine::TouchPhase::Cancelled) {
            s->listDragging = false;
            engine::input().setFocus(nullptr);
        }
        return true;
    });
    languageList->insert(languageBackdrop);
    languageRows = engine::Group::create();
    languageRows->name = "languageRows";
    languageList->insert(languageRows);
    place(languageList);

    brainGlow = screen::sheetImage(opzioni_, "OB_00_menu_opzioni_cervello_glow");
    if (brainGlow) {
        brainGlow->blendMode = engine::BlendMode::Add;
        brainGlow->alpha = 0.9;
        place(brainGlow);
        // The first fade starts from the 0.9 set above. Later ones run the full way between 0 and
        // 1.
        pulseBrain(true);
    }
    // The words lie over everything of the plates, the brain's glow too.
    wordLayer = layer("wordLayer");
    drawWords();
    // The brain glow and the words were inserted after the list, so it has to be raised again to
    // cover them when it opens.
    languageList->toFront();
}

// Makes a transparent track, where a touch moves the knob straight to the finger, and a knob that
// can be dragged. The listeners capture `which` and look the parts up through the live scene, so
// they hold no reference into a scene that may be gone.
void OptionsScene::buildSlider(SliderParts& parts, Slider which, double y, double volume) {
    const std::string stem = which == Slider::Music ? "music" : "effects";
    auto w = live_.ref();
    parts.track = engine::Rect::create(kTrackLeft, y, kTrackWidth, 50);
    parts.track->anchorX = 0;
    parts.track->anchorY = 0.5;
    // Invisible but still hit-testable, because the visible track is not drawn here.
    parts.track->alpha = 0;
    parts.track->isHitTestable = true;
    parts.track->name = stem + "Track";
    parts.track->addTouchListener([w, which](const engine::TouchEvent& e) {
        auto* s = w.get();
        if (!s) return true;
        SliderParts& p = which == Slider::Music ? s->music : s->effects;
        if (e.phase == engine::TouchPhase::Began) {
            engine::input().setFocus(p.track.get());
            s->setKnob(which, e.x, false);
        } else if (e.phase == engine::TouchPhase::Moved) {
            s->setKnob(which, e.x, false);
        } else {
            // This branch takes both the end and the cancelling of a touch, so the volume reached
            // is saved either way.
            s->setKnob(which, e.x, true);
            engine::input().setFocus(nullptr);
        }
        return true;
    });
    place(parts.track);

    parts.knob = screen::sheetImage(opzioni_, "OB_00_menu_opzioni_selettore");
    // Without the knob's picture the track still works, since setKnob accepts a missing knob.
    if (!parts.knob) return;
    parts.knob->name = stem + "Knob";
    parts.knob->setWidth(13);
    parts.knob->setHeight(39);
    // The reverse of volumeAt: a volume of 0.4 gives 884 + 250 * 0.4 = 984. The clamp keeps a
    // stored value outside 0 to 1 from placing the knob off the track.
    parts.knob->x = kTrackLeft + kTrackWidth * std::clamp(volume, 0.0, 1.0);
    parts.knob->y = y;
    parts.knob->addTouchListener([w, which](const engine::TouchEvent& e) {
        auto* s = w.get();
        if (!s) return true;
        SliderParts& p = which == Slider::Music ? s->music : s->effects;
        if (e.phase == engine::TouchPhase::Began) {
            engine::input().setFocus(p.knob.get());
            // The knob moves by the finger's travel from here, so gripping it off-centre does not
            // make it jump. With the knob at 1000, a finger going from 1004 to 1024 takes it to
            // 1020.
            p.dragStartX = p.knob->x;
        } else if (e.phase == engine::TouchPhase::Moved) {
            s->setKnob(which, p.dragStartX + (e.x - e.xStart), false);
        } else {
            // Uses the knob's own position, which the moves have already clamped, and not the
            // finger's. A press without a move therefore leaves the volume where it was.
            s->applyVolume(which, p.knob->x, true);
            engine::input().setFocus(nullptr);
        }
        return true;
    });
    place(parts.knob);
}

void OptionsScene::setKnob(Slider which, double x, bool save) {
    SliderParts& p = which == Slider::Music ? music : effects;
    const double clamped = clampKnob(x);
    if (p.knob) p.knob->x = clamped;
    // Passes the clamped x and not the knob's, so the volume changes even when there is no knob
    // picture.
    applyVolume(which, clamped, save);
}

// Called for every step of a drag with save false, and once at the end with save true. Settings
// are thus written to storage once per gesture, while the value in memory follows the finger.
void OptionsScene::applyVolume(Slider which, double x, bool save) {
    const double v = volumeAt(x);
    if (which == Slider::Music) {
        settings.volumeMusic = v;
        // Music that is already playing has to be turned up or down on each soundtrack channel,
        // which are numbered from 1. The effects branch only stores its value.
        for (int ch = 1; ch <= GameUI::kSoundtrackChannels; ++ch) engine::audio().setVolume(ch, v);
    } else {
        settings.volumeSfx = v;
    }
    if (!save) return;
    saveSettings();
    // Released: the effects slider lets the new loudness be heard.
    if (which == Slider::Effects && gameUI().playAudio(kTestSound, 1)) ++testSoundsPlayed;
}

// The three pictures that change while the screen is shown each live in a
// layer of their own, so a redraw keeps its place among the others.
std::shared_ptr<engine::Group> OptionsScene::layer(const char* name) {
    auto g = engine::Group::create();
    g->name = name;
    view->insert(g);
    return g;
}

void OptionsScene::drawDifficultyLabel() {
    // The old word must leave the layer first, or the new one would be drawn over it.
    if (difficultyLabel) difficultyLabel->removeSelf();
    difficultyLabel = word("optionsDifficultyLabel", settings.easy ? kEasyWord : kBrainyWord, 1080, 470, 34, 220);
    if (difficultyLabel && difficultyLayer) difficultyLayer->insert(difficultyLabel);
}

std::shared_ptr<engine::Text> OptionsScene::word(const char* name, int textId, double x, double y, double size,
                                                 double maxWidth) {
    return screen::boardWord(name, textId, x, y, size, maxWidth);
}

// The plates' words in the player's language (English where the language
// has no text), in their layer, drawn again for a new language.
void OptionsScene::drawWords() {
    // Clearing each pointer as well as removing the text means that no member refers to an old
    // word if the function returns early below.
    for (auto* w : {&languageWord, &musicWord, &effectsWord, &difficultyWord, &resetWord}) {
        if (*w) (*w)->removeSelf();
        w->reset();
    }
    if (!wordLayer) return;
    languageWord = word("optionsLanguageWord", kLanguageWord, 315, 90, 44, 290);
    musicWord = word("optionsMusicWord", kMusicWord, 780, kMusicY, 30, 150);
    effectsWord = word("optionsEffectsWord", kEffectsWord, 780, kEffectsY, 30, 150);
    difficultyWord = word("optionsDifficultyWord", kDifficultyWord, 1080, 415, 34, 220);
    resetWord = word("optionsResetWord", kResetWord, 610, 670, 44, 460);
    for (auto& w : {languageWord, musicWord, effectsWord, difficultyWord, resetWord}) wordLayer->insert(w);
}

void OptionsScene::drawFlag() {
    if (flag) flag->removeSelf();
    // The language code completes the frame's name, so "ja" asks for the frame ending in
    // "flag_ja". If no picture comes back, the layer stays empty, as the old flag is already gone.
    flag = screen::sheetImage(opzioni_, "OB_00_menu_opzioni_flag_" + settings.lang);
    if (flag && flagLayer) flagLayer->insert(flag);
}

// Fades one way and, on completion, calls itself for the other way. At 1500 ms each, a full pulse
// takes 3 seconds. The chain ends by itself when the scene is gone, because the callback then
// starts nothing.
void OptionsScene::pulseBrain(bool down) {
    if (!brainGlow) return;
    engine::TweenOptions o;
    o.time = kBrainPulseMs;
    o.tag = kBrainTag;
    auto w = live_.ref();
    o.onComplete = [w, down] {
        if (auto* s = w.get()) s->pulseBrain(!down);
    };
    engine::tweens().to(brainGlow, {{"alpha", down ? 0.0 : 1.0}}, o);
}

// ---- the popups --------------------------------------------------------------------------

void OptionsScene::askDifficulty() {
    if (leaving_) return;
    GameUI& ui = gameUI();
    ui.playAudio("trg_ampolle_vetro_tap", 0.4);
    auto w = live_.ref();
    // The question depends on the difficulty in force and the answer flips it, so one popup serves
    // both directions. Cancelling changes nothing.
    ui.showPopup(
        screen::textOrEnglish(settings.easy ? kEasyOnText : kBrainyOnText), screen::textOrEnglish(kYesText),
        screen::textOrEnglish(kNoText),
        [w] {
            // The setting is changed and saved even if the scene has gone by the time of the
            // answer. Only the label needs the scene.
            settings.easy = !settings.easy;
            saveSettings();
            if (auto* s = w.get()) s->drawDifficultyLabel();
        },
        [] {});
}

void OptionsScene::askReset() {
    if (leaving_) return;
    auto w = live_.ref();
    gameUI().showPopup(
        screen::textOrEnglish(kResetText), screen::textOrEnglish(kYesText), screen::textOrEnglish(kNoText),
        [w] {
            // Nothing is erased before this confirmation, and nothing at all if the scene no
            // longer exists.
            if (auto* s = w.get()) s->resetGame();
        },
        [] {});
}

void OptionsScene::resetGame() {
    // The answer is carried out also when it comes while the screen is
    // being left (the question is still shown while the curtain closes).
    // The database reset starts a new game generation: whatever the old game
    // left pending does nothing from now on.
    if (vhdb().resetData()) {
        // The book position is emptied only after the database reset has succeeded, so a failed
        // reset leaves both as they were.
        saveTable(nlohmann::json::object(), kBookFile);
    } else {
        engine::print("options: the game could not be reset; the saved game stays");
    }
    GameUI& ui = gameUI();
    // The steps from here on run after a failed reset too, so the bag is reloaded and the player
    // still goes back to the menu.
    ui.reloadInventario();
    if (ui.bookGlow) {
        // A running tween would go on writing alpha and light the glow again, so it is cancelled
        // before alpha is set to 0.
        engine::tweens().cancelTarget(ui.bookGlow);
        ui.bookGlow->alpha = 0;
    }
    ui.hidePopup();
    // On the way out already: that change leads to the menu.
    if (leaving_ || screen::changingScene()) {
        // Also covers a change that was started elsewhere. A second gotoScene is not attempted on
        // top of it.
        leaving_ = true;
        return;
    }
    gotoScene("menu");
    leaving_ = screen::changingScene();
}

// ---- the language list ------------------------------------------------------------------

std::shared_ptr<engine::Group> OptionsScene::makeRow(const std::string& code, size_t index) {
    auto row = engine::Group::create();
    row->name = "languageRowGroup_" + code;
    // Rows are stacked by index: index 3 starts at y = 300 inside languageRows, and scrolling
    // moves that parent only.
    row->y = kRowHeight * static_cast<double>(index);
    // The rows span the visible width, wherever the screen is cropped.
    auto band = engine::Rect::create(_viewW / 2, kRowHeight / 2, _viewW, kRowHeight);
    band->fill = {1, 1, 1, 1};
    // Only the language in force has a visible band, at about 31% opacity. The rows are made anew
    // at each opening, which keeps this mark current.
    band->alpha = code == settings.lang ? 80.0 / 255 : 0;
    band->name = "languageBand_" + code;
    row->insert(band);
    engine::TextOptions to;
    auto it = lingueCodici.find(code);
    // A language without an entry in lingueCodici is listed by its bare code, so it can still be
    // chosen.
    to.text = it != lingueCodici.end() ? it->second : code;
    to.size = 48;
    to.width = _viewW;
    to.height = 60;
    to.align = engine::TextAlign::Center;
    auto label = engine::Text::create(to);
    label->name = "languageName_" + code;
    label->x = _viewW / 2;
    label->y = kRowHeight / 2;
    row->insert(label);

    // A transparent area over the band and the name receives the row's touches. It is inserted
    // last so that it lies on top.
    auto hit = engine::Rect::create(_viewW / 2, kRowHeight / 2, _viewW, kRowHeight);
    hit->alpha = 0;
    hit->isHitTestable = true;
    hit->name = "languageRow_" + code;
    auto w = live_.ref();
    // A plain pointer, because the listener belongs to this same object. A shared pointer captured
    // in it would keep the object alive for ever.
    engine::DisplayObject* self = hit.get();
    hit->addTouchListener([w, code, self](const engine::TouchEvent& e) {
        auto* s = w.get();
        if (!s) return true;
        if (e.phase == engine::TouchPhase::Began) {
            engine::input().setFocus(self);
            // Each touch starts out as a possible choice and becomes a scroll only beyond
            // kRowSlop.
            s->listDragging = false;
        } else if (e.phase == engine::TouchPhase::Moved) {
            if (!s->listDragging &&
                (std::abs(e.x - e.xStart) > kRowSlop || std::abs(e.y - e.yStart) > kRowSlop)) {
                // Handed to the list: from here on the finger scrolls it.
                s->listDragging = true;
                // The drag counts from where the finger first went down, so the rows catch up at
                // the handover. A finger going from 300 to 289 moves them by -11 at once, and a
                // move of exactly 10 moves nothing.
                s->listDragStartY = e.yStart;
                s->listDragStartRowsY = s->languageRows->y;
            }
            if (s->listDragging) s->scrollRowsTo(s->listDragStartRowsY + e.y - s->listDragStartY);
        } else if (e.phase == engine::TouchPhase::Ended) {
            engine::input().setFocus(nullptr);
            // Read before the flag is cleared on the next line. A touch that became a scroll stays
            // one, even if the finger returns to its starting point.
            const bool chosen = !s->listDragging;
            s->listDragging = false;
            // Must come last: choosing closes the list and removes the row whose listener is
            // running.
            if (chosen) s->chooseLanguage(code);
        } else {
            engine::input().setFocus(nullptr);
            // A cancelled touch ends the scroll without choosing a language.
            s->listDragging = false;
        }
        return true;
    });
    row->insert(hit);
    return row;
}

void OptionsScene::scrollRowsTo(double y) {
    const double contentH = kRowHeight * static_cast<double>(rows.size());
    // With 12 rows and a visible height of 800, the lowest position is 800 - 1200 = -400. With 5
    // rows the difference is positive and min gives 0, so a short list does not scroll, and the
    // clamp's lower bound never exceeds its upper one.
    const double lowest = std::min(0.0, _viewH - contentH);
    languageRows->y = std::clamp(y, lowest, 0.0);
}

void OptionsScene::openLanguageList() {
    if (leaving_ || !languageList) return;
    // Clears any rows left from before, so opening the list twice does not double them.
    closeLanguageList();
    for (size_t i = 0; i < lingueDB.size(); ++i) {
        rows.push_back(makeRow(lingueDB[i], i));
        languageRows->insert(rows.back());
    }
    // The list opens at its top, wherever it was scrolled to last time.
    languageRows->y = 0;
    languageList->toFront();
    languageList->isVisible = true;
    languageList->alpha = 1;
}

void OptionsScene::closeLanguageList() {
    // The rows are discarded and not just hidden. This runs before the check of languageList, so
    // it also holds when there is no list.
    for (auto& r : rows) r->removeSelf();
    rows.clear();
    listDragging = false;
    if (!languageList) return;
    languageList->alpha = 0;
    languageList->isVisible = false;
}

void OptionsScene::chooseLanguage(const std::string& code) {
    // `code` may belong to the row that closeLanguageList discards, so it is copied here and not
    // read again below.
    settings.lang = code;
    // The text table has to be replaced before the label and the plates' words are drawn again, or
    // they would still show the old language.
    testiJSON = getTestiLingua(settings.lang);
    closeLanguageList();
    drawFlag();
    drawDifficultyLabel();
    saveSettings();
    drawWords();
}

// ---- enter and destroy ----------------------------------------------------------------

void OptionsScene::onEnter(const engine::SceneEvent&) {
    memoryDump();
    Ganalytics().trackEvent("options");
}

void OptionsScene::onDestroy(const engine::SceneEvent&) {
    // Takes the words out of the display and drops the scene's pointers to them. The pointers are
    // cleared along with the removal, so a repeated call finds nothing to do.
    for (auto* p : {&difficultyLabel, &languageWord, &musicWord, &effectsWord, &difficultyWord, &resetWord}) {
        if (*p) (*p)->removeSelf();
        p->reset();
    }
    // Lets go of the two sheets taken in onCreate, which loads them again when the screen is next
    // built.
    opzioni_ = {};
    glows_ = {};
}

}  // namespace vh
