/*
 * Compares the dust's weight with the sum on the right pan and tilts the beam to match. A shelf
 * touch goes through dragPeso and dragObj; its release falls through to dropArea, where checkPos
 * lands the weight, or else a short timer lets checkMove return it to the shelf. checkPos picks
 * the pose, changePos animates it, and checkSolution runs once a level pose has been reached. The
 * alphas of the shelf and pan pictures are the state that writeRecord saves. The dust level and
 * the last pose live in run(), outside the object.
 */
#include "minigame/260100_bilancia/Bilancia.h"

#include <string>

#include "runtime/online/gn.h"
#include "runtime/core/Funzioni.h"
#include "runtime/hud/GameUI.h"

namespace vh::minigame {

namespace {

// This table and the four below share the index weight - 1 and have to keep the same order as
// kPeso.
constexpr std::array<const char*, Bilancia::kWeights> kShelfPicture{"peso1", "peso1_3", "peso1_5", "peso1_8", "peso3_5"};
constexpr std::array<double, Bilancia::kWeights> kAreaX{-189, -87, -8, 35, 130};
constexpr std::array<double, Bilancia::kWeights> kAreaW{30, 30, 38, 38, 40};
constexpr std::array<const char*, Bilancia::kWeights> kDragPicture{"peso02", "peso11", "peso15", "peso20", "peso30"};
constexpr std::array<double, Bilancia::kWeights> kPanScale{0.12, 0.24, 0.36, 0.48, 0.6};

struct Pose {
    double rotation, leftX, leftY, rightX, rightY;
};
// Indexed by pose - 1: 1 has the right side down, 2 is level, 3 has the left side down. Y grows
// downward, so in pose 1 the right pan at 4 hangs lower than the left one at -89.
constexpr std::array<Pose, 3> kPoses{{{18, -154, -89, 140, 4}, {0, -154, -39, 154, -39}, {-18, -141, 4, 154, -89}}};

// Gives missing for a short list, a value that is no list or an entry that is no number; numbers
// from 0.5 up count as 1.
int bit(const nlohmann::json& list, size_t i, int missing) {
    if (!list.is_array() || i >= list.size() || !list[i].is_number()) return missing;
    return list[i].get<double>() >= 0.5 ? 1 : 0;
}

}  // namespace

// One static object shared by every instance, so the values outlive the visit that set them.
Bilancia::RunLong& Bilancia::run() {
    static RunLong state;
    return state;
}

// Weight 3 starts off the shelf because the player has yet to bring it. start reads just the two
// lists; the dust level comes from run().
nlohmann::json Bilancia::startConfiguration() {
    return {{"livelloPolvere", 0}, {"pesiSotto", {1, 1, 0, 1, 1}}, {"pesiDestra", {0, 0, 0, 0, 0}}};
}

void Bilancia::readParams() {
    polvereInserita = flag("polvereInserita");
    polverePresa = flag("polverePresa");
    pesoInserito = flag("pesoInserito");
    if (!actualSolution.is_object()) actualSolution = startConfiguration();
}

// Rebuilds actualSolution from what is visible, so any change to those pictures must be made
// before savePosition. A picture that failed to load is saved as 0.
void Bilancia::writeRecord(nlohmann::json& record) {
    nlohmann::json sotto = nlohmann::json::array(), destra = nlohmann::json::array();
    for (int i = 0; i < kWeights; ++i) {
        sotto.push_back(pesi[i] && pesi[i]->alpha > 0 ? 1 : 0);
        destra.push_back(pesiDx[i] && pesiDx[i]->alpha > 0 ? 1 : 0);
    }
    actualSolution = {{"livelloPolvere", *run().polvereLvl}, {"pesiSotto", sotto}, {"pesiDestra", destra}};
    Minigame::writeRecord(record);
    record["pesoInserito"] = pesoInserito;
}

void Bilancia::createGroups() {
    const CentredLayers layers = makeCentredContainer();
    dietro = layers.dietro;
    centro = layers.centro;
    davanti = layers.davanti;
}

void Bilancia::drawInit() {
    loadSheet("minigame.260100_bilancia.260100_bilancia");
    polvereSheet_ = requireSheet("minigame.260100_bilancia.260100_polvere");
    polvereAtlas_ = polvereSheet_ ? buildAtlas(*polvereSheet_) : nullptr;

    asta = sheetImage("asta");
    if (asta) {
        asta->x = -2;
        asta->y = -239;
        centro->insert(asta);
    }
    piattoSxGrp = engine::Group::create(centro.get());
    piattoSxGrp->x = -154;
    piattoSxGrp->y = -39;
    if (auto p = sheetImage("piatto_sx")) piattoSxGrp->insert(p);
    piattoDxGrp = engine::Group::create(centro.get());
    piattoDxGrp->x = 154;
    piattoDxGrp->y = -39;
    if (auto p = sheetImage("piatto_dx")) piattoDxGrp->insert(p);

    for (int i = 0; i < kWeights; ++i) {
        pesi[i] = sheetImage(kShelfPicture[i]);
        if (pesi[i]) centro->insert(pesi[i]);
        if (i == 2 && pesi[i] && pesoInserito == 0) pesi[i]->alpha = 0;
    }
    for (int i = 0; i < kWeights; ++i) {
        auto r = engine::Rect::create(kAreaX[i], 263, kAreaW[i], 100);
        r->alpha = hotAreaAlpha;
        r->isHitTestable = true;
        r->name = "pesoHotArea" + std::to_string(i + 1);
        centro->insert(r);
        pesiHotArea[i] = r;
    }
    // The dust pictures go into the left pan's group and so travel with it when the beam tilts.
    for (int lvl = 0; lvl < 8; ++lvl) {
        std::shared_ptr<engine::Image> img;
        if (polvereSheet_ && polvereAtlas_)
            img = newImageFromSheet(*polvereSheet_, polvereAtlas_, "polvere" + std::to_string(lvl));
        if (img) {
            img->setWidth(118.4);
            img->setHeight(78.4);
            img->x = 0;
            img->y = 155;
            img->alpha = 0;
            piattoSxGrp->insert(img);
        }
        polvere[lvl] = img;
    }
    mostraPolvere(polvereInserita == 1 ? *run().polvereLvl : 0);

    dropPesoArea = engine::Rect::create(150, 110, 170, 220);
    polvereHotArea = engine::Rect::create(-150, 110, 170, 180);
    for (auto* r : {&dropPesoArea, &polvereHotArea}) {
        (*r)->alpha = hotAreaAlpha;
        (*r)->isHitTestable = true;
        // The touch areas are placed outside the pan groups, so they stay put while the pans move.
        mainContainer->insert(*r);
    }
    dropPesoArea->name = "dropPesoArea";
    polvereHotArea->name = "polvereHotArea";

    for (int i = kWeights - 1; i >= 0; --i) {
        auto g = engine::Group::create();
        // An invisible square that catches the finger around the small picture: it reaches 225 to
        // every side, so a quick move is less likely to leave the group and lose the drag.
        auto sq = engine::Rect::create(0, 0, 450, 450);
        sq->alpha = 0;
        sq->isHitTestable = true;
        g->insert(sq);
        if (auto p = resourcePicture(std::string("minigame/260100_bilancia/") + kDragPicture[i] + ".png", 105, 142.5))
            g->insert(p);
        g->name = "draggableGrp" + std::to_string(i + 1);
        if (mainGrp) mainGrp->insert(g);
        draggableGrp[i] = g;
        park(i + 1);
    }
    // Counting down puts the lighter, smaller weights in front of the heavier ones. With the
    // anchor at the bottom edge, pictures of every scale stand on the same line of the pan.
    for (int i = kWeights - 1; i >= 0; --i) {
        auto p = resourcePicture(std::string("minigame/260100_bilancia/") + kDragPicture[i] + ".png", 105, 142.5);
        if (p) {
            p->anchorY = 1;
            p->x = 10;
            p->y = 170;
            p->xScale = p->yScale = kPanScale[i];
            p->alpha = 0;
            piattoDxGrp->insert(p);
        }
        pesiDx[i] = p;
    }
    start();
}

// Hiding alone is not relied on: at -1000 the 450 wide square spans -1225 to -775, clear of the
// canvas, so it blocks no touch.
void Bilancia::park(int weight) {
    auto& g = draggableGrp[weight - 1];
    if (!g) return;
    g->x = g->y = -1000;
    g->alpha = 0;
}

// Recomputes pesoPesi from the saved list, so sum and pictures agree: {0, 1, 1, 0, 0} gives 11 +
// 15 = 26.
void Bilancia::start() {
    pesoPesi = 0;
    const auto& sotto = actualSolution.value("pesiSotto", nlohmann::json::array());
    const auto& destra = actualSolution.value("pesiDestra", nlohmann::json::array());
    for (int i = 0; i < kWeights; ++i) {
        const int onPan = bit(destra, i, 0);
        if (onPan) pesoPesi += kPeso[i];
        // If the list lacks an entry the weight is taken to be on the shelf, except weight 3,
        // which has to be brought first.
        if (pesi[i]) pesi[i]->alpha = bit(sotto, i, i == 2 ? 0 : 1);
        if (pesiDx[i]) pesiDx[i]->alpha = onPan;
    }
    // A time of 1 makes the beam take its saved pose practically at once instead of swinging on
    // entry.
    checkPos(1);
    if (polverePresa == 1) {
        // drawInit may have shown picture 0 for the level left by polvereTolta. The return skips
        // addListener, so the scale stays without touches.
        if (polvere[0]) polvere[0]->alpha = 0;
        return;
    }
    addListener();
}

void Bilancia::addListener() {
    removeListener();
    polvereHotArea->addTouchListener([this](const engine::TouchEvent& e) { return cambiaPolvere(e); });
    dropPesoArea->addTouchListener([this](const engine::TouchEvent& e) { return dropArea(e); });
    for (int i = 0; i < kWeights; ++i) {
        pesiHotArea[i]->addTouchListener([this, w = i + 1](const engine::TouchEvent& e) { return dragPeso(w, e); });
        if (draggableGrp[i])
            draggableGrp[i]->addTouchListener([this, w = i + 1](const engine::TouchEvent& e) { return dragObj(w, e); });
    }
    listening = true;
}

void Bilancia::removeListener() {
    if (polvereHotArea) polvereHotArea->clearTouchListeners();
    if (dropPesoArea) dropPesoArea->clearTouchListeners();
    for (auto& r : pesiHotArea)
        if (r) r->clearTouchListeners();
    for (auto& g : draggableGrp)
        if (g) g->clearTouchListeners();
    listening = false;
}

// n picks just the picture; the weight comes from the level in run(), so callers set that level
// first. Level 4 gives 26, and a level outside 0 to 7 gives 0.
void Bilancia::mostraPolvere(int n, bool hideAll) {
    const int lvl = *run().polvereLvl;
    pesoPolvere = lvl >= 0 && lvl < 8 ? kLivelliPesoPolvere[static_cast<size_t>(lvl)] : 0;
    for (auto& p : polvere)
        if (p) p->alpha = 0;
    if (!hideAll && n >= 0 && n < 8 && polvere[n]) polvere[n]->alpha = 1;
}

bool Bilancia::cambiaPolvere(const engine::TouchEvent& e) {
    // The area never keeps the touch: the frame's hotspots beneath it (where
    // the dust is put in, and where the weighed dust is taken once the scale
    // has been levelled) take the tap as well. A solved scale whose dust is
    // still there listens again on a later visit, so keeping the touch here
    // would leave the weighed dust out of reach.
    if (polvereInserita != 1 || e.phase != engine::TouchPhase::Began) return false;
    playSound("trg_bilancia_polvere", 0.5);
    int& lvl = *run().polvereLvl;
    // Taps go from 1 to 7 and back to 1; level 0 is left behind by the first tap.
    lvl = lvl >= 7 ? 1 : lvl + 1;
    mostraPolvere(lvl);
    checkPos();
    return false;
}

// A press on the pan empties it. An end without such a press is a weight let go over the pan,
// which checkPos then lands; after a plain tap that second checkPos finds nothing to add.
bool Bilancia::dropArea(const engine::TouchEvent& e) {
    if (e.phase == engine::TouchPhase::Began) {
        playSound("trg_bilancia_peso", 0.5);
        ridaiPesi();
        checkPos();
    } else if (e.phase == engine::TouchPhase::Ended) {
        checkPos();
    }
    return true;
}

bool Bilancia::dragPeso(int weight, const engine::TouchEvent& e) {
    // One weight at a time: while one is held, further presses on the shelf are swallowed.
    if (e.phase != engine::TouchPhase::Began || pesoDragged != 0) return true;
    playSound("sys_nuovo_oggetto", 0.33);
    pesoDragged = kPeso[weight - 1];
    pesoDraggedId = weight;
    auto& shelf = pesi[weight - 1];
    // The place is empty when the weight lies on the pan or was not brought, so the drag just
    // noted is undone.
    if (!shelf || shelf->alpha <= 0) {
        pesoDragged = pesoDraggedId = 0;
        return true;
    }
    shelf->alpha = 0;
    auto& g = draggableGrp[weight - 1];
    if (g) {
        g->x = e.x;
        g->y = e.y;
        g->alpha = 1;
    }
    return true;
}

bool Bilancia::dragObj(int weight, const engine::TouchEvent& e) {
    auto& g = draggableGrp[weight - 1];
    if (!g) return false;
    if (e.phase == engine::TouchPhase::Moved) {
        g->x = e.x;
        // Holds the picture 75 above the finger so that it can be seen. The finger remains inside
        // the square, which reaches 225 below its centre.
        g->y = e.y - 75;
        return true;
    }
    if (endsTouch(e.phase)) {
        // Parking leaves pesoDragged set, since the pan reads it when this same release reaches
        // dropArea. If it lands there, checkPos cancels the timer; if not, checkMove gives the
        // weight back 20 ms later.
        park(weight);
        engine::timers().cancel(fixTimer);
        fixTimer = engine::timers().performWithDelay(20, [this] {
            fixTimer = 0;
            checkMove();
        });
        // The release goes on to the pan beneath, which lands the weight.
        return false;
    }
    return true;
}

void Bilancia::checkMove() {
    if (pesoDragged != 0) {
        if (pesi[pesoDraggedId - 1]) pesi[pesoDraggedId - 1]->alpha = 1;
        pesoDragged = pesoDraggedId = 0;
    }
    // A weight on the pan must not show on the shelf too, or it could be picked up and counted
    // twice.
    for (int i = 0; i < kWeights; ++i)
        if (pesiDx[i] && pesiDx[i]->alpha > 0 && pesi[i]) pesi[i]->alpha = 0;
}

void Bilancia::ridaiPesi() {
    for (int i = 0; i < kWeights; ++i) {
        if (pesi[i]) pesi[i]->alpha = 1;
        if (pesiDx[i]) pesiDx[i]->alpha = 0;
    }
    // Showing the whole shelf would reveal weight 3 before the player has brought it.
    if (pesoInserito == 0 && pesi[2]) pesi[2]->alpha = 0;
    pesoPesi = 0;
}

void Bilancia::checkPos(engine::Ms time) {
    if (pesoDraggedId != 0) park(pesoDraggedId);
    else
        for (int w = 1; w <= kWeights; ++w) park(w);
    // Lands the held weight: its value joins the sum, its pan picture appears and the hold is
    // cleared, so a second call adds nothing.
    if (pesoDragged != 0) {
        pesoPesi += pesoDragged;
        if (pesiDx[pesoDraggedId - 1]) pesiDx[pesoDraggedId - 1]->alpha = 1;
        engine::timers().cancel(fixTimer);
        fixTimer = 0;
        pesoDragged = pesoDraggedId = 0;
    }
    // The heavier side goes down. Against weights of 26, dust level 3 (20) gives pose 1, level 4
    // (26) pose 2 and level 5 (30) pose 3; two empty pans are level.
    const int pose = pesoPolvere > pesoPesi ? 3 : pesoPolvere < pesoPesi ? 1 : 2;
    changePos(pose, time);
    savePosition();
}

void Bilancia::changePos(int pose, engine::Ms time) {
    // The last pose is kept in run(), so coming back to an unchanged scale makes no sound.
    if (pose != *run().latestPos) {
        run().latestPos = pose;
        playSound("trg_bilancia_movimento", 0.13);
    }
    auto& tw = engine::tweens();
    // Stops the previous swing, so that two tweens do not pull the same pan toward different
    // poses.
    for (auto& id : poseTweens_) tw.cancel(id);
    const Pose& p = kPoses[static_cast<size_t>(pose - 1)];
    engine::TweenOptions o;
    o.time = time;
    if (asta) poseTweens_[0] = tw.to(asta, {{"rotation", p.rotation}}, o);
    poseTweens_[1] = tw.to(piattoSxGrp, {{"x", p.leftX}, {"y", p.leftY}}, o);
    // Set after the first two tweens have been given their options, so the right pan's alone
    // carries it and the solution is checked once per swing.
    o.onComplete = [this, pose] {
        if (pose == 2) checkSolution();
    };
    poseTweens_[2] = tw.to(piattoDxGrp, {{"x", p.rightX}, {"y", p.rightY}}, o);
}

void Bilancia::checkSolution() {
    if (isSolved == 1) return;
    // The dust itself must lie on the pan.
    if (polvereInserita == 1 && polverePresa != 1 && pesoPesi == 26 && pesoPolvere == 26) solve();
    savePosition();
}

void Bilancia::inserisciPeso() {
    pesoInserito = 1;
    playSound("trg_bilancia_peso", 0.5);
    // Has to precede savePosition, which records the weight as on the shelf by its alpha.
    if (pesi[2]) pesi[2]->alpha = 1;
    gameUI().closeInventory(500);
    savePosition();
}

// Raising the flag is what lets cambiaPolvere accept taps and checkSolution succeed.
void Bilancia::polvereMessa() {
    polvereInserita = 1;
    playSound("trg_bilancia_polvere", 0.5);
    mostraPolvere(1);
}

void Bilancia::polvereTolta() {
    polverePresa = 1;
    // The level is cleared before mostraPolvere so that pesoPolvere becomes 0; the second argument
    // hides even the picture of level 0.
    run().polvereLvl = 0;
    mostraPolvere(0, true);
    savePosition();
    removeListener();
    // Sets the pose directly: with the dust gone, the weights left on the right pan pull that side
    // down.
    changePos(1, 1000);
}

}  // namespace vh::minigame
