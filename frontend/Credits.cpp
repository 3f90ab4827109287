/*
 * Builds the credits as a single group of centred text lines and moves that group upward with one
 * tween. The lines are a flat list of text, gap and size; their positions and the end of the roll
 * are all computed from it, so a changed list needs no other edit here. onCreate() lays everything
 * out and onEnter() starts the movement. Two ways out, the back button and a touch catcher over
 * the whole view, share leaving_ so that only one scene change is asked for.
 */
#include "frontend/Credits.h"

#include "engine/loop/Loop.h"
#include "engine/tween/Tween.h"
#include "frontend/ScreenKit.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/Globals.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/Settings.h"
#include "runtime/hud/GameUI.h"
#include "runtime/online/Ganalytics.h"

namespace vh {

namespace {

// A heading and the names under it.
void role(std::vector<CreditLine>& out, const char* heading, double gap, double size,
          std::initializer_list<const char*> names) {
    // The gap and size given apply to the heading alone; each name sits 60 below the line before
    // it at size 40.
    out.push_back({heading, gap, size});
    for (const char* n : names) out.push_back({n, 60, 40});
}

std::vector<CreditLine> makeLines() {
    std::vector<CreditLine> v;
    v.push_back({"a game concept by", 550, 40});
    v.push_back({"the Vesper Hall team", 60, 55});
    role(v, "directed by", 180, 40, {"Ada Morrow"});
    role(v, "graphic design", 130, 50, {"Ilse Varn", "Tobin Reyes", "Marta Quell"});
    role(v, "software architecture", 130, 50, {"Ada Morrow", "Jonas Peel"});
    role(v, "game architecture", 130, 50, {"Jonas Peel", "Nora Brisk"});
    role(v, "game design", 130, 50, {"Nora Brisk"});
    role(v, "level design", 130, 50, {"Ilse Varn", "Cass Holloway"});
    role(v, "programming", 130, 50, {"Jonas Peel", "Ada Morrow", "Edwin Sallow", "Pia Renner"});
    role(v, "sound design by", 130, 50, {"Otto Lark"});
    role(v, "original music by", 130, 50, {"Otto Lark"});
    role(v, "storyline by", 130, 50, {"Nora Brisk"});
    role(v, "cinematography by", 130, 50, {"Tobin Reyes"});
    role(v, "translations", 130, 50,
         {"Lucia Fenn", "Marc Aubel", "Hanna Roth", "Inés Calvo", "Yuki Sato", "Pavel Orlov", "Sanne de Wit"});
    role(v, "SPECIAL THANKS", 200, 40,
         {"Alba Crane",     "Bram Ostler",     "Celia Dunmore",   "Dario Veck",      "Elin Marsh",
          "Felix Brandt",   "Greta Loom",      "Hugo Penn",       "Iris Calder",     "Jasper Wynn",
          "Kira Holt",      "Leon Ashby",      "Mila Strand",     "Nico Farrow",     "Olga Treve",
          "Pietro Lanz",    "Quinn Harlow",    "Rosa Delane",     "Silas Ferro",     "Tess Amberly",
          "Ugo Marlin",     "Vera Coss",       "Wim Hagen",       "Xenia Pell",      "Yara Dune",
          "Zeno Grell",     "Anouk Baer",      "Bruno Sels",      "Carla Ivers",     "Dorian Hale",
          "Emma Korsgaard", "Fabio Renzi",     "Gaia Tolle",      "Henrik Moss",     "Ines Parry",
          "Jules Carrow",   "Katja Wendt",     "Lars Ekholm",     "Mirela Stan",     "Noah Brill",
          "Oscar Vane",     "Priya Anand",     "Ruben Castell",   "Sofia Lind",      "Tomas Reyes",
          "Alba Crane",     "the Vesper Hall test house",         "the night-shift playtesters",
          "our families"});
    v.push_back({"vesperhall.example.com", 400, 55});
    v.push_back({"2026 the Vesper Hall team", 80, 40});
    v.push_back({"social.example.com/vesperhall", 80, 40});
    v.push_back({"pictures.example.com/vesperhall", 80, 40});
    return v;
}

}  // namespace

// Built on the first call and kept, so the reference stays valid and layout and height work from
// the same list.
const std::vector<CreditLine>& creditLines() {
    static const std::vector<CreditLine> lines = makeLines();
    return lines;
}

std::vector<double> creditLineYs() {
    std::vector<double> ys;
    double y = 0;
    for (const CreditLine& l : creditLines()) {
        // Gaps add up from 0: the first lines have gaps 550, 60 and 180, which puts their centres
        // at 550, 610 and 790.
        y += l.gap;
        ys.push_back(y);
    }
    return ys;
}

double creditsContentHeight() {
    const auto ys = creditLineYs();
    const double top = CreditsScene::kLogoY - CreditsScene::kLogoH / 2;
    // A line's box is 1.5 times its size high and centred on its y, so half of it lies below; the
    // factor must match the box height set in onCreate(). The list must not be empty here.
    const double bottom = ys.back() + 1.5 * creditLines().back().size / 2;
    return bottom - top;
}

// The group starts at y 0 and moves by this much. The logo's top is at 280 - 188.5 = 91.5 and the
// last line's half box is 30, so that line rests at 430 + 91.5 - 30 = 491.5, however many lines
// there are.
double CreditsScene::rollEndY() { return 430 - creditsContentHeight(); }

CreditsScene::CreditsScene() = default;
CreditsScene::~CreditsScene() = default;

void CreditsScene::onCreate(const engine::SceneEvent&) {
    // Read once here, so a setting that changes while the screen is up has no effect on it; unset
    // counts as not finished.
    finished = settings.gameFinished.value_or(false);

    backdrop = engine::Rect::create(640, _viewOriginY + _viewH / 2, 1280, _viewH);
    backdrop->fill = {0, 0, 0, 1};
    backdrop->name = "creditsBackdrop";
    view->insert(backdrop);

    roll = engine::Group::create();
    roll->name = "creditsRoll";
    view->insert(roll);
    // A missing logo leaves only a gap, as the lines and the end position use its constants and
    // not the picture.
    if (auto logo = engine::Image::create(screen::resourcePath("Grafica/credits_logo.png"), kLogoW, kLogoH)) {
        logo->name = "creditsLogo";
        logo->x = 640;
        logo->y = kLogoY;
        roll->insert(logo);
    }
    const std::string font = isAndroid ? "TriniganFG" : "Trinigan FG";
    const auto ys = creditLineYs();
    const auto& lines = creditLines();
    for (size_t i = 0; i < lines.size(); ++i) {
        engine::TextOptions o;
        o.text = lines[i].text;
        o.font = font;
        o.size = lines[i].size;
        o.width = 1280;
        o.height = 1.5 * lines[i].size;
        o.align = engine::TextAlign::Center;
        auto t = engine::Text::create(o);
        t->name = "creditLine" + std::to_string(i + 1);
        t->x = 640;
        t->y = ys[i];
        roll->insert(t);
    }

    // The callbacks below hold this reference in place of the scene itself and test it for null,
    // since they may be called after the scene has gone.
    auto w = live_.ref();
    back = screen::backButton("creditsBack", [w] {
        auto* s = w.get();
        if (!s || s->leaving_) return;
        gotoScene("menu");
        // Takes the actual state after the request, so if no change has started the button can be
        // pressed again.
        s->leaving_ = screen::changingScene();
    });
    if (back) view->insert(back);

    // Over everything: once the game has been finished, the first touch
    // anywhere leads to the end screen. The touch goes on to what lies
    // under it, whose own change is then dropped.
    touchCatcher = engine::Rect::create(_viewOriginX + _viewW / 2, _viewOriginY + _viewH / 2, _viewW, _viewH);
    touchCatcher->alpha = 0;
    touchCatcher->isHitTestable = true;
    touchCatcher->name = "creditsTouch";
    // Over the whole visible area, also after a resize.
    onViewChange([weak = std::weak_ptr<engine::Rect>(touchCatcher)] {
        if (auto c = weak.lock()) {
            c->x = _viewOriginX + _viewW / 2;
            c->y = _viewOriginY + _viewH / 2;
            c->setWidth(_viewW);
            c->setHeight(_viewH);
        }
    });
    touchCatcher->addTouchListener([w](const engine::TouchEvent& e) {
        auto* s = w.get();
        // Before the game is finished the catcher does nothing and touches pass through.
        // Afterwards it acts on Began, while the back button acts later and then finds leaving_
        // set.
        if (s && s->finished && e.phase == engine::TouchPhase::Began && !s->leaving_) {
            gotoScene("endmail");
            s->leaving_ = screen::changingScene();
        }
        return false;
    });
    // Inserted last, so it lies above the back button and sees each touch first.
    view->insert(touchCatcher);
}

void CreditsScene::onEnter(const engine::SceneEvent&) {
    enteredAt = engine::loop().now();
    engine::TweenOptions o;
    o.time = kRollTime;
    o.delay = kRollDelay;
    // With the present list the content is 7498.5 high, so y goes from 0 to -7068.5 in 40 s after
    // a 3 s wait, about 177 units per second on average.
    engine::tweens().to(roll, {{"y", rollEndY()}}, o);
    memoryDump();
    Ganalytics().trackEvent("credits");
}

}  // namespace vh
