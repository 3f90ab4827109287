/*
 * Two timers and the sheets' alphas drive the puzzle. readParams turns the saved record into a
 * four-entry board and five flags, and drawInit builds the pictures from them and starts the
 * lightning. From then on spegniLampo and accendiLampo call one another by timer: one ends a
 * strike and plans the next, the other begins it and has verificaIndizi look for pairs. Between
 * strikes, appendiFoglio, recuperaFogli and gestisciOggetti change the board. A sheet counts as
 * hanging while its writing has alpha above 0, so that alpha is puzzle state and not just looks.
 */
#include "minigame/250400_fogli_finestra/FogliFinestra.h"

#include <optional>
#include <string>

#include "engine/loop/Loop.h"
#include "engine/tween/Tween.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/Globals.h"
#include "runtime/core/VHDB.h"

namespace vh::minigame {

// Row i belongs to indizi[i], which is saved by position, so reordering the rows would change what
// an existing record means.
const std::array<FogliFinestra::Pair, FogliFinestra::kPairs>& FogliFinestra::pairs() {
    static const std::array<Pair, kPairs> p{{{1, 2, "30"}, {1, 3, "26"}, {1, 4, "33"}, {2, 4, "31"}, {3, 4, "19"}}};
    return p;
}

// Derived from the pair table, so both stay in step: sheet 1 gives {1, 2, 3}, sheet 2 {1, 4},
// sheet 3 {2, 5} and sheet 4 {3, 4, 5}.
std::vector<int> FogliFinestra::retirementFlags(int sheet) {
    std::vector<int> flags;
    for (int i = 0; i < kPairs; ++i)
        if (pairs()[i].a == sheet || pairs()[i].b == sheet) flags.push_back(i + 1);
    return flags;
}

void FogliFinestra::init(const MinigameParams& params) {
    sheet = params.frameSheet;
    atlas = params.frameAtlas;
    daiIndizio = params.daiIndizio;
    rimuoviTuttiFogli = params.rimuoviTuttiFogli;
    levaArea = params.levaArea;
    Minigame::init(params);
}

// Brings whatever was saved into a fixed shape, so that the other methods can index sheet - 1 and
// flag - 1 without checking sizes.
void FogliFinestra::readParams() {
    // The board: four entries, null until the sheet was brought.
    nlohmann::json board = nlohmann::json::array();
    for (int n = 0; n < kSheets; ++n) {
        // The size test comes before the indexing, and an entry that is no object becomes null. A
        // saved array of two objects thus gives two entries followed by two nulls.
        const bool has = actualSolution.is_array() && n < static_cast<int>(actualSolution.size()) &&
                         actualSolution[n].is_object();
        board.push_back(has ? actualSolution[n] : nlohmann::json());
    }
    actualSolution = board;
    // The flags: the record's, else none given.
    indizi = nlohmann::json::array({0, 0, 0, 0, 0});
    const auto it = frameparams.find("actualSolution2");
    // A list of any other length is dropped whole, leaving five zeros; within a good list, a value
    // other than 1 counts as 0.
    if (it != frameparams.end() && it->is_array() && it->size() == kPairs)
        for (int i = 0; i < kPairs; ++i) indizi[i] = (*it)[i] == 1 ? 1 : 0;
}

void FogliFinestra::createGroups() {
    const CentredLayers layers = makeCentredContainer();
    dietro = layers.dietro;
    centro = layers.centro;
    davanti = layers.davanti;
}

std::shared_ptr<engine::Image> FogliFinestra::frameImage(const std::string& name) const {
    if (!sheet || !atlas) return nullptr;
    auto img = newImageFromSheet(*sheet, atlas, name);
    if (img) img->x = img->y = 0;
    return img;
}

// Insertion order is drawing order within a layer. The take-down area goes into centro first, so
// the thumbnails lie above it and get their taps before it does.
void FogliFinestra::drawInit() {
    lampo = frameImage("OB_25_D4_lampo");
    if (lampo) {
        lampo->blendMode = engine::BlendMode::Add;
        lampo->alpha = 0;
        dietro->insert(lampo);
    }
    recuperaArea = engine::Rect::create(0, 0, 500, 600);
    recuperaArea->alpha = hotAreaAlpha;
    recuperaArea->isHitTestable = true;
    recuperaArea->name = "recuperaFogli";
    centro->insert(recuperaArea);
    baseLuce = frameImage("OB_25_D4_foglio_base_illuminato");
    if (baseLuce) {
        baseLuce->alpha = 0;
        centro->insert(baseLuce);
    }
    double thumbWidth = 0;
    for (int n = 1; n <= kSheets; ++n) {
        const std::string k = std::to_string(n);
        base[n - 1] = frameImage("OB_25_D4_foglio_" + k + "_base");
        foglio[n - 1] = frameImage("OB_25_D4_foglio_" + k + "_scritta");
        if (foglio[n - 1]) foglio[n - 1]->name = "foglio" + k;
        auto thumb = engine::Group::create();
        thumb->name = "miniatura" + k;
        thumb->alpha = 0;
        for (const char* part : {"_base", "_scritta"})
            if (auto p = frameImage("OB_25_D4_foglio_" + k + part)) thumb->insert(p);
        thumb->xScale = thumb->yScale = kThumbScale;
        miniature[n - 1] = thumb;
        for (auto& p : {base[n - 1], foglio[n - 1]})
            if (p) {
                p->alpha = 0;
                centro->insert(p);
            }
        centro->insert(thumb);
        // Sheet 1's width serves for all four thumbnails, which keeps the two columns equally far
        // from the view's edges. It stays 0 if that picture is missing.
        if (n == 1 && base[0]) thumbWidth = base[0]->width() * kThumbScale;
    }
    for (int n = 1; n <= kSheets; ++n) placeThumbnail(n, thumbWidth);
    luceLampo = engine::Rect::create(0, 0, 1280, 800);
    luceLampo->blendMode = engine::BlendMode::Add;
    luceLampo->alpha = 0;
    centro->insert(luceLampo);
    mollettaSx = frameImage("OB_25_D4_molletta_sx");
    mollettaDx = frameImage("OB_25_D4_molletta_dx");
    if (mollettaSx) {
        // The peg shows just for state 0; the default of -1 keeps it hidden when the record has no
        // such flag. gestisciOggetti shows it on the same state.
        mollettaSx->alpha = flag("statoMollettaSx", -1) == 0 ? 1 : 0;
        davanti->insert(mollettaSx);
    }
    if (mollettaDx) {
        mollettaDx->alpha = flag("statoMollettaDx", -1) == 0 ? 1 : 0;
        davanti->insert(mollettaDx);
    }
    // The sheets first drawn full size by their objects.
    for (int n = 1; n <= kSheets; ++n) {
        const double a = flag("foglioVisibile" + std::to_string(n), 0) == 1 ? 1 : 0;
        for (auto& p : {base[n - 1], foglio[n - 1]})
            if (p) p->alpha = a;
    }
    // Plans the first strike. struck_ is still false here, so no paper is faded to the zeros that
    // paperAlphaAtStrike_ starts with.
    spegniLampo();
    // The record decides for every sheet it holds.
    for (int n = 1; n <= kSheets; ++n) {
        const auto& e = entry(n);
        if (!e.is_object() || e.value("esiste", 0) != 1) continue;
        // A missing visibile counts as 1, so such a sheet comes back as a thumbnail. Hanging
        // sheets are counted again in numFogli, without which the limit of two would not hold
        // after a return to the frame.
        if (e.value("visibile", 1) == 1) {
            miniature[n - 1]->alpha = 1;
        } else {
            miniature[n - 1]->alpha = 0;
            showSheet(n, true);
            ++numFogli;
        }
    }
    start();
}

void FogliFinestra::placeThumbnail(int n, double w) {
    auto& thumb = miniature[n - 1];
    // The thumbnail's pictures lie at their painted place of the canvas:
    // the group is moved so that their centre lands on the thumbnail's place.
    const auto b = base[n - 1] ? base[n - 1]->contentBounds() : engine::Bounds{};
    const double cx = base[n - 1] ? (b.xMin + b.xMax) / 2 : 640, cy = base[n - 1] ? (b.yMin + b.yMax) / 2 : 400;
    const double x = n <= 2 ? _viewOriginX + w : 1280 - _viewOriginX - w;
    const double y = n % 2 == 1 ? 300 : 500;
    // Scaling moves the picture's centre to kThumbScale times its offset from the group's origin,
    // so that much is taken off again. With cx = 740 and x = 200 the scaled offset is 37 and the
    // group goes to -477; the centre then lands on -440, which is 200 - 640.
    thumb->x = x - 640 - kThumbScale * (cx - 640);
    thumb->y = y - 400 - kThumbScale * (cy - 400);
}

void FogliFinestra::showSheet(int n, bool shown) {
    for (auto& p : {base[n - 1], foglio[n - 1]})
        if (p) {
            p->alpha = shown ? 1 : 0;
            // The paper is raised first and the writing second, so the writing ends up above its
            // own paper and the sheet above one hung earlier.
            if (shown) p->toFront();
        }
}

// A completed puzzle gets no listeners, but its lightning goes on, since drawInit has planned the
// first strike by now.
void FogliFinestra::start() {
    if (isSolved == 1) return;
    addListener();
}

void FogliFinestra::addListener() {
    // Clearing first keeps one listener per object, although both start and the timer in
    // spegniLampo come here.
    removeListener();
    for (int n = 1; n <= kSheets; ++n)
        if (miniature[n - 1])
            miniature[n - 1]->addTouchListener([this, n](const engine::TouchEvent& e) { return appendiFoglio(n, e); });
    if (recuperaArea) recuperaArea->addTouchListener([this](const engine::TouchEvent& e) { return recuperaFogli(e); });
    listening = true;
}

void FogliFinestra::removeListener() {
    for (auto& t : miniature)
        if (t) t->clearTouchListeners();
    if (recuperaArea) recuperaArea->clearTouchListeners();
    listening = false;
}

bool FogliFinestra::appendiFoglio(int n, const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::Began) return true;
    // Two sheets make one pair, so a third is refused until recuperaFogli resets the count. The
    // touch is still consumed.
    if (numFogli >= 2) return true;
    playSound("trg_03_foglio", 1);
    miniature[n - 1]->alpha = 0;
    showSheet(n, true);
    // This changes the board in memory; it reaches the record with the next savePosition, such as
    // the one in spegniLampo.
    if (actualSolution[n - 1].is_object()) actualSolution[n - 1]["visibile"] = 0;
    ++numFogli;
    return true;
}

bool FogliFinestra::recuperaFogli(const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::Began) return false;
    for (int n = 1; n <= kSheets; ++n) {
        auto& en = actualSolution[n - 1];
        // Retired sheets are skipped, otherwise they would come back as thumbnails here.
        if (!en.is_object() || en.value("esiste", 0) != 1) continue;
        playSound("trg_03_foglio", 1);
        miniature[n - 1]->alpha = 1;
        showSheet(n, false);
        en["visibile"] = 1;
    }
    numFogli = 0;
    // Must follow the loop, which has just made the thumbnails visible again; this hides those
    // that are used up. Saving comes last, so the record holds both changes.
    checkFogliInutili();
    savePosition();
    return false;   // the hotspots beneath stay reachable
}

// Retiring sets esiste to 0 but keeps the entry an object, so gestisciOggetti does not bring the
// sheet again and checkAllFogli still counts it. With flags {1, 0, 0, 1, 0} sheet 2 retires, while
// the other three still wait.
void FogliFinestra::checkFogliInutili() {
    for (int n = 1; n <= kSheets; ++n) {
        auto& en = actualSolution[n - 1];
        if (!en.is_object()) continue;
        bool read = true;
        for (int f : retirementFlags(n)) read = read && indizi[f - 1] == 1;
        if (!read) continue;
        en["esiste"] = 0;
        miniature[n - 1]->alpha = 0;
    }
}

void FogliFinestra::gestisciOggetti(int64_t id, int state) {
    static constexpr std::array<int64_t, kSheets> bring{250417, 250419, 250421, 250423};
    for (int n = 1; n <= kSheets; ++n)
        if (id == bring[n - 1] && !actualSolution[n - 1].is_object()) {
            miniature[n - 1]->alpha = 1;
            actualSolution[n - 1] = {{"visibile", 1}, {"esiste", 1}};
        }
    if (id == 250414 && state == 0 && mollettaSx) mollettaSx->alpha = 1;
    if (id == 250415 && state == 0 && mollettaDx) mollettaDx->alpha = 1;
    checkAllFogli();
    savePosition();
}

void FogliFinestra::checkAllFogli() {
    if (isSolved == 1) return;   // complete: 250413 keeps its final state
    for (int n = 1; n <= kSheets; ++n)
        if (!actualSolution[n - 1].is_object()) return;
    // Runs again on later rule changes while the puzzle is unsolved, so the callback has to bear
    // being repeated.
    if (levaArea) levaArea();
}

void FogliFinestra::spegniLampo() {
    auto& timers = engine::timers();
    // Both timers are cancelled before new ones are set, so there is one chain of strikes however
    // this is reached.
    for (auto* t : {&timer, &timer2}) {
        if (*t) timers.cancel(*t);
        *t = 0;
    }
    const int delay = engine::loop().random().range(kMinDelay, kMaxDelay);
    timer = timers.performWithDelay(delay, [this] {
        timer = 0;
        accendiLampo();
    });
    auto& tw = engine::tweens();
    const engine::TweenOptions o{.time = 300, .easing = "inOutBounce", .tag = kTag};
    for (engine::ObjectPtr p : {engine::ObjectPtr(lampo), engine::ObjectPtr(luceLampo), engine::ObjectPtr(baseLuce)})
        if (p) tw.to(p, {{"alpha", 0}}, o);
    // Puts the papers back to the alpha noted by accendiLampo, so hanging ones return and the rest
    // stay hidden.
    if (struck_)
        for (int n = 1; n <= kSheets; ++n)
            if (base[n - 1]) tw.to(base[n - 1], {{"alpha", paperAlphaAtStrike_[n - 1]}}, o);
    if (isSolved == 0) {
        // The fades take 300 ms, so touches return 10 ms after them. A tap during the fade would
        // set an alpha that the running tween then overwrites.
        timer2 = timers.performWithDelay(310, [this] {
            timer2 = 0;
            if (isSolved == 0) addListener();
        });
        savePosition();
    }
}

void FogliFinestra::accendiLampo() {
    removeListener();
    auto& random = engine::loop().random();
    playSound(random.range(1, 2) == 1 ? "rnd_tuono_interno_1" : "rnd_tuono_interno_2", 1);
    lampoSpeed = random.range(400, 800);
    // The 30 ms let the rise finish before spegniLampo starts the fall: a strike of 600 ms is
    // ended after 630.
    timer = engine::timers().performWithDelay(lampoSpeed + 30, [this] {
        timer = 0;
        spegniLampo();
    });
    auto& tw = engine::tweens();
    const engine::TweenOptions o{.time = static_cast<engine::Ms>(lampoSpeed), .easing = "inOutBounce", .tag = kTag};
    bool anyWriting = false;
    for (int n = 1; n <= kSheets; ++n) anyWriting = anyWriting || writingShown(n);
    if (anyWriting && baseLuce) tw.to(baseLuce, {{"alpha", 1}}, o);
    verificaIndizi();
    struck_ = true;
    // Has to be noted before the tweens below take the papers to 0. The shortest pause of 2000 ms
    // far outlasts the 300 ms fade, so the values read here are settled ones.
    for (int n = 1; n <= kSheets; ++n) paperAlphaAtStrike_[n - 1] = base[n - 1] ? base[n - 1]->alpha : 0;
    if (lampo) tw.to(lampo, {{"alpha", 0.8}}, o);
    if (luceLampo) tw.to(luceLampo, {{"alpha", 0.1}}, o);
    for (auto& p : base)
        if (p) tw.to(p, {{"alpha", 0}}, o);
}

void FogliFinestra::verificaIndizi() {
    // The clue pages, the sheets taken down and the completed record are
    // one step of the database: a kill leaves all or none of them.
    std::optional<VHDB::Step> step;
    // The step lives until the method returns, so the callbacks and the final save run while it is
    // open.
    if (hasVhdb()) step.emplace(vhdb());
    for (int i = 0; i < kPairs; ++i) {
        const Pair& p = pairs()[i];
        // A raised flag stops its pair from giving the page twice. With sheets 2 and 4 hanging, i
        // = 3 matches, indizi[3] becomes 1 and page 31 is given.
        if (indizi[i] == 0 && writingShown(p.a) && writingShown(p.b)) {
            indizi[i] = 1;
            if (daiIndizio) daiIndizio(p.page);
        }
    }
    for (const auto& f : indizi)
        if (f != 1) return;
    if (isSolved == 1) return;   // complete already: nothing to write again
    removeListener();
    if (rimuoviTuttiFogli) rimuoviTuttiFogli();
    // Set before savePosition, because writeRecord stores the current value; spegniLampo also
    // reads it and then leaves the touches off.
    isSolved = 1;
    savePosition();
}

void FogliFinestra::writeRecord(nlohmann::json& record) {
    record["actualSolution"] = actualSolution;
    record["actualSolution2"] = indizi;
    record["isSolved"] = isSolved;
}

}  // namespace vh::minigame
