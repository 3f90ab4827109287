/*
 * Turns blows of a pestle dragged by the player into a grinding puzzle played inside the host's
 * physics world. A hard contact reaches onPostCollision, which hands the piece to split through a
 * timer; split tests the board, then swaps one piece for two finer ones, and giveBody later makes
 * them solid. The list elementi is the shared state: bodies are filled into it, hits are looked up
 * in it, and both the solve test and the saved record are computed from it. The world is held
 * weakly, so each use locks it first and skips the physics when it has gone.
 */
#include "minigame/240400_mortaio/Mortaio.h"

#include <algorithm>
#include <set>

#include "engine/loop/Loop.h"
#include "engine/timer/Timer.h"
#include "runtime/online/gn.h"

namespace vh::minigame {

Mortaio::Mortaio() = default;

const std::vector<std::string>& Mortaio::ingredients() {
    static const std::vector<std::string> i{"peyote", "mandragola", "fungo"};
    return i;
}

std::string Mortaio::frameName(const std::string& ingredient, int level) {
    return ingredient + "_" + std::to_string(level);
}

const std::vector<Mortaio::Wall>& Mortaio::walls() {
    // Rects are placed by their centre, so the side walls' inner faces pass through x 445 (345 +
    // 100) and 615 (715 - 100) at mid-height. The floor's top lies at y 660 and the ceiling's
    // underside at y 100. The fallback place 540, 400 used elsewhere is inside that space; moving
    // a wall means checking it again.
    static const std::vector<Wall> w{
        {345, 400, 200, 800, 3},   // left side
        {715, 400, 200, 800, -3},  // right side
        {500, 760, 500, 200, 0},   // floor
        {500, 0, 500, 200, 0},     // ceiling
        {350, 680, 200, 200, 45},  // left corner
        {700, 680, 200, 200, 45},  // right corner
    };
    return w;
}

void Mortaio::init(const MinigameParams& params) {
    // Stored before the base class takes over, because drawInit and the pestle's creation look for
    // the world here.
    world = params.world;
    Minigame::init(params);
}

engine::WorldOptions Mortaio::worldOptions() {
    engine::WorldOptions o;   // the engine's default gravity, 9.8 m/s^2 down
    o.velocityIterations = 1;
    o.continuous = false;
    return o;
}

engine::BodyOptions Mortaio::wallBody() {
    engine::BodyOptions o;
    o.type = engine::BodyType::Static;
    o.density = 1;
    o.friction = 0.8;
    o.bounce = 0.1;
    return o;
}

engine::BodyOptions Mortaio::pieceBody(double radius) {
    engine::BodyOptions o;
    o.shapes = {engine::PhysicsShape::circle(radius)};
    o.density = 1;
    o.friction = 0.8;
    o.bounce = 0;
    o.angularVelocity = 10;
    o.bullet = true;
    // Fivefold gravity and a damping of 5 work as a pair: Box2D's damped fall levels off at 5 x
    // 9.8 / 5 = 9.8 m/s. Changing one alone changes how fast pieces settle and how hard they land.
    o.gravityScale = 5;
    o.linearDamping = 5;
    o.angularDamping = 5;
    return o;
}

engine::BodyOptions Mortaio::pestleBody() {
    engine::BodyOptions o;
    // Points are relative to the picture's centre. Box2D needs a convex outline of at most eight
    // corners; these six keep to that, so check convexity after moving one.
    o.shapes = {engine::PhysicsShape::polygon({-45, 150, -30, -150, 10, -150, 30, 150, 10, 170, -10, 180})};
    o.density = 0.1;
    o.friction = 0.5;
    o.bounce = 0.5;
    return o;
}

void Mortaio::createGroups() {
    mainContainer = engine::Group::create();
    physicsGroup = engine::Group::create();
    dietro = engine::Group::create();
    centro = engine::Group::create();
    davanti = engine::Group::create();
    for (auto& g : {physicsGroup, dietro, centro, davanti}) mainContainer->insert(g);
    if (mainGrp) mainGrp->insert(mainContainer);
}

void Mortaio::drawInit() {
    loadSheet("minigame.240400_mortaio.240400_mortaio");
    // Locked once for the whole loop. With no world the walls are still drawn and listed, just
    // without bodies.
    auto w = world.lock();
    for (const Wall& wall : walls()) {
        auto r = engine::Rect::create(wall.x, wall.y, wall.w, wall.h);
        r->rotation = wall.rotation;
        r->alpha = 0;
        physicsGroup->insert(r);
        wallRects.push_back(r);
        if (w) {
            if (auto b = w->addBody(r, wallBody())) b->tag = kWall;
        }
    }
    maschera = sheetImage("maschera_mortaio");
    if (maschera) {
        maschera->x = 640;
        maschera->y = 400;
        maschera->isVisible = false;
        davanti->insert(maschera);
    }
    // The saved pieces, at their saved levels and places.
    const nlohmann::json saved = actualSolution.is_array() ? actualSolution : nlohmann::json::array();
    const std::set<std::string> known(ingredients().begin(), ingredients().end());
    for (const auto& p : saved) {
        if (!p.is_object()) continue;
        const std::string el = p.value("elemento", std::string());
        const int level = p.value("frame", -1);
        // A record without a level reads as -1 and is skipped here, as is a level of 4, so
        // frameName is asked only for levels 0 to 3 of the listed ingredients.
        if (!known.count(el) || level < 0 || level > kFinest) continue;
        inserisciElemento(el, level, 1, p.value("x", 540.0), p.value("y", 400.0));
    }
    // The pestle comes after the pieces because inserisciPestello saves: with elementi still
    // empty, that save would lose the pieces just read.
    if (flag("pestelloAttivo") == 1) inserisciPestello();
}

// Adds count pieces of one level around x, y. Each is drawn and listed at once, so it already
// counts for saving and solving, while its body follows later: for the two halves of a grind,
// after 30 and 60 ms. The random shift of up to 5 px keeps the halves from starting on exactly the
// same spot.
void Mortaio::inserisciElemento(const std::string& ingredient, int level, int count, double x, double y) {
    auto& random = engine::loop().random();
    for (int i = 1; i <= count; ++i) {
        auto img = sheetImage(frameName(ingredient, level));
        if (!img) continue;
        img->x = x + random.range(-5, 5);
        img->y = y;
        physicsGroup->insert(img);
        elementi.push_back({img, nullptr, ingredient, level});
        // Held weakly so that a piece removed before its timer fires is not kept alive by it;
        // giveBody then finds nothing and returns.
        std::weak_ptr<engine::Image> weak = img;
        engine::timers().performWithDelay(30.0 * i, [this, weak, ingredient, level] { giveBody(weak, ingredient, level); });
    }
    if (maschera) maschera->isVisible = true;
}

void Mortaio::giveBody(const std::weak_ptr<engine::Image>& picture, const std::string& ingredient, int level) {
    auto img = picture.lock();
    auto w = world.lock();
    if (!img || !w) return;
    for (Piece& p : elementi) {
        // The entry is found by its picture, not by an index taken when the timer was set, since
        // grinds in between erase entries and shift the others. An entry that already has a body
        // is passed over, so none gets two.
        if (p.image != img || p.body) continue;
        const engine::SheetFrame* f = sheet ? sheet->frame(frameName(ingredient, level)) : nullptr;
        // The width comes from the sheet frame when there is one, else from the picture. A width
        // of 50 gives a radius of 20.
        const double width = f ? f->width : img->width();
        p.body = w->addBody(img, pieceBody(0.4 * width));
        if (p.body) p.body->tag = kPiece;
        return;
    }
}

// Can be called again: an existing pestle is kept, and only the flag, the mask, the save and the
// inventory are handled. The flag is set before savePosition so that the record includes it.
void Mortaio::inserisciPestello() {
    pestelloAttivo = 1;
    if (!pestello) {
        pestello = sheetImage("pestello");
        if (pestello) {
            pestello->x = 540;
            pestello->y = 400;
            pestello->name = "pestello";
            physicsGroup->insert(pestello);
            if (auto w = world.lock()) pestleBodyOfVisit = w->addBody(pestello, pestleBody());
            if (pestleBodyOfVisit) pestleBodyOfVisit->tag = kPestle;
            pestello->addTouchListener([this](const engine::TouchEvent& e) { return startDrag(e); });
            attachCollisions();
        }
    }
    if (maschera) maschera->isVisible = true;
    savePosition();
    gameUI().closeInventory(500);
}

bool Mortaio::startDrag(const engine::TouchEvent& e) {
    if (e.phase == engine::TouchPhase::Began) {
        if (holdTouch || !pestleBodyOfVisit || !pestleBodyOfVisit->valid()) return true;
        auto w = world.lock();
        if (!w) return true;
        holdTouch = e.id;
        engine::input().setFocus(pestello.get());
        // The joint takes hold at the body's own position, wherever the finger landed, so the
        // first touch does not jerk the pestle. Later moves pull that point towards the finger.
        joint = w->addTouchJoint(pestleBodyOfVisit, pestleBodyOfVisit->x(), pestleBodyOfVisit->y());
        return true;
    }
    if (!holdTouch || *holdTouch != e.id) return true;
    if (e.phase == engine::TouchPhase::Moved) {
        if (joint) joint->setTarget(e.x, e.y);
        return true;
    }
    if (endsTouch(e.phase)) {
        // Once this is cleared, onPostCollision ignores contacts, so a pestle still swinging after
        // the release grinds nothing.
        holdTouch.reset();
        engine::input().setFocus(nullptr, e.id);
        if (joint) joint->remove();
        joint.reset();
    }
    return true;
}

void Mortaio::attachCollisions() {
    if (!pestleBodyOfVisit) return;
    pestleBodyOfVisit->setPostCollisionListener([this](const engine::CollisionEvent& e) { onPostCollision(e); });
}

bool Mortaio::grinding() const { return pestleBodyOfVisit && pestleBodyOfVisit->hasPostCollisionListener(); }

void Mortaio::onPostCollision(const engine::CollisionEvent& e) {
    // The force must exceed the threshold: exactly 5 is ignored. pendingHit_ also drops further
    // contacts arriving before the timer has run, so one blow cannot queue two grinds.
    if (!grinding() || !holdTouch || pendingHit_ || e.force <= kGrindForce || !e.other || e.other->tag != kPiece) return;
    // At most one grinding hit per 100 ms: the handler is off until then.
    if (pestleBodyOfVisit) pestleBodyOfVisit->setPostCollisionListener(nullptr);
    pendingHit_ = true;
    // The piece may be gone when the timer fires. split then receives null and picks another piece
    // instead of reading a dead body.
    std::weak_ptr<engine::Body> hit = e.other;
    // The grind after the step, never inside the collision delivery.
    engine::timers().performWithDelay(0, [this, hit] {
        pendingHit_ = false;
        auto piece = hit.lock();
        split(piece.get());
    });
}

bool Mortaio::gateOpen() const { return engine::loop().now() >= *run.gateOpensAt; }

int Mortaio::indexOf(const engine::Body* body) const {
    // Pieces still waiting for their body hold null, so without this test a null argument would
    // match the first of them.
    if (!body) return -1;
    for (size_t i = 0; i < elementi.size(); ++i)
        if (elementi[i].body.get() == body) return static_cast<int>(i);
    return -1;
}

void Mortaio::split(const engine::Body* piece) {
    // Scheduled before anything else because split has several early returns; whichever is taken,
    // the pestle can hit again.
    engine::timers().performWithDelay(kReattachMs, [this] {
        attachCollisions();
    });
    // A closed gate skips only the sound and the solve test; the grind below still happens. A hit
    // at 10000 ms shuts it until some moment from 10150 to 10500 ms.
    if (gateOpen()) {
        auto& random = engine::loop().random();
        run.gateOpensAt = engine::loop().now() + random.range(150, 500);
        // The test precedes the grind, so the blow that makes the last piece finest does not solve
        // the board; a later one through the open gate does.
        checkSolution();
        playSound("crunch_pestello_" + std::to_string(*run.audioNum), random.range(3, 5) / 10.0);
        run.audioNum = *run.audioNum == 1 ? 2 : 1;
    }
    if (isSolved == 1) return;   // the solve emptied the mortar: no piece to read
    int at = indexOf(piece);
    // When the hit piece is unknown or already finest, the first one in the list below level 3 is
    // ground in its place. If there is none, the blow changes nothing.
    if (at < 0 || elementi[at].frame >= kFinest) {
        at = -1;
        for (size_t i = 0; i < elementi.size(); ++i)
            if (elementi[i].frame < kFinest) {
                at = static_cast<int>(i);
                break;
            }
    }
    if (at < 0) return;
    // Copied out because removePiece erases the entry these values come from. The two new pieces
    // then join the end of the list.
    const std::string ingredient = elementi[at].elemento;
    const int level = elementi[at].frame;
    const double x = elementi[at].image ? elementi[at].image->x.value() : 540;
    const double y = elementi[at].image ? elementi[at].image->y.value() : 400;
    removePiece(static_cast<size_t>(at));
    inserisciElemento(ingredient, level + 1, 2, x, y);
}

void Mortaio::removePiece(size_t index) {
    // The copy keeps the picture and body alive past the erase, so both can still be taken out of
    // the world and the scene.
    Piece p = elementi[index];
    elementi.erase(elementi.begin() + static_cast<std::ptrdiff_t>(index));
    if (p.body) {
        if (auto w = world.lock()) w->removeBody(p.body);
    }
    if (p.image) p.image->removeSelf();
}

// An empty list passes the level loop but fails the ingredient test, so an empty mortar never
// solves. Amounts do not matter: one finest piece of each ingredient is enough.
bool Mortaio::solves(const std::vector<Piece>& pieces) {
    std::set<std::string> in;
    for (const Piece& p : pieces) {
        if (p.frame < kFinest) return false;
        in.insert(p.elemento);
    }
    for (const auto& i : ingredients())
        if (!in.count(i)) return false;
    return true;
}

void Mortaio::checkSolution() {
    if (isSolved == 1) return;
    if (solves(elementi)) {
        // Emptied first, so that the record saved with the solve holds no piece.
        while (!elementi.empty()) removePiece(elementi.size() - 1);
        solve();
    }
    // Reached after a solve as well as after a failed test, so each crunch on an unsolved board
    // also stores where the pieces lie now.
    savePosition();
}

void Mortaio::writeRecord(nlohmann::json& record) {
    nlohmann::json list = nlohmann::json::array();
    for (const Piece& p : elementi) {
        // A piece without a picture is written at 540, 400, the same place drawInit assumes when a
        // coordinate is missing.
        const double x = p.image ? p.image->x.value() : 540, y = p.image ? p.image->y.value() : 400;
        list.push_back({{"x", x}, {"y", y}, {"frame", p.frame}, {"elemento", p.elemento}});
    }
    record["actualSolution"] = list;
    record["pestelloAttivo"] = pestelloAttivo;
    record["isSolved"] = isSolved;
}

Mortaio::RunLong& Mortaio::RunLong::record() {
    static RunLong record;
    return record;
}

}  // namespace vh::minigame
