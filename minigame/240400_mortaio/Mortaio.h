#pragma once
// The mortar and pestle of frame 240400: a small physics world on the
// engine's Box2D facility (engine/physics/Physics.h), owned by the host
// frame (one world per visit, paused at create, run from the enter step,
// released at exit) and stepped by the engine: the puzzle installs no frame
// listener of its own.
//
// Three ingredients (peyote, mandrake, mushroom) fall in as whole pieces
// (level 0) when the player uses them on the mortar; the pestle goes in the
// same way. Pieces are dynamic circles (radius 0.4 x their picture's width)
// inside six invisible static walls; the pestle, a dynamic polygon, follows
// the finger through a touch joint. A hit of the pestle, held by the finger,
// on a piece with a force above kGrindForce grinds a piece into two of the
// next level, through
// levels 0 to 3: the hit piece when below level 3, else the earliest piece of
// the list still below 3. One whole ingredient takes 7 grinds to become 8
// finest pieces; all three take 21.
//
// Solved by the first hit that passes the crunch gate once every piece is at
// level 3 AND every one of the three ingredients is in the mortar: fewer
// ingredients, however finely ground, never make the compound. This is on
// purpose: a compound of fewer ingredients would end the puzzle with an
// ingredient still in the bag and nothing left to use it on. The pieces
// then vanish and the host gives the item "composto".
//
// When things happen:
// - The collision handler only notes a grinding hit (and detaches itself,
//   so at most one hit counts per 100 ms); the grind itself, the solve test
//   and the solve run from a 0 ms timer after the step, never inside the
//   physics' collision delivery. Bodies are made and removed only there and
//   in the body timers, so never inside a step or a collision callback.
// - A new piece gets its body 30 x i ms after it is drawn (i = its number
//   among the pieces made together); the timer finds the world of its own
//   visit or does nothing.
// - The crunch gate (the sound and the solve test are skipped while it is
//   closed) is a time: closed until a moment 150 to 500 ms after the hit that
//   closed it. It is a run-long field, like the number of the next crunch
//   sound; no timer keeps it, so leaving the frame can never leave it shut.
// - Every timer of the puzzle belongs to the visit (engine/loop/Lifetime.h):
//   the body timers, the 100 ms re-attachment, the deferred grind and the
//   50 ms save after an ingredient never run once the frame is left, and
//   the record saved at exit is the last one written.
//
// Record of frame 240400: actualSolution (one {x, y, frame, elemento} per
// piece, in list order), pestelloAttivo (0/1), isSolved (0/1).
// Names for the driver: "pestello" is the pestle.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "minigame/Minigame.h"
#include "runtime/core/GameGeneration.h"

namespace vh::minigame {

class Mortaio : public Minigame {
public:
    // The grinding threshold on CollisionEvent::force: the normal impulse of
    // the contact in N s, over one 1/60 s step, at the engine's 30 px per
    // metre and its 9.8 m/s^2 gravity. Measured on this puzzle's bodies (the
    // pestle weighs about 2.05 kg, a whole peyote about 4 kg at gravity x 5):
    //   the pestle lying on a piece, untouched: about 0.3;
    //   the pestle falling from its place of insertion onto a resting
    //   piece: 4 to 6, more when it is made over the pile;
    //   the pestle driven down by the finger (200 to 2400 px/s): 70 to 240.
    // So 5 lies above every resting or settling contact and far below a
    // blow. Only hits of the pestle held by the finger grind: the pestle
    // re-made over the pile at the entry of the frame, or dropped by a
    // released finger, pushes the pieces apart with impulses of any size
    // and must not grind by itself.
    static constexpr double kGrindForce = 5;
    static constexpr int kFinest = 3;
    static constexpr engine::Ms kReattachMs = 100;
    enum Tag : int64_t { kWall = 1, kPiece = 2, kPestle = 3 };

    struct Piece {
        std::shared_ptr<engine::Image> image;
        std::shared_ptr<engine::Body> body;   // null until its timer made it
        std::string elemento;
        int frame = 0;
    };

    Mortaio();

    void createGroups() override;
    void drawInit() override;
    void start() override {}
    void checkSolution() override;

    void inserisciElemento(const std::string& ingredient, int level, int count, double x, double y);
    void inserisciPestello();
    // A grinding hit of the pestle on a piece (the grind and the solve test,
    // after the step).
    void split(const engine::Body* piece);
    // The collision handler of the pestle.
    void onPostCollision(const engine::CollisionEvent& e);

    // The host's world of the visit (params.world).
    std::weak_ptr<engine::World> world;
    void init(const MinigameParams& params) override;

    // ---- shared with the benchmark: the bodies as this puzzle makes them ----------
    static engine::BodyOptions pieceBody(double radius);
    static engine::BodyOptions pestleBody();
    static engine::BodyOptions wallBody();
    struct Wall {
        double x, y, w, h, rotation;
    };
    static const std::vector<Wall>& walls();
    static engine::WorldOptions worldOptions();
    // The sheet frame of a piece ("peyote_0").
    static std::string frameName(const std::string& ingredient, int level);
    static const std::vector<std::string>& ingredients();

    // ---- the visit (tests read it) ----------------------------------------------------
    std::vector<Piece> elementi;
    int pestelloAttivo = 0;
    std::shared_ptr<engine::Group> physicsGroup, dietro, centro, davanti;
    std::shared_ptr<engine::Image> maschera, pestello;
    std::shared_ptr<engine::Body> pestleBodyOfVisit;
    std::shared_ptr<engine::TouchJoint> joint;
    std::optional<int> holdTouch;
    std::vector<std::shared_ptr<engine::Rect>> wallRects;
    // Whether the crunch gate is open now.
    bool gateOpen() const;
    // Whether the pestle's collision handler is attached.
    bool grinding() const;
    // Whether a board solves: every piece at level 3, all three ingredients in.
    static bool solves(const std::vector<Piece>& pieces);

    // ---- run-long (kept across visits) ----------------------------------------------
    struct RunLong {
        vh::RunLong<double> gateOpensAt{0};   // loop time the crunch gate opens again
        vh::RunLong<int> audioNum{1};         // the next crunch sound, 1 or 2
        // The one record of the run.
        static RunLong& record();
    };
    RunLong& run = RunLong::record();

protected:
    void writeRecord(nlohmann::json& record) override;

private:
    bool startDrag(const engine::TouchEvent& e);
    void attachCollisions();
    void giveBody(const std::weak_ptr<engine::Image>& picture, const std::string& ingredient, int level);
    int indexOf(const engine::Body* body) const;
    void removePiece(size_t index);
    bool pendingHit_ = false;

protected:
    const char* achievement() const override { return "mortaio"; }
};

}  // namespace vh::minigame
