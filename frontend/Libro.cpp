/*
 * Shows the pages the player owns as an open book that can be leafed through. On creation the
 * owned page ids are grouped into spreads, the saved position picks the one to open at, and
 * drawSpread() fills the three slots from the page table. The arrows only move `current` and draw
 * again, so `current`, counted from 1 with 0 for an empty book, is the state everything else
 * follows. Leaving stores it together with the number of owned pages, which is how the next visit
 * notices new ones.
 */
#include "frontend/Libro.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tween.h"
#include "frontend/ScreenKit.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/Globals.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/GameUI.h"
#include "runtime/online/Ganalytics.h"

namespace vh {

namespace {

constexpr std::array<double, 3> kNewsprint{32.0 / 255, 27.0 / 255, 23.0 / 255};
constexpr std::array<double, 3> kBlack{0, 0, 0};
// The paper the text pages are written on.
constexpr engine::Color kPaper{0.93f, 0.89f, 0.79f, 1};
constexpr const char* kCheddar = "Cheddar Jack";
constexpr const char* kNewspaper = "OldNewspaperTypes";

// Pages 1 to 36, by id.
const BookPageEntry kPages[36] = {
    {1, "1_1_tx", 3151, kNewspaper, 15, 0, -150, 275, kNewsprint},
    {2, "1_2_tx", 3152, kCheddar, 36, 0, -280, 800},
    {2, "2_1_tx", 3153, kCheddar, 32, 0, 200, 780},
    {2, "2_2_tx", 3154, kCheddar, 38, 0, -280, 800},
    {2, "3_1_tx", 3155, kCheddar, 43, 0, -280, 800},
    {2, "3_2_tx", 3156, kCheddar, 38, 0, -280, 800},
    {2, "4_1_tx", 3157, kNewspaper, 26, 0, -280, 800, kBlack},
    {2, "4_2_tx", 3158, kCheddar, 43, 0, -280, 800},
    {2, "4_3_tx", 3159, kCheddar, 36, -50, -280, 700},
    {1, "aramaico"},
    {1, "beltane"},
    {1, "braille"},
    {1, "carillon"},
    {1, "cerchi_portone"},
    {1, "esagoni"},
    {1, "facilius"},
    {2, "foto_candelabri"},
    {1, "fuochi_cucina"},
    {1, "lucerne"},
    {1, "luciferi"},
    {1, "morse"},
    {1, "oblo"},
    {1, "orsa_maggiore"},
    {1, "pentole"},
    {1, "pozione"},
    {1, "riga_colonna"},
    {1, "ruota_colore"},
    {1, "sabba"},
    {1, "tavolo_pranzo"},
    {1, "tiretti"},
    {1, "tombino"},
    {1, "ungarian"},
    {1, "orso"},
    {1, "slide"},
    {1, "orso_7"},
    {1, "help", 0, kCheddar, 0, 0, 0, 0, {99.0 / 255, 0, 0}, true},
};

// Pages 1 to 9 are the ones the table gives a text id. Their texts are loaded in id order, so the
// text of page n sits at index n - 1 of pageTexts_; a text page added after them gets no text
// unless this count grows too.
constexpr int kTextPages = 9;

// A whole number of a saved record, or nothing.
std::optional<int> savedNumber(const nlohmann::json& j, const char* key) {
    if (!j.is_object()) return std::nullopt;
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    if (!std::isfinite(v)) return std::nullopt;
    // The clamp comes before the cast because converting a double outside the range of int is
    // undefined; a saved 1e12 becomes 1000000000.
    return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

}  // namespace

// Ids count from 1, so page 1 is kPages[0]. An id outside the table gives null, which
// bookSpreads() uses to drop unknown pages; the bound has to grow with the table.
const BookPageEntry* bookPage(int64_t pageId) {
    if (pageId < 1 || pageId > 36) return nullptr;
    return &kPages[pageId - 1];
}

// Groups pages in the order given, without sorting or removing duplicates. A page of dim 2 takes
// the centre alone; one of dim 1 goes left and takes the following page on its right if that is
// also dim 1. Owned pages 1, 2, 10, 11, 12 give four spreads: 1 on the left, 2 in the centre, 10
// with 11, then 12 on the left. A slot left at 0 is not drawn.
std::vector<BookSpread> bookSpreads(const std::vector<int64_t>& ownedPages) {
    std::vector<int64_t> pages;
    for (int64_t p : ownedPages)
        if (bookPage(p)) pages.push_back(p);
    std::vector<BookSpread> out;
    for (size_t i = 0; i < pages.size(); ++i) {
        BookSpread s;
        if (bookPage(pages[i])->dim == 2) {
            s.centre = pages[i];
        } else {
            s.left = pages[i];
            // The ++i uses up the partner, so the loop does not place it again as a left page.
            if (i + 1 < pages.size() && bookPage(pages[i + 1])->dim == 1) s.right = pages[++i];
        }
        out.push_back(s);
    }
    return out;
}

// Picks the spread to open, from 1 to `spreads`, or 0 when there are none. More owned pages than
// at the last exit means something new, so the book opens at its end: with numPag 4 saved and 5
// owned, the last spread. With the count unchanged, a saved actualPage of 2 reopens spread 2.
// Without a usable record both values fall back to `spreads`, which also leads to the last one.
int openingSpread(const std::optional<nlohmann::json>& saved, int spreads, int ownedPages) {
    if (spreads <= 0) return 0;
    const nlohmann::json record = saved.value_or(nlohmann::json::object());
    const int actual = savedNumber(record, "actualPage").value_or(spreads);
    const int numPag = savedNumber(record, "numPag").value_or(spreads);
    if (ownedPages > numPag) return spreads;
    return std::clamp(actual, 1, spreads);
}

LibroScene::LibroScene() = default;
LibroScene::~LibroScene() = default;

// ---- create -------------------------------------------------------------------------

void LibroScene::onCreate(const engine::SceneEvent&) {
    screen::registerResourceFont(kCheddar, "fonts/CheddarJack.ttf");
    screen::registerResourceFont(kNewspaper, "fonts/OldNewspaperTypes.ttf");
    returnTo = engine::scenes().previousName();
    // Without a previous scene, or when that was the book itself, the back button would have
    // nowhere else to lead, so it goes to the menu.
    if (returnTo.empty() || returnTo == "libro") returnTo = "menu";

    for (const BookPageRow& r : vhdb().getBookPage()) owned.push_back(r.id_pagina);

    background = engine::Image::create(screen::resourcePath("Libro/DI2_book.png"), 1280, 800);
    if (background) {
        background->name = "bookBackground";
        background->anchorX = 0;
        background->anchorY = 0;
        view->insert(background);
    }
    // The group's origin is the middle of the 1280 x 800 picture, so slot, page and text positions
    // are measured from there.
    book = engine::Group::create();
    book->name = "book";
    book->x = 640;
    book->y = 400;
    view->insert(book);
    for (auto [slot, x, name] : {std::tuple{&centreSlot, kCentreX, "centreSlot"}, std::tuple{&leftSlot, kLeftX, "leftSlot"},
                                 std::tuple{&rightSlot, kRightX, "rightSlot"}}) {
        *slot = engine::Group::create();
        (*slot)->name = name;
        (*slot)->x = x;
        book->insert(*slot);
    }
    // Inserted after the slots, the black cover lies over pages drawn into them at any later time,
    // until onEnter() fades it out. The arrows and the back button go into the view after the book
    // and so stay above it.
    cover = engine::Rect::create(0, 0, 1280, 800);
    cover->fill = {0, 0, 0, 1};
    cover->name = "bookCover";
    book->insert(cover);

    // The text pages' texts, in the language of this visit; a page whose
    // record has no text in it shows no text.
    for (int id = 1; id <= kTextPages; ++id)
        pageTexts_.push_back(screen::textInLanguage(bookPage(id)->txt).value_or(std::string()));

    // With no pages owned, nothing is drawn and no arrows are made; the background and the back
    // button remain.
    if (!owned.empty()) {
        spreads = bookSpreads(owned);
        current = openingSpread(loadTable(kPositionFile), static_cast<int>(spreads.size()),
                                static_cast<int>(owned.size()));
        drawSpread();
        if (owned.size() > 1) buildArrows();
    }

    // The callbacks hold a reference that yields null once the scene is gone, so a late release
    // does nothing.
    auto w = live_.ref();
    back = screen::backButton("bookBack", [w] {
        auto* s = w.get();
        if (!s || s->leaving_) return;
        gameUI().show();
        gotoScene(s->returnTo);
        // The flag takes what changingScene() reports after the request, so further taps are
        // ignored only if a change is really under way.
        s->leaving_ = screen::changingScene();
    });
    if (back) view->insert(back);
}

// `left` is the box's left edge, not the button's x: at scale 1 the box is 133 wide, so left = 25
// puts the centre at 91.5. Returns null if the button cannot be made, and callers check for that.
std::shared_ptr<engine::ImageButton> LibroScene::arrow(const std::string& id, double left, bool mirrored) {
    const double s = gameUI().scale;
    const double size = 133 * s;
    engine::ImageButtonOptions o;
    o.id = id;
    o.defaultFace = engine::ButtonFace::file(screen::resourcePath("Libro/change_page.png"));
    o.overFace = engine::ButtonFace::file(screen::resourcePath("Libro/change_page_glow.png"));
    o.width = size;
    o.height = size;
    auto b = engine::ImageButton::create(o);
    if (!b) return nullptr;
    b->name = id;
    // Placed by its centre, so that the mirrored one stays in its box.
    b->x = left + size / 2;
    b->y = _viewOriginY + _viewH * 0.5;
    if (mirrored) b->xScale = -1;
    view->insert(b);
    return b;
}

void LibroScene::buildArrows() {
    const double s = gameUI().scale;
    auto w = live_.ref();
    prevButton = arrow("bookPrev", _viewOriginX + 25, false);
    if (prevButton)
        prevButton->setOnRelease([w](engine::ImageButton&, const engine::TouchEvent&) {
            if (auto* l = w.get()) l->previous();
        });
    nextButton = arrow("bookNext", _viewOriginX + _viewW - 133 * s - 25, true);
    if (nextButton)
        nextButton->setOnRelease([w](engine::ImageButton&, const engine::TouchEvent&) {
            if (auto* l = w.get()) l->next();
        });
    // The arrows keep to the edges of the visible area after a resize.
    onViewChange([w, s] {
        LibroScene* l = w.get();
        if (!l) return;
        if (l->prevButton) l->prevButton->x = _viewOriginX + 25;
        if (l->nextButton) l->nextButton->x = _viewOriginX + _viewW - 133 * s - 25;
    });
}

// ---- spreads --------------------------------------------------------------------------

void LibroScene::drawSpread() {
    // Everything of the old spread goes first, the link area included. Clearing helpTouchBegan_
    // keeps a press begun on the old page from counting on the new one. A `current` outside the
    // spreads leaves the slots empty.
    for (auto& o : drawn) o->removeSelf();
    drawn.clear();
    if (helpLink) helpLink->removeSelf();
    helpLink.reset();
    helpTouchBegan_ = false;
    if (current < 1 || current > static_cast<int>(spreads.size())) return;
    const BookSpread& sp = spreads[current - 1];
    if (sp.left) drawPage(*leftSlot, sp.left, true);
    if (sp.right) drawPage(*rightSlot, sp.right, false);
    if (sp.centre) drawPage(*centreSlot, sp.centre, false);
}

// Insertion order is stacking order: picture, paper, then text. Each goes into `drawn` too, which
// is how drawSpread() later finds and removes it. A picture that fails to load does not stop the
// text.
void LibroScene::drawPage(engine::Group& slot, int64_t pageId, bool leftSlotted) {
    const BookPageEntry* page = bookPage(pageId);
    if (!page) return;
    if (auto img = engine::Image::create(screen::resourcePath(std::string("Libro/") + page->img + ".png"))) {
        img->name = std::string("page_") + page->img;
        slot.insert(img);
        drawn.push_back(img);
    }
    if (page->hasText() && pageId <= static_cast<int64_t>(pageTexts_.size()) && !pageTexts_[pageId - 1].empty()) {
        engine::TextOptions o;
        o.text = pageTexts_[pageId - 1];
        o.font = page->font;
        o.size = page->fontSize;
        o.width = page->wTxt;
        o.align = engine::TextAlign::Left;
        auto t = engine::Text::create(o);
        t->name = "pageText_" + std::to_string(pageId);
        t->fill = {static_cast<float>(page->color[0]), static_cast<float>(page->color[1]),
                   static_cast<float>(page->color[2]), 1};
        t->anchorX = 0.5;
        t->anchorY = 0;
        t->x = page->xTxt;
        t->y = page->yTxt;
        // The ink is written on a slip of paper, so it reads whatever the
        // page's picture is like where the text lies.
        const double margin = std::max(10.0, page->fontSize / 2);
        // The text hangs from its top edge while the paper is placed by its centre, hence the half
        // height. For page 1 (yTxt -150, size 15) the margin is 10; a text 100 high puts the
        // paper's centre at -100 and its height at 120, so it spans -160 to -40.
        auto paper = engine::Rect::create(page->xTxt, page->yTxt + t->height() / 2, t->width() + 2 * margin,
                                          t->height() + 2 * margin);
        paper->name = "pagePaper_" + std::to_string(pageId);
        paper->fill = kPaper;
        slot.insert(paper);
        drawn.push_back(paper);
        slot.insert(t);
        drawn.push_back(t);
    }
    // The link area is made only for a page in the left slot; on the right the same page is just
    // its picture. It has alpha 0, so it is not seen, and isHitTestable keeps it open to touches.
    if (page->hasFbLink && leftSlotted) {
        helpLink = engine::Rect::create(0, 0, 330, 330);
        helpLink->name = "bookHelpLink";
        helpLink->alpha = 0;
        helpLink->isHitTestable = true;
        auto w = live_.ref();
        helpLink->addTouchListener([w](const engine::TouchEvent& e) {
            auto* s = w.get();
            if (!s || !s->helpLink) return true;
            if (e.phase == engine::TouchPhase::Began) {
                s->helpTouchBegan_ = true;
                // Taking the focus brings the end of the touch here even if the finger has slid
                // off the square. It must be given back on both Ended and Cancelled, or later
                // touches would keep coming here.
                engine::input().setFocus(s->helpLink.get());
            } else if (e.phase == engine::TouchPhase::Ended || e.phase == engine::TouchPhase::Cancelled) {
                engine::input().setFocus(nullptr);
                // The link opens only if the press both began and ended on the square; sliding off
                // before lifting calls it off.
                const bool here = e.phase == engine::TouchPhase::Ended && s->helpTouchBegan_ && s->helpLink->hitTest(e.x, e.y);
                s->helpTouchBegan_ = false;
                if (here) s->openHelpLink();
            }
            return true;
        });
        slot.insert(helpLink);
    }
}

// The second address is tried when the first has no text or openAddress() reports failure. If that
// fails as well, nothing happens.
void LibroScene::openHelpLink() {
    auto url = screen::textOrEnglish(kLinkText);
    if (url && screen::openAddress(*url)) return;
    if (auto fallback = screen::textOrEnglish(kLinkFallbackText)) screen::openAddress(*fallback);
}

// The bound is checked before the sound, so a tap on the last spread is silent and changes
// nothing; previous() does the same at the first.
void LibroScene::next() {
    if (current >= static_cast<int>(spreads.size())) return;
    gameUI().playAudio("trg_03_fogli", 0.8);
    ++current;
    drawSpread();
}

void LibroScene::previous() {
    if (current <= 1) return;
    gameUI().playAudio("trg_03_fogli", 0.8);
    --current;
    drawSpread();
}

// ---- enter and exit --------------------------------------------------------------------

void LibroScene::onEnter(const engine::SceneEvent&) {
    // The tag lets onExit() cancel the fade if the book is left within its 500 ms.
    engine::TweenOptions o;
    o.time = 500;
    o.tag = "fadeRect";
    engine::tweens().to(cover, {{"alpha", 0.0}}, o);
    memoryDump();
    Ganalytics().trackEvent("libro");
}

void LibroScene::onExit(const engine::SceneEvent&) {
    engine::tweens().cancelTag("fadeRect");
    // numPag must be the same count onCreate() hands to openingSpread(), the owned pages and not
    // the spreads. An empty book stores 0, so the first page found later counts as new.
    saveTable({{"actualPage", current}, {"numPag", static_cast<int>(owned.size())}}, kPositionFile);
}

}  // namespace vh
