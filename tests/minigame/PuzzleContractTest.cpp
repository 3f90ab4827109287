// The contract every puzzle frame keeps, one table over every puzzle of the
// game: the start on a first visit and the record of the first move, the
// board restored on re-entry, a new game in the same run, the missing piece
// fitted while the frame is open, a rule of the frame that is not the
// puzzle's, the solve's world effects applied exactly once (also when the
// frame is left during the end), a kill at any write of the solve, a solved
// puzzle re-entered writing nothing, and the lifetime check locked, played,
// solved and left during the end. A check runs for every row that has the
// columns it needs.
#include <cmath>
#include <functional>
#include <optional>
#include <set>

#include "minigame/100200_hungarian/Hungarian.h"
#include "minigame/100400_telefono/Telefono.h"
#include "minigame/10400_tessere_cancello/TessereCancello.h"
#include "minigame/110100_lampadari/Lampadari.h"
#include "minigame/110200_minimo_quadrato/MinimoQuadrato.h"
#include "minigame/120100_portone/Portone.h"
#include "minigame/140100_mattonelle_bagno/MattonelleBagno.h"
#include "minigame/170300_tessere_triangoli/TessereTriangoli.h"
#include "minigame/180400_planetario/Planetario.h"
#include "minigame/180500_anagramma/Anagramma.h"
#include "minigame/190100_ruota_colori/RuotaColori.h"
#include "minigame/210300_tomba/Tomba.h"
#include "minigame/240200_esagoni/Esagoni.h"
#include "minigame/240400_mortaio/Mortaio.h"
#include "minigame/250100_telegrafo/Telegrafo.h"
#include "minigame/250200_stelle/Stelle.h"
#include "minigame/250400_fogli_finestra/FogliFinestra.h"
#include "minigame/260100_bilancia/Bilancia.h"
#include "minigame/260200_braille/Braille.h"
#include "minigame/260300_foglio_simpatico/FoglioSimpatico.h"
#include "minigame/270000_lucerne_cripta/LucerneCripta.h"
#include "minigame/270100_carillon/Carillon.h"
#include "minigame/270300_riga_colonna/RigaColonna.h"
#include "minigame/280100_tombino/Tombino.h"
#include "minigame/50100_sette_ruote/SetteRuote.h"
#include "minigame/50500_tessere_draghi/TessereDraghi.h"
#include "minigame/70200_fornelli/Fornelli.h"
#include "minigame/70300_mattonelle_cucina/MattonelleCucina.h"
#include "minigame/80100_ruote_serra/RuoteSerra.h"
#include "minigame/90100_fregi_tavolo/FregiTavolo.h"
#include "rooms/PuzzleHost.h"
#include "support/ShippedFrames.h"
#include "tests/minigame/PuzzleFixture.h"

namespace puzzletest {
namespace {

using namespace vh::minigame;
using vh::SetteRuote;
using vh::TessereDraghi;
using vh::MattonelleCucina;
using vh::RuoteSerra;
using vh::FregiTavolo;
using vh::Minigame;
using States = PuzzleTest::States;
using Json = nlohmann::json;
using Act = std::function<void(PuzzleTest&)>;
using Look = std::function<Json(PuzzleTest&)>;
using RecordCheck = std::function<void(PuzzleTest&, const Json&)>;

// One row a puzzle. Only `name`, `frame`, `module`, `move` and `solve` are
// needed by every check; a check that needs another column runs for the
// rows that have it.
struct Puzzle {
    const char* name = "";
    int64_t frame = 0;
    std::function<Minigame&()> module{};
    // On the shipped content, the pieces played by name; the missing piece
    // is fitted (`fit`) on every entry that plays.
    bool shipped = false;
    int64_t back = 10500;               // a frame to leave to
    Look board{};                         // what the puzzle shows now (none: only records compared)
    States playable{};                    // the object states that make it playable
    std::string playableRecord{};         // or the record that does
    int64_t entry = 0;                  // the frame a first visit comes from (0: none)
    Json start{};                         // the board of a first visit (null: not compared)
    Act move{};                           // one move from the start
    RecordCheck afterMove{};              // the record that move writes (none: not compared)
    bool savedOnLeave = false;          // that record is read once the frame is left
    bool writesOnEntry = false;         // a first visit writes the start as its record
    Json boardAfterMove{};                // what the move shows and a re-entry shows (null: the record's actualSolution)
    RecordCheck afterReentryMove{};       // the record of the move made again on the restored board
    Act fit{};                            // the missing piece fitted while open (none: nothing missing)
    Act fitPlays{};                       // what shows the fitted piece plays, in place of the move (none: the move)
    std::string nearRecord{};             // a record one move from the solve ("": none, `solve` plays from the start)
    States nearStates{};
    Act solve{};                          // that move, up to the solve itself
    std::function<bool(PuzzleTest&)> solved{};   // whether it counts as solved now (none: the module's isSolved)
    std::string solvedRecord{};           // a solved record ("": none, the solve is played)
    bool exactSolvedRecord = false;     // the solve writes exactly that record
    States effects{};                     // the world effects of the solve
    States later{};                       // what a game that went on holds in them (none: other values)
    States solvedStates{};                // the other states of a game that solved it
    std::vector<int64_t> kept{};          // the effects a re-entry never writes again (none: every effect)
    bool effectsAtOnce = false;         // record and effects written by the solving move itself
    std::optional<bool> popupAfterSolve{};   // a popup follows the player after the solve
    const char* achievement = nullptr;  // earned by the solve
    bool movesWhenSolved = true;        // the move can be tried on a solved puzzle
    engine::Ms settle = 3000;           // time for the end to run out
    int64_t unrelated = 0;              // the object a rule at kOther sets to 1 (0: none)
    // A re-entry after a leave during the end shows the end the leave cut
    // short, and its record keeps the end's place.
    bool endWrittenOnReentry = false;
    friend void PrintTo(const Puzzle& p, std::ostream* os) { *os << p.name; }
};

bool solvedIn(const Json& r) {
    return r.is_object() && ((r.contains("isSolved") && (r["isSolved"] == 1 || r["isSolved"] == true)) ||
                             (r.contains("minigameSolved") && r["minigameSolved"] == true));
}
RecordCheck exactly(const Json& want) {
    return [want](PuzzleTest&, const Json& r) { EXPECT_EQ(r, want); };
}
// A puzzle that writes no record before the solve (a new game leaves an
// empty one).
RecordCheck noRecordYet() {
    return [](PuzzleTest&, const Json& r) { EXPECT_TRUE(r.is_null() || r == Json::object()) << r.dump(); };
}
RecordCheck unsolved() {
    return [](PuzzleTest& t, const Json& r) {
        ASSERT_TRUE(r.is_object()) << r.dump();
        EXPECT_FALSE(solvedIn(r)) << r.dump();
        (void)t;
    };
}
// The shipped boards: entry `index` of the record's `key` holds `value`,
// and the record is not solved.
RecordCheck entry(const char* key, size_t index, int value, bool equal = true) {
    return [=](PuzzleTest&, const Json& r) {
        ASSERT_TRUE(r.is_object() && r.contains(key)) << r.dump();
        if (equal) {
            EXPECT_EQ(r[key][index], value) << r.dump();
        } else {
            EXPECT_NE(r[key][index], value) << r.dump();
        }
        EXPECT_FALSE(solvedIn(r)) << r.dump();
    };
}

template <class M>
std::function<Minigame&()> shown() {
    return []() -> Minigame& { return vh::shownPuzzle<M>(); };
}
template <class M>
Look solutionOf() {
    return [](PuzzleTest&) { return vh::shownPuzzle<M>().actualSolution; };
}

// ---- moves ---------------------------------------------------------------------------------

void dragGateTile(PuzzleTest& t, int cell, double dx, double dy) {
    const double x = 261 + 190 * ((cell - 1) % 4) + 95, y = 55 + 190 * ((cell - 1) / 4) + 95;
    t.drag(x, y, x + dx, y + dy, 5);
    t.step(250);
}
void tapRing(PuzzleTest& t, double x, double y) {
    t.tap(x, y);
    t.step(320);
}
// A rotary dial of one digit, released and run back.
void dialDigit(PuzzleTest& t, int digit) {
    const double r = digit == 0 ? 315 : 45 + 30 * (digit - 1);
    auto px = [](double d) { return Telefono::kCentreX + 120 * std::cos(d * M_PI / 180); };
    auto py = [](double d) { return Telefono::kCentreY + 120 * std::sin(d * M_PI / 180); };
    t.touch("began", px(0), py(0));
    for (double a = 5; a <= r; a += 5) t.touch("moved", px(a), py(a));
    t.touch("ended", px(r), py(r));
    t.step(Telefono::returnTime(digit) + 30);
}
std::string ringsRecord(const std::string& b, bool solved) {
    Json j = Json::array();
    for (char c : b) j.push_back(std::string(1, c));
    return Json{{"initialConfiguration", j}, {"isSolved", solved}}.dump();
}
std::string ringsSolved() {
    std::string b(40, 'r');
    for (int k : {17, 18, 19, 20, 1, 2}) b[k - 1] = 'b';
    for (int k : {27, 28, 29, 30, 31, 32}) b[k - 1] = 'n';
    return b;
}
Json ringsBoard(const std::string& b) { return Json::parse(ringsRecord(b, false))["initialConfiguration"]; }

// 110200: the squares' stored corners.
Json corners(const std::vector<std::pair<int, int>>& cells) {
    Json j = Json::array();
    for (auto [c, r] : cells) j.push_back({385 + 34 * c - 640, 54 + 34 * r - 400});
    return j;
}
// The squares of a layout that covers the board, in square order.
const std::vector<std::pair<int, int>> kSolvedCells{{16, 1}, {13, 1}, {16, 3}, {16, 7}, {16, 11},
                                                     {1, 10}, {11, 10}, {10, 4}, {1, 1}};
Json squaresRecord(const Json& positions, int solved) {
    std::vector<MinimoQuadrato::Corner> canvas;
    for (const auto& p : positions) canvas.push_back({p[0].get<double>() + 640, p[1].get<double>() + 400});
    return {{"actualPosition", positions}, {"actualSolution", MinimoQuadrato::counts(canvas)}, {"isSolved", solved}};
}

// 170300 tile k's circle; 180400 the day field stepped once (the second move
// steps); 180500 the letter of slot `from` dropped on slot `to`; 190100 a
// quick tap on a wheel's area (the left one turns anticlockwise).
void tapTriangle(PuzzleTest& t, int k) {
    auto c = TessereTriangoli::tileCentre(k);
    t.tap(c[0] - TessereTriangoli::kShift, c[1]);
    t.step(700);
}
void stepDay(PuzzleTest& t, int dir) {
    t.touch("began", 577, 488);
    t.touch("moved", 577 + 23 * dir, 488);
    t.touch("moved", 577 + 24 * dir, 488);
    t.touch("ended", 577 + 24 * dir, 488);
}
void dropLetter(PuzzleTest& t, int from, int to) {
    t.drag(640 + Anagramma::slotX(from), 250, 640 + Anagramma::slotX(to), 250, 6);
}
Json anagramWith(std::initializer_list<std::pair<int, int>> swaps, const Json& base) {
    Json b = base;
    for (auto [i, j] : swaps) std::swap(b[i - 1], b[j - 1]);
    return b;
}
void turnWheel(PuzzleTest& t, double x, double y) {
    t.touch("began", x, y);
    t.step(320);
}

// 210300 the ring dragged left; 240200 a hexagon tapped on the raised
// board; 250200 a star moved; 250100 the key held; 240400 a synthetic hit
// of the pestle (its world stands still, see `enterPlayable`); 250400 the
// lightning now.
void turnGraveRing(PuzzleTest& t, double left) {
    t.drag(1100, 300, 1100 - left, 300, 10);
    t.step(350);
}
void tapHexagon(PuzzleTest& t, int n) {
    int r = 1, first = 1;
    while (n >= first + (r % 2 == 1 ? 5 : 6)) first += r++ % 2 == 1 ? 5 : 6;
    const int c = n - first + 1;
    t.tap(640 + (r % 2 == 1 ? -263 : -331) + (c - 1) * 134, 192 + (r - 1) * 116);
    t.step(650);
}
void raiseBoard(PuzzleTest& t) { t.drag(640, 600, 640, -400, 10); }
void moveStar(PuzzleTest& t, int from, int to) {
    const auto& h = Stelle::holes();
    t.drag(640 + h[from - 1].x, 400 + h[from - 1].y, 640 + h[to - 1].x, 400 + h[to - 1].y, 8);
}
void pressKey(PuzzleTest& t, engine::Ms ms) {
    engine::input().injectTouch("began", 390, 480);
    t.step(ms);
    engine::input().injectTouch("ended", 390, 480);
    t.step(80);
}
void mortarHit(PuzzleTest& t, size_t i) {
    t.step(520);
    auto& m = vh::shownPuzzle<Mortaio>();
    if (!m.holdTouch) m.holdTouch = 0;   // the finger holds the pestle
    engine::CollisionEvent e;
    e.self = m.pestleBodyOfVisit;
    e.other = m.elementi.at(i).body;
    e.force = 20;
    asTheFrame([&] { m.onPostCollision(e); });
    t.step(20);
}
void strikeNow(PuzzleTest& t) {
    asTheFrame([&] { vh::shownPuzzle<FogliFinestra>().accendiLampo(); });
    t.step(vh::shownPuzzle<FogliFinestra>().lampoSpeed + 400);
}
std::string mortarRecord(int fungo2, int solved = 0) {
    Json list = Json::array();
    for (const char* el : {"peyote", "mandragola", "fungo"})
        for (int k = 0; k < 8; ++k) list.push_back({{"x", 480 + 8 * k}, {"y", 600}, {"frame", 3}, {"elemento", el}});
    for (int k = 0; k < fungo2; ++k) {
        list.erase(list.end() - 1);
        list.erase(list.end() - 1);
        list.push_back({{"x", 540}, {"y", 600}, {"frame", 2}, {"elemento", "fungo"}});
    }
    if (solved) list = Json::array();
    return Json{{"actualSolution", list}, {"pestelloAttivo", solved}, {"isSolved", solved}}.dump();
}
std::string sheetsRecord(const std::vector<int>& flags, bool solved) {
    Json wait = {{"visibile", 1}, {"esiste", 1}}, hung = {{"visibile", 0}, {"esiste", 1}};
    return Json{{"actualSolution", {wait, wait, hung, hung}}, {"actualSolution2", flags}, {"isSolved", solved ? 1 : 0}}.dump();
}

// 260100..280100: by the pieces' names.
void dragNamed(PuzzleTest& t, const std::string& from, const std::string& to) {
    auto a = t.centreOf(from), b = t.centreOf(to);
    ASSERT_TRUE(a && b) << from << " " << to;
    t.drag(a->first, a->second, b->first, b->second);
    t.step(100);
}

// The shipped puzzles: taps on named pieces, `n` each, `wait` after each
// (none after the last when `leaveAtOnce`, then the frame is left `leaveAfter`
// ms into the last move's animation).
Act tapsOf(const std::string& prefix, std::vector<int> counts, engine::Ms wait, engine::Ms lastWait) {
    return [=](PuzzleTest& t) {
        for (size_t i = 0; i < counts.size(); ++i)
            for (int k = 0; k < counts[i]; ++k) {
                ASSERT_TRUE(t.tapNamed(prefix + std::to_string(i + 1))) << prefix << i + 1;
                const bool last = [&] {
                    for (size_t j = i + 1; j < counts.size(); ++j)
                        if (counts[j] > 0) return false;
                    return k + 1 == counts[i];
                }();
                t.step(last ? lastWait : wait);
            }
    };
}
Act tapOnce(const std::string& piece, engine::Ms wait) {
    return [=](PuzzleTest& t) {
        t.tapNamed(piece);   // (a solved board may show the piece no more)
        t.step(wait);
    };
}
// The item in the bag, used on its object; it leaves the bag.
Act fitItem(const std::string& item, int64_t object) {
    return [=](PuzzleTest& t) {
        if (t.state(object) == 1) return;   // fitted on an earlier visit
        t.fit(item, object);
        EXPECT_FALSE(vh::gameUI().getItemForKey(item).has_value()) << item;
    };
}

std::vector<Puzzle> puzzles() {
    const std::string ringsStart = [] {
        std::string s;
        for (const auto& c : Hungarian::startConfiguration()) s += c.get<std::string>();
        return s;
    }();
    const std::string ringsTurned = Hungarian::turned(ringsStart, Hungarian::Ring::Left, true);
    Json gateAfter = TessereCancello::activeStart();
    gateAfter[6] = 12;
    gateAfter[7] = nullptr;

    Json squaresAfter = MinimoQuadrato::startConfiguration();
    squaresAfter[8] = {119 - 34, -142 - 34};
    squaresAfter[7] = {-289, -40};
    Json squaresNear = corners(kSolvedCells);
    squaresNear[0] = {-500, 100};   // square 1 left of the board
    const Json doorAfter = Json::parse("[[210,30],[300,0]]");
    const Json bathAfter = {2, 2, 1, 3, 1, 0, 0, 1, 0, 2, 0};

    const Json trianglesAfter = {1, 2, 1, 0, 2, 1, 1, 0, 0, 2, 2, 1, 2};
    const Json lettersAfter = anagramWith({{1, 2}}, Anagramma::startConfiguration());

    Json hexNear = {2, 4, 4, 0, 0, 0, 0, 4, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2};
    Json hexSolved = hexNear;
    hexSolved[19] = 2;
    Json hexAfter = Esagoni::startConfiguration();
    hexAfter[0] = 3;
    Json stars = Stelle::startConfiguration(), starsMoved = stars;
    starsMoved[1] = 1;
    starsMoved[8] = 0;
    Json starsNear = Json::array({1, 1, 1, 0, 1, 1, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 2, 0});
    Json starsSolved = starsNear;
    starsSolved[3] = 2;
    starsSolved[10] = 0;

    return {
        // ---- on the shipped content ----
        {.name = "sevenWheels50100", .frame = 50100, .module = shown<SetteRuote>(), .shipped = true, .back = 50000,
         .move = tapOnce("ruota7", 250), .afterMove = entry("initialRotation", 6, 120),
         .afterReentryMove = entry("initialRotation", 6, 120, false), .fit = fitItem("ruota_centrale", 50107),
         .solve = tapsOf("ruota", {0, 5, 4, 3, 2, 0, 5}, 250, 250), .effects = {{50002, 1}, {50201, 1}},
         .achievement = "sette"},
        {.name = "dragonTiles50500", .frame = 50500, .module = shown<TessereDraghi>(), .shipped = true, .back = 50000,
         .move = tapOnce("tessera1", 20), .afterMove = entry("tileRotation", 0, 270),
         .afterReentryMove = entry("tileRotation", 0, 270, false),
         .solve = tapsOf("tessera", {2, 1, 3, 3, 1, 2, 0, 1, 3, 3, 3, 1}, 20, 17), .effects = {{50402, 1}, {50401, 1}},
         .achievement = "draghi"},
        {.name = "kitchenTiles70300", .frame = 70300, .module = shown<MattonelleCucina>(), .shipped = true, .back = 70000,
         .move = tapOnce("mattonella1", 20), .afterMove = entry("actualSolution", 0, 2),
         .afterReentryMove = entry("actualSolution", 0, 2, false), .fit = fitItem("mattonella_cucina", 70301),
         .solve = tapsOf("mattonella", {3, 2, 1, 1, 2, 3, 2, 1, 3, 2, 0, 0}, 20, 17), .effects = {{70302, 1}, {70003, 1}},
         .achievement = "tessereConiglio"},
        {.name = "greenhouseWheels80100", .frame = 80100, .module = shown<RuoteSerra>(), .shipped = true, .back = 80000,
         .move = tapOnce("ruotaSerra1", 20), .afterMove = entry("actualSolution", 0, 2),
         .afterReentryMove = entry("actualSolution", 0, 2, false), .fit = fitItem("ruota_serra", 80101),
         .solve = tapsOf("ruotaSerra", {5, 2, 5, 7}, 20, 17), .effects = {{80020, 1}, {80102, 1}}, .achievement = "ruoteSerra"},
        {.name = "tableFriezes90100", .frame = 90100, .module = shown<FregiTavolo>(), .shipped = true, .back = 90000,
         .move = tapOnce("fregio1", 20), .afterMove = entry("actualSolution", 0, 0),
         .afterReentryMove = entry("actualSolution", 0, 0, false),
         .solve = tapsOf("fregio", {1, 0, 0, 1, 1, 0, 0, 1, 0}, 20, 17), .effects = {{90101, 1}, {90102, 1}, {90003, 1}},
         .achievement = "fregiTavolo"},

        // ---- on the fixture ----
        {.name = "gateTiles10400", .frame = 10400, .module = shown<TessereCancello>(), .board = solutionOf<TessereCancello>(),
         .playable = {{10412, 0}}, .start = TessereCancello::activeStart(),
         .move = [](PuzzleTest& t) { dragGateTile(t, 8, -190, 0); },
         .afterMove = exactly({{"actualSolution", gateAfter}, {"isSolved", 0}}), .boardAfterMove = gateAfter,
         .nearRecord = R"({"actualSolution":[1,2,3,4,5,null,6,8,9,10,11,12],"isSolved":0})",
         .solve = [](PuzzleTest& t) { dragGateTile(t, 7, -190, 0); },
         .solvedRecord = R"({"actualSolution":[1,2,3,4,5,6,null,8,9,10,11,12],"isSolved":1,"minigameSolved":true})",
         .effects = {{10303, 1}, {10411, 0}}},
        {.name = "stoveKnobs70200", .frame = 70200, .module = shown<Fornelli>(), .board = solutionOf<Fornelli>(),
         .playable = {{70204, 1}}, .start = Json{1, 1, 1, 1, 1, 1, 1}, .move = [](PuzzleTest& t) { t.tap(631, 212); },
         .afterMove = exactly({{"actualSolution", {1, 1, 2, 1, 1, 1, 1}}, {"isSolved", 0}}),
         .boardAfterMove = Json{1, 1, 2, 1, 1, 1, 1}, .fit = [](PuzzleTest& t) { t.tap(kFitX, kFitY); },
         .nearRecord = R"({"actualSolution":[1,2,2,2,1,2,2],"isSolved":0})",
         .solve = [](PuzzleTest& t) { t.tap(938, 278); }, .solvedRecord = R"({"actualSolution":[1,2,2,2,1,2,1],"isSolved":1})",
         .effects = {{70201, 1}, {70002, 1}}},
        {.name = "hungarianRings100200", .frame = 100200, .module = shown<Hungarian>(),
         .board = [](PuzzleTest&) { return vh::shownPuzzle<Hungarian>().actualSolution; }, .playable = {{100202, -1}, {100203, -1}},
         .start = ringsBoard(ringsStart), .move = [](PuzzleTest& t) { tapRing(t, 492, 184); },
         .afterMove = exactly(Json::parse(ringsRecord(ringsTurned, false))), .writesOnEntry = true, .boardAfterMove = ringsBoard(ringsTurned),
         .fit = [](PuzzleTest& t) {
             t.tap(kFitX, kFitY);
             t.tap(kFit2X, kFitY);
         },
         .nearRecord = ringsRecord(Hungarian::turned(ringsSolved(), Hungarian::Ring::Left, false), false),
         .solve = [](PuzzleTest& t) { tapRing(t, 492, 184); }, .solvedRecord = ringsRecord(ringsSolved(), true),
         .effects = {{100208, 1}, {100005, 1}}, .unrelated = 100210},
        {.name = "telephone100400", .frame = 100400, .module = shown<Telefono>(),
         .board = [](PuzzleTest&) { return vh::shownPuzzle<Telefono>().actualSolution; }, .playable = {{100402, 1}},
         .start = Json::array(), .move = [](PuzzleTest& t) { dialDigit(t, 9); }, .afterMove = noRecordYet(),
         .boardAfterMove = Json::array(), .fit = [](PuzzleTest& t) { t.tap(kFitX, kFitY); },
         .fitPlays = [](PuzzleTest& t) {
             dialDigit(t, 9);
             EXPECT_EQ(vh::shownPuzzle<Telefono>().dialled(), (std::vector<int>{9}));
         },
         .solve = [](PuzzleTest& t) {
             for (int d : {9, 1, 2}) dialDigit(t, d);
         },
         .solvedRecord = R"({"isSolved":1})", .effects = {{100404, 1}, {100402, 2}},
         .later = {{100404, 7}, {100402, 2}}},   // the fitted wheel stays fitted
        {.name = "chandeliers110100", .frame = 110100, .module = shown<Lampadari>(), .board = solutionOf<Lampadari>(),
         .playable = {{110106, 1}}, .entry = PuzzleTest::kRest, .start = Json{1, 1, 1, 1},
         .move = [](PuzzleTest& t) { t.tap(Lampadari::kDxX, Lampadari::kButtonY); },
         .afterMove = exactly({{"actualSolution", {2, 1, 1, 1}}, {"isSolved", 0}}), .boardAfterMove = Json{2, 1, 1, 1},
         .fit = [](PuzzleTest& t) { t.tap(kBall); }, .nearRecord = R"({"actualSolution":[1,2,2,1],"isSolved":0})",
         .solve = [](PuzzleTest& t) { t.tap(Lampadari::kSxX, Lampadari::kButtonY); },
         .solvedRecord = R"({"actualSolution":[1,2,3,1],"isSolved":1})",
         .effects = {{110016, -1}, {110017, -1}, {110018, -1}, {110019, 0}, {110020, 0}, {110021, 0}, {110116, 1}},
         .unrelated = 110130},
        {.name = "squares110200", .frame = 110200, .module = shown<MinimoQuadrato>(),
         .board = [](PuzzleTest&) { return vh::shownPuzzle<MinimoQuadrato>().actualPosition; }, .playable = {{110212, -1}},
         .entry = PuzzleTest::kRest, .start = MinimoQuadrato::startConfiguration(),
         .move = [](PuzzleTest& t) { t.tapNamed("quadrato9"); }, .afterMove = exactly(squaresRecord(squaresAfter, 0)),
         .boardAfterMove = squaresAfter, .nearRecord = squaresRecord(squaresNear, 0).dump(),
         .solve = [](PuzzleTest& t) {
             // Square 1's corner dropped inside cell (16, 1), which it then fills.
             auto c = t.centreOf("quadrato1");
             ASSERT_TRUE(c);
             t.drag(c->first, c->second, 929 + 10 + 68, 88 + 10 + 68);
         },
         .solvedRecord = squaresRecord(corners(kSolvedCells), 1).dump(),
         .effects = {{110014, 2}, {110214, 0}, {110215, 0}, {110216, 0}, {110213, 0}}, .unrelated = 110230},
        {.name = "mainDoor120100", .frame = 120100, .module = shown<Portone>(), .board = solutionOf<Portone>(),
         .playable = {{120111, -1}, {120112, -1}}, .entry = PuzzleTest::kRest, .start = Json::parse("[[180,0],[300,0]]"),
         .move = [](PuzzleTest& t) {
             t.tap(420, 390);
             t.step(600);
         },
         .afterMove = exactly({{"actualSolution", doorAfter}}), .writesOnEntry = true, .boardAfterMove = doorAfter,
         .fit = [](PuzzleTest& t) {
             t.tap(kLionSx);
             t.tap(kLionDx);
         },
         .nearRecord = R"({"actualSolution":[[330,150],[0,60]]})",
         .solve = [](PuzzleTest& t) {
             t.tap(420, 390);
             t.step(600);
             t.tap(kKeySx);
             t.tap(kKeyDx);
         },
         // The door has no solve of its own: it is open once 120013 is.
         .solved = [](PuzzleTest&) { return vh::vhdb().getOggettoStato(120013) == 1; },
         .solvedRecord = R"({"actualSolution":[[0,180],[0,60]]})",
         .effects = {{10002, 1}, {10201, 1}, {10204, -1}, {10205, -1}, {110111, 1}, {10303, 0}, {10410, -1}, {10412, 0}, {120013, 1}},
         .solvedStates = {{120113, -1}, {120114, -1}, {120013, 1}}, .kept = {10303, 10410, 10412}, .unrelated = 120130},
        {.name = "bathroomTiles140100", .frame = 140100, .module = shown<MattonelleBagno>(), .board = solutionOf<MattonelleBagno>(),
         .entry = PuzzleTest::kRest, .start = MattonelleBagno::startConfiguration(), .move = [](PuzzleTest& t) { t.tap(447, 304); },
         .afterMove = exactly({{"actualSolution", bathAfter}, {"isSolved", 0}}), .boardAfterMove = bathAfter,
         .nearRecord = R"({"actualSolution":[0,0,0,0,0,0,0,0,0,0,3],"isSolved":0})",
         .solve = [](PuzzleTest& t) { t.tap(1055, 608); }, .solvedRecord = R"({"actualSolution":[0,0,0,0,0,0,0,0,0,0,0],"isSolved":1})",
         .effects = {{140011, 1}, {140111, 0}}, .unrelated = 140130},
        {.name = "triangleTiles170300", .frame = 170300, .module = shown<TessereTriangoli>(),
         .board = solutionOf<TessereTriangoli>(), .playable = {{170311, -1}}, .start = TessereTriangoli::startConfiguration(),
         .move = [](PuzzleTest& t) { tapTriangle(t, 1); },
         .afterMove = exactly({{"actualSolution", trianglesAfter}, {"isSolved", 0}}), .boardAfterMove = trianglesAfter,
         .fit = [](PuzzleTest& t) { t.tap(kFitX, kFitY); },
         .nearRecord = R"({"actualSolution":[0,0,0,0,0,0,0,0,0,0,0,0,2],"isSolved":0})",
         .solve = [](PuzzleTest& t) { tapTriangle(t, 13); },
         .solvedRecord = R"({"actualSolution":[0,0,0,0,0,0,0,0,0,0,0,0,0],"isSolved":1})", .exactSolvedRecord = true,
         .effects = {{170115, 0}, {170312, 1}, {170313, 1}}, .popupAfterSolve = true, .unrelated = 170399},
        {.name = "planetarium180400", .frame = 180400, .module = shown<Planetario>(),
         .board = [](PuzzleTest&) {
             auto& p = vh::shownPuzzle<Planetario>();
             return Json{p.annoNum, p.meseNum, p.giornoNum};
         },
         .playable = {{180411, -1}, {180412, -1}}, .start = Json{1958, 1, 5},
         .move = [](PuzzleTest& t) {
             stepDay(t, 1);
             t.step(3100);
         },
         .afterMove = exactly(
             {{"actualSolution", Json::array()}, {"isSolved", 0}, {"annoNum", 1958}, {"meseNum", 1}, {"giornoNum", 6}}),
         .writesOnEntry = true, .boardAfterMove = Json{1958, 1, 6},
         .fit = [](PuzzleTest& t) {
             t.tap(kFitX, kFitY);
             t.tap(kFit2X, kFitY);
         },
         .nearRecord = R"({"actualSolution":[],"isSolved":0,"annoNum":1914,"meseNum":5,"giornoNum":2})",
         .solve = [](PuzzleTest& t) { stepDay(t, -1); },
         .solvedRecord = R"({"actualSolution":[],"isSolved":1,"annoNum":1914,"meseNum":5,"giornoNum":1})",
         .exactSolvedRecord = true, .effects = {{180413, 0}}, .popupAfterSolve = false, .unrelated = 180499},
        {.name = "anagram180500", .frame = 180500, .module = shown<Anagramma>(), .board = solutionOf<Anagramma>(),
         .playable = {{180513, -1}}, .start = Anagramma::startConfiguration(),
         .move = [](PuzzleTest& t) { dropLetter(t, 1, 2); },
         .afterMove = exactly({{"actualSolution", lettersAfter}, {"isSolved", 0}}), .boardAfterMove = lettersAfter,
         .fit = [](PuzzleTest& t) { t.tap(kFitX, kFitY); },
         .nearRecord = Json{{"actualSolution", anagramWith({{14, 15}}, Anagramma::solutionBoard())}, {"isSolved", 0}}.dump(),
         .solve = [](PuzzleTest& t) { dropLetter(t, 14, 15); },
         .solvedRecord = Json{{"actualSolution", Anagramma::solutionBoard()}, {"isSolved", 1}}.dump(), .exactSolvedRecord = true,
         .effects = {{180019, 1}, {180114, 1}, {180116, -1}, {180510, 0}, {180511, 1}, {180018, 1}, {180113, 1}},
         .popupAfterSolve = false, .unrelated = 180599},
        {.name = "colourWheels190100", .frame = 190100, .module = shown<RuotaColori>(),
         .board = [](PuzzleTest&) {
             auto& m = vh::shownPuzzle<RuotaColori>();
             return Json{m.actualSolution, m.actualSolution2, m.actualSolution3};
         },
         .playable = {{190115, 1}}, .start = Json{{0, 150, 75, 300}, {0, 0, 0, 0}, {0, 0, 0, 0}},
         .move = [](PuzzleTest& t) { turnWheel(t, 776, 226); },
         .afterMove = exactly({{"actualSolution", {0, 135, 75, 300}}, {"actualSolution2", {0, 345, 0, 0}},
                               {"actualSolution3", {0, 15, 0, 0}}, {"isSolved", 0}}),
         .boardAfterMove = Json{{0, 135, 75, 300}, {0, 345, 0, 0}, {0, 15, 0, 0}},
         .fit = [](PuzzleTest& t) { t.tap(kFitX, kFitY); },
         .nearRecord = R"({"actualSolution":[0,0,0,15],"actualSolution2":[0,0,0,0],"actualSolution3":[0,0,0,0],"isSolved":0})",
         .solve = [](PuzzleTest& t) { turnWheel(t, 776, 585); },
         .solvedRecord = R"({"actualSolution":[0,0,0,0],"actualSolution2":[0,0,0,345],"actualSolution3":[0,0,0,15],"isSolved":1})",
         .exactSolvedRecord = true, .effects = {{190014, 3}, {190315, 3}, {190112, 0}}, .popupAfterSolve = false,
         .unrelated = 190199},
        {.name = "graveLock210300", .frame = 210300, .module = shown<Tomba>(),
         .board = [](PuzzleTest&) { return Json(vh::shownPuzzle<Tomba>().ringAngle()); }, .playable = {{210311, -1}, {210313, -1}},
         .start = 0.0, .move = [](PuzzleTest& t) { turnGraveRing(t, 100); }, .afterMove = unsolved(), .savedOnLeave = true,
         .boardAfterMove = Tomba::kStep,
         .fit = [](PuzzleTest& t) {
             t.useItem("frammento", kFragment);
             t.useItem("ruota", kWheel);
         },
         .nearStates = {{210311, -1}, {210313, -1}, {210312, 1}}, .solve = [](PuzzleTest& t) { t.useItem("tassello", kTileSlot); },
         .solvedRecord = R"({"isSolved":1,"actualSolution":0,"ruotaGrandeAngle":51.42857142857143,"ruotaSopra":0,"ruotaCentro":180,"ruotaSotto":0})",
         .effects = {{210314, 0}}, .settle = 8000, .endWrittenOnReentry = true},
        {.name = "hexagonDoor240200", .frame = 240200, .module = shown<Esagoni>(), .board = solutionOf<Esagoni>(),
         .start = Esagoni::startConfiguration(),
         .move = [](PuzzleTest& t) {
             raiseBoard(t);
             tapHexagon(t, 1);
         },
         .afterMove = unsolved(), .savedOnLeave = true, .boardAfterMove = hexAfter,
         .nearRecord = Json{{"actualSolution", hexNear}, {"isSolved", 0}, {"altezzaLavagna", -300}}.dump(),
         .solve = [](PuzzleTest& t) { tapHexagon(t, 20); },
         .solvedRecord = Json{{"actualSolution", hexSolved}, {"isSolved", 1}, {"altezzaLavagna", -300}}.dump(),
         .effects = {{240006, 0}, {240211, 0}}, .settle = 8000},
        {.name = "mortar240400", .frame = 240400, .module = shown<Mortaio>(),
         .board = [](PuzzleTest&) { return Json(vh::shownPuzzle<Mortaio>().elementi.size()); },
         .playableRecord = R"({"pestelloAttivo":1})", .start = 0,
         .move = [](PuzzleTest& t) {
             t.useItem("peyote", kPeyote);
             t.step(100);
         },
         .afterMove = unsolved(), .savedOnLeave = true, .boardAfterMove = 1,
         .fit = [](PuzzleTest& t) { t.useItem("pestello", kPestle); },
         // The ingredient lies there; the pestle in, a hit grinds it.
         .fitPlays = [](PuzzleTest& t) {
             mortarHit(t, 0);
             EXPECT_EQ(vh::shownPuzzle<Mortaio>().elementi.size(), 2u);
         },
         .nearRecord = mortarRecord(1),
         .solve = [](PuzzleTest& t) {
             mortarHit(t, vh::shownPuzzle<Mortaio>().elementi.size() - 1);
             mortarHit(t, 0);
         },
         .solvedRecord = mortarRecord(0, 1), .movesWhenSolved = false, .settle = 8000},
        {.name = "telegraph250100", .frame = 250100, .module = shown<Telegrafo>(),
         .board = [](PuzzleTest&) { return Json(vh::shownPuzzle<Telegrafo>().listening); },
         .playableRecord = R"({"canStart":1,"isSolved":0})", .start = true, .move = [](PuzzleTest& t) { pressKey(t, 100); },
         .afterMove = unsolved(), .savedOnLeave = true, .boardAfterMove = true,
         .fit = [](PuzzleTest& t) { t.useItem("molla", kSpring); }, .nearRecord = R"({"canStart":1,"isSolved":0})",
         .solve = [](PuzzleTest& t) {
             for (int s : {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0}) pressKey(t, s == 0 ? 100 : 400);
         },
         .solvedRecord = R"({"canStart":1,"isSolved":1})", .effects = {{250114, 0}}, .settle = 8000},
        {.name = "starBoard250200", .frame = 250200, .module = shown<Stelle>(), .board = solutionOf<Stelle>(), .start = stars,
         .move = [](PuzzleTest& t) { moveStar(t, 9, 2); }, .afterMove = unsolved(), .savedOnLeave = true,
         .boardAfterMove = starsMoved, .nearRecord = Json{{"actualSolution", starsNear}, {"isSolved", 0}}.dump(),
         .solve = [](PuzzleTest& t) { moveStar(t, 11, 4); },
         .solvedRecord = Json{{"actualSolution", starsSolved}, {"isSolved", 1}}.dump(),
         .effects = {{250012, 1}, {250024, 0}, {250211, 0}, {250212, 0}}, .settle = 8000},
        {.name = "windowSheets250400", .frame = 250400, .module = shown<FogliFinestra>(), .board = solutionOf<FogliFinestra>(),
         .start = Json::array({nullptr, nullptr, nullptr, nullptr}),
         .move = [](PuzzleTest& t) { t.useItem("foglio2", kSheetSpots[1]); }, .afterMove = unsolved(), .savedOnLeave = true, .writesOnEntry = true,
         .boardAfterMove = Json::array({nullptr, {{"visibile", 1}, {"esiste", 1}}, nullptr, nullptr}),
         .nearRecord = sheetsRecord({1, 1, 1, 1, 0}, false), .solve = strikeNow,
         .solvedRecord = sheetsRecord({1, 1, 1, 1, 1}, true), .effects = {{250413, 5}}, .settle = 8000},
        {.name = "balance260100", .frame = 260100, .module = shown<Bilancia>(), .back = 10000, .board = solutionOf<Bilancia>(), .playable = {{260114, 1}},
         .move = [](PuzzleTest& t) {
             t.tapNamed("polvereHotArea");
             t.step(1100);
         },
         .afterMove = [](PuzzleTest&, const Json& r) {
             EXPECT_EQ(r["actualSolution"]["livelloPolvere"], 2);
             EXPECT_EQ(r["isSolved"], 0);
         },
         .savedOnLeave = true, .writesOnEntry = true,
         .nearRecord = R"({"actualSolution":{"livelloPolvere":4,"pesiSotto":[1,0,1,1,1],"pesiDestra":[0,1,0,0,0]},"pesoInserito":1,"isSolved":0})",
         .solve = [](PuzzleTest& t) {
             for (int i = 0; i < 3; ++i) t.tapNamed("polvereHotArea");
             dragNamed(t, "pesoHotArea3", "dropPesoArea");
             t.step(1100);
         },
         .effects = {{260115, 0}}, .later = {{260115, 1}}, .effectsAtOnce = true},   // the weighed dust taken
        {.name = "braille260200", .frame = 260200, .module = shown<Braille>(), .back = 10000, .board = solutionOf<Braille>(), .playable = {{260211, -1}},
         .move = [](PuzzleTest& t) { dragNamed(t, "holder1", "socket2"); },
         .afterMove = [](PuzzleTest&, const Json& r) {
             EXPECT_EQ(r["actualSolution"], Json({1, 1, 0, 0, 0, 0}));
             EXPECT_EQ(r["actualSolution2"], Json({0, 1, 0, 1, 0, 0}));
             EXPECT_EQ(r["stage"], 1);
         },
         .savedOnLeave = true, .nearRecord = R"({"actualSolution":[0,1,1,1,0,0],"actualSolution2":[1,0,0,0,0,0],"stage":5,"isSolved":0})",
         .solve = [](PuzzleTest& t) {
             t.tapNamed("leva");
             t.step(100);
         },
         .effects = {{260015, -1}, {260113, -1}, {260212, 0}, {260012, 2}, {260111, 2}}, .effectsAtOnce = true},
        {.name = "ink260300", .frame = 260300, .module = shown<FoglioSimpatico>(), .back = 10000, .board = solutionOf<FoglioSimpatico>(), .playable = {{260312, -1}},
         .move = [](PuzzleTest& t) {
             t.drag(640, 400, 975, 450);   // the sheet to band 1
             t.step(500);
         },
         .afterMove = [](PuzzleTest&, const Json& r) {
             EXPECT_GT(r["actualSolution"][0].get<double>(), 0);
             EXPECT_EQ(r["isSolved"], 0);
         },
         .savedOnLeave = true, .writesOnEntry = true, .nearRecord = R"({"actualSolution":[0.5,0.5,0.5,0.5,0.4],"isSolved":0})",
         .solve = [](PuzzleTest& t) {
             t.drag(640, 400, 975, 605);   // band 5
             t.step(600);
         },
         .effects = {{260305, 0}}, .effectsAtOnce = true},
        {.name = "cryptLamps270000", .frame = 270000, .module = shown<LucerneCripta>(), .back = 10000, .board = solutionOf<LucerneCripta>(),
         .move = [](PuzzleTest& t) {
             t.tapNamed("lucerna1");
             t.step(400);
         },
         .afterMove = [](PuzzleTest&, const Json& r) { EXPECT_EQ(r["actualSolution"][0], 1); }, .savedOnLeave = true,
         .nearRecord = R"({"actualSolution":[1,0,2,6,0,4,3,7,1,7,0,6,0,0,0,0,0,0],"isSolved":0})",
         .solve = [](PuzzleTest& t) { t.tapNamed("lucerna12"); },
         .effects = {{270012, 0}, {270008, -1}, {270009, -1}, {270010, -1}}, .effectsAtOnce = true},
        {.name = "musicBox270100", .frame = 270100, .module = shown<Carillon>(), .back = 10000, .board = solutionOf<Carillon>(), .playable = {{270111, -1}},
         .move = [](PuzzleTest& t) {
             auto a = Carillon::slotPoint(1, 7, -780), b = Carillon::slotPoint(1, 8, -780);
             t.drag(a.first, a.second, b.first, b.second);
             t.step(100);
         },
         .afterMove = [](PuzzleTest&, const Json& r) {
             EXPECT_EQ(r["actualSolution"][0][6], 0);
             EXPECT_EQ(r["actualSolution"][0][7], 1);
         },
         .savedOnLeave = true,
         .nearRecord = Json{{"actualSolution", Carillon::goal()}, {"isSolved", 0}, {"stecchePositionX", -780}}.dump(),
         .solve = [](PuzzleTest& t) {
             t.tapNamed("leva");
             t.step(7500);
         },
         .effects = {{270011, 0}, {270012, -1}}, .effectsAtOnce = true},
        {.name = "rowsColumns270300", .frame = 270300, .module = shown<RigaColonna>(), .back = 10000, .board = solutionOf<RigaColonna>(), .playable = {{270311, -1}},
         .move = [](PuzzleTest& t) {
             t.tapNamed("tessera1");
             t.step(1300);
         },
         .afterMove = [](PuzzleTest&, const Json& r) { EXPECT_EQ(r["actualSolution"], Json({1, 2, 1, 1, 2, 1, 0, 0, 2})); },
         .savedOnLeave = true, .nearRecord = R"({"actualSolution":[1,1,1,1,0,0,1,0,0],"isSolved":0})",
         .solve = [](PuzzleTest& t) {
             t.tapNamed("tessera1");
             t.step(1300);
         },
         .effects = {{270312, 0}, {270211, 1}}, .effectsAtOnce = true},
        {.name = "manhole280100", .frame = 280100, .module = shown<Tombino>(), .back = 10000, .board = solutionOf<Tombino>(),
         .move = [](PuzzleTest& t) {
             t.drag(800, 300, 500, 300);   // 60 - 30 degrees
             t.step(300);
         },
         .afterMove = [](PuzzleTest& t, const Json& r) {
             EXPECT_EQ(r["actualSolution"], 30);
             EXPECT_EQ(t.state(280110), 0);
         },
         .savedOnLeave = true, .nearRecord = R"({"actualSolution":0,"isSolved":0})",
         .solve = [](PuzzleTest& t) {
             t.set(280110, 1);
             // The frame redrawn as its own work: the hotspots it makes belong to the visit.
             asTheFrame([] { vh::VHScene::reloadObjects(*vh::VHScene::current()); });
             t.useItem(kBrooch, kFitX, kFitY);
         },
         .effects = {{280010, 0}, {280012, 0}, {280011, -1}}, .effectsAtOnce = true},
    };
}

// The frames the table has rows for, to compare with the game's own list.
std::set<int64_t>& coveredFrames() {
    static std::set<int64_t> frames;
    return frames;
}
std::vector<Puzzle> covering(std::vector<Puzzle> table) {
    for (const auto& p : table) coveredFrames().insert(p.frame);
    return table;
}

class PuzzleContract : public PuzzleTest, public ::testing::WithParamInterface<Puzzle> {
protected:
    const Puzzle& p() const { return GetParam(); }
    std::string frameName() const { return std::to_string(p().frame); }

    // The game on the row's content, then the states and the frame's record.
    void begin(const States& states, const std::string& record) {
        if (!p().shipped) {
            startPuzzles(states, record.empty() ? Records{} : Records{{p().frame, record}});
            return;
        }
        startShipped();
        for (auto [o, v] : states) set(o, v);
        if (!record.empty()) vh::vhdb().setFrameParams(p().frame, Json::parse(record));
    }
    void beginPlayable() { begin(p().playable, p().playableRecord); }
    void beginNear() {
        States states = p().playable;
        states.insert(states.end(), p().nearStates.begin(), p().nearStates.end());
        begin(states, p().nearRecord.empty() ? p().playableRecord : p().nearRecord);
    }

    // The frame entered; `playable`: the mortar's pestle put in, and on the
    // shipped content the missing piece fitted.
    void enter(bool playable = true) {
        enterOnly(playable);
        if (playable) fitShipped();
    }
    void enterOnly(bool pestle = true) {
        enterFrame(frameName());
        ASSERT_EQ(sceneName(), frameName());
        // The mortar's hits here are synthetic: its world stands still, and
        // the pestle goes in only then.
        if (p().frame == 240400) {
            auto& m = vh::shownPuzzle<Mortaio>();
            m.world.lock()->pause();
            if (pestle && m.isSolved == 0) asTheFrame([&] { m.inserisciPestello(); });
            step(100);
        }
    }
    void fitShipped() {
        if (p().shipped && p().fit) p().fit(*this);
    }
    void leave() { enterFrame(std::to_string(p().back)); }

    // (Once its frame is left, as the music box leaves it for the crypt, the
    // stored record says.)
    bool solvedNow() {
        if (p().solved) return p().solved(*this);
        if (sceneName() != frameName()) return solvedIn(record(p().frame));
        return p().module().isSolved == 1;
    }
    Json board() { return p().board(*this); }
    void checkAfterMove() {
        if (p().afterMove) p().afterMove(*this, record(p().frame));
    }
    // The board a re-entry shows after the move.
    Json boardAfterMove(const Json& saved) {
        if (!p().boardAfterMove.is_null()) return p().boardAfterMove;
        return saved.is_object() ? saved.value("actualSolution", Json()) : Json();
    }
    std::vector<int64_t> kept() const {
        if (!p().kept.empty()) return p().kept;
        std::vector<int64_t> out;
        for (auto [o, v] : p().effects) out.push_back(o);
        return out;
    }
    States now(const std::vector<int64_t>& objects) {
        States s;
        for (int64_t o : objects) s.emplace_back(o, state(o).value_or(-99));
        return s;
    }
    States effectsNow() {
        States s;
        for (auto [o, v] : p().effects) s.emplace_back(o, state(o).value_or(-99));
        return s;
    }
    // What a game that solved the puzzle and went on holds in the effects'
    // objects: other values by now.
    States later() {
        if (!p().later.empty()) return p().later;
        States out;
        for (auto [o, v] : p().effects) {
            const auto k = kept();
            if (std::find(k.begin(), k.end(), o) != k.end()) out.emplace_back(o, v == 1 ? 7 : v + 7);
        }
        return out;
    }
    States wentOn() {
        States states = p().playable;
        for (const States* more : {&p().nearStates, &p().solvedStates})
            states.insert(states.end(), more->begin(), more->end());
        const States moved = later();
        states.insert(states.end(), moved.begin(), moved.end());
        return states;
    }
};

TEST_P(PuzzleContract, AFirstVisitShowsTheStartAndTheFirstMoveSavesAnUnsolvedRecord) {
    beginPlayable();
    if (p().entry) enterFrame(p().entry);
    enterOnly();
    if (p().playableRecord.empty() && !p().writesOnEntry) {
        EXPECT_EQ(rawRecord(p().frame), "NULL");
    }
    fitShipped();
    if (p().board && !p().start.is_null()) {
        EXPECT_EQ(board(), p().start);
    }
    EXPECT_FALSE(solvedNow());
    p().move(*this);
    // (What the move shows is compared here where its record is read only later.)
    if (p().savedOnLeave) {
        if (p().board && !p().boardAfterMove.is_null()) {
            EXPECT_EQ(board(), p().boardAfterMove);
        }
        leave();
    }
    checkAfterMove();
}

TEST_P(PuzzleContract, LeavingAndReenteringShowsTheBoardOfTheLastMove) {
    beginPlayable();
    enter();
    p().move(*this);
    leave();
    const Json saved = record(p().frame);
    enter();
    if (p().board) {
        EXPECT_EQ(board(), boardAfterMove(saved));
    } else {
        EXPECT_EQ(record(p().frame), saved);
    }
    // The next move goes on from the restored board.
    if (p().afterReentryMove) {
        p().move(*this);
        p().afterReentryMove(*this, record(p().frame));
    }
}

TEST_P(PuzzleContract, ANewGameInTheSameRunStartsFromTheStartBoardAndPlays) {
    if (!p().board || p().start.is_null() || !p().playableRecord.empty())
        GTEST_SKIP() << "no start board to compare, or the record is what makes it playable";
    beginPlayable();
    enter();
    p().move(*this);
    leave();
    // A new game: the progress records are empty again.
    vh::startNewGameGeneration();
    vh::vhdb().setFrameParams(p().frame, Json::object());
    enter();
    EXPECT_EQ(board(), p().start);
    p().move(*this);
    if (!p().savedOnLeave) checkAfterMove();
}

TEST_P(PuzzleContract, FittingTheMissingPieceWhileOpenMakesItPlayableAtOnce) {
    if (!p().fit) GTEST_SKIP() << "nothing missing keeps this puzzle from being played";
    begin({}, "");
    enterOnly(false);
    const Json shown = p().board ? board() : Json();
    p().move(*this);
    if (p().frame != 240400) {   // (an ingredient goes in without the pestle)
        if (p().board) EXPECT_EQ(board(), shown);   // locked: the move did nothing
        else {
            EXPECT_EQ(rawRecord(p().frame), "NULL");
        }
    }
    p().fit(*this);
    step(100);
    for (auto [o, v] : p().playable) EXPECT_EQ(state(o), v) << o;
    if (p().fitPlays) {
        p().fitPlays(*this);
        return;
    }
    p().move(*this);
    if (p().board && !p().boardAfterMove.is_null()) {
        EXPECT_EQ(board(), p().boardAfterMove);
    }
    if (!p().savedOnLeave) checkAfterMove();
}

TEST_P(PuzzleContract, ARuleOfTheFrameThatIsNotThePuzzlesChangesNothingInIt) {
    if (!p().unrelated) GTEST_SKIP() << "the fixture gives this frame no rule beside the puzzle";
    beginPlayable();
    enter();
    const Json shown = board();
    const Json saved = record(p().frame);
    tap(kOther);
    EXPECT_EQ(state(p().unrelated), 1);   // the rule ran
    EXPECT_EQ(board(), shown);
    EXPECT_EQ(record(p().frame), saved);
    p().move(*this);
    checkAfterMove();
}

TEST_P(PuzzleContract, LeavingDuringTheEndStillAppliesTheWorldEffectsExactlyOnce) {
    beginNear();
    enter();
    ASSERT_FALSE(solvedNow());
    p().solve(*this);
    // (On the shipped content the last move's animation may still run.)
    if (!p().shipped) {
        ASSERT_TRUE(solvedNow());
    }
    if (p().effectsAtOnce) {
        // The record and the effects are there at once, before any animation ends.
        EXPECT_TRUE(solvedIn(record(p().frame)));
        EXPECT_EQ(effectsNow(), p().effects);
        EXPECT_TRUE(p().module().solvedThisVisit());
    }
    const std::string back = std::to_string(p().back);
    engine::scenes().gotoScene(back);   // the end is cut short
    step(3000);
    ASSERT_EQ(sceneName(), back);
    EXPECT_EQ(effectsNow(), p().effects);
    if (p().exactSolvedRecord) {
        EXPECT_EQ(record(p().frame), Json::parse(p().solvedRecord));
    } else if (!p().solved) {
        EXPECT_TRUE(solvedIn(record(p().frame))) << rawRecord(p().frame);
    }
    if (p().achievement) {
        EXPECT_TRUE(achieved(p().achievement)) << p().achievement;
    }
    if (p().popupAfterSolve) {
        // A popup offered after the solve follows the player to the next frame.
        EXPECT_EQ(vh::gameUI().popupShown(), *p().popupAfterSolve);
        vh::gameUI().hidePopup();
        step(500);
    }
    // The game goes on; nothing of the solve is written again, later or on
    // the next visit, nor by a move on the solved puzzle.
    for (auto [o, v] : later()) set(o, v);
    const States moved = now(kept());
    const std::string saved = rawRecord(p().frame);
    enter();
    if (p().movesWhenSolved && p().shipped) p().move(*this);
    step(p().settle);
    EXPECT_EQ(now(kept()), moved);
    EXPECT_TRUE(solvedNow());
    if (sceneName() == frameName()) {
        EXPECT_FALSE(p().module().solvedThisVisit());
    }
    leave();
    EXPECT_EQ(now(kept()), moved);
    if (p().endWrittenOnReentry) {
        EXPECT_TRUE(solvedIn(record(p().frame))) << rawRecord(p().frame);
    } else {
        EXPECT_EQ(rawRecord(p().frame), saved);
    }
}

TEST_P(PuzzleContract, ASolvedPuzzleReenteredShowsItsEndAndWritesNothingOfTheSolveAgain) {
    std::string solved = p().solvedRecord;
    if (solved.empty()) {
        // No solved record in the row: the solve is played, then the game goes on.
        beginNear();
        enter();
        p().solve(*this);
        step(1500);
        ASSERT_TRUE(solvedNow());
        EXPECT_EQ(effectsNow(), p().effects);
        leave();
        for (auto [o, v] : wentOn()) set(o, v);
        solved = rawRecord(p().frame);
    } else {
        begin(wentOn(), solved);
    }
    const States before = now(kept());
    enter();
    EXPECT_TRUE(solvedNow());
    if (p().movesWhenSolved) p().move(*this);
    step(p().settle);
    EXPECT_EQ(now(kept()), before);
    EXPECT_EQ(record(p().frame), Json::parse(solved));
    // (The main door opens again and leads on to the hall.)
    if (sceneName() == frameName()) {
        EXPECT_FALSE(p().module().solvedThisVisit());
    }
    leave();
    EXPECT_EQ(now(kept()), before);
    EXPECT_EQ(record(p().frame), Json::parse(solved));
}

// The files as a kill -9 leaves them, taken at every write the solving move
// makes (and after it): the solve's world effects and its solved record
// are in a file together or not at all.
TEST_P(PuzzleContract, AKillAtAnyWriteOfTheSolveLeavesTheEffectsAndTheRecordTogether) {
    if (p().solved) GTEST_SKIP() << "its solve is the world effects alone";
    if (p().effects.empty()) GTEST_SKIP() << "its solve has no world effects";
    beginNear();
    enter();
    const States before = effectsNow();
    ASSERT_NE(before, p().effects);
    std::vector<std::string> kills;
    vh::vhdb().setWriteHook([&](const char*) {
        kills.push_back(vhtest::snapshotDatabase(docs, root + "/kill-" + std::to_string(kills.size() + 1)));
        return true;
    });
    p().solve(*this);
    step(3000);
    vh::vhdb().setWriteHook(nullptr);
    ASSERT_TRUE(solvedNow());
    kills.push_back(vhtest::snapshotDatabase(docs, root + "/kill-after"));
    ASSERT_GE(kills.size(), 2u);
    const std::string paramsSql = "SELECT params FROM tab_frame WHERE id_frame = " + frameName();
    for (size_t i = 0; i < kills.size(); ++i) {
        SCOPED_TRACE("killed at write " + std::to_string(i + 1));
        States effects;
        for (auto [o, v] : p().effects)
            effects.emplace_back(o, std::stoi(vhtest::dbValue(kills[i], "SELECT id_stato FROM tab_oggetti WHERE id_oggetto = " +
                                                                           std::to_string(o))));
        if (solvedIn(Json::parse(vhtest::dbValue(kills[i], paramsSql), nullptr, false))) {
            EXPECT_EQ(effects, p().effects);
        } else {
            EXPECT_EQ(effects, before);
        }
    }
    EXPECT_TRUE(solvedIn(Json::parse(vhtest::dbValue(kills.back(), paramsSql), nullptr, false)));
}

TEST_P(PuzzleContract, TheFramePassesTheLifetimeCheckLockedPlayedAndSolved) {
    vhtest::LifetimeCheck check(*loop);
    if (p().shipped) {
        begin({}, "");
        // The room's music and the rain loop are the sound director's, for
        // the run: the first visit of the room starts them, so a first visit
        // goes before the counted ones.
        check.visit(frameName(), 1000);
        EXPECT_EQ(check.visit(frameName(), 1000), "") << busySounds();
        // And with a move under way when it is left.
        enter();
        p().move(*this);
        leave();
        EXPECT_EQ(check.visit(frameName(), 10), "") << busySounds();
        return;
    }
    if (!p().playable.empty()) {
        begin({}, p().nearRecord);
        EXPECT_EQ(check.visit(frameName(), 1000), "") << "locked " << busySounds();
        for (auto [o, v] : p().playable) set(o, v);
        for (auto [o, v] : p().nearStates) set(o, v);
    } else {
        beginNear();
    }
    EXPECT_EQ(check.visit(frameName(), 1000), "") << busySounds();
    EXPECT_EQ(check.visit(frameName(), 0), "") << busySounds();
    EXPECT_EQ(check.visit(frameName(), 9000), "") << busySounds();
}

// Solved, and left at once: the end's tweens and timers, the sound pauses
// and the deferred work of the solve all end with the visit.
TEST_P(PuzzleContract, LeavingRightAfterTheSolveLeavesNothingRunning) {
    if (p().shipped) GTEST_SKIP() << "the shipped room's first visit starts the run's music";
    beginNear();
    vhtest::LifetimeCheck check(*loop);
    check.rest();
    const auto before = vhtest::LifetimeCheck::count();
    enter();
    p().solve(*this);
    ASSERT_TRUE(solvedNow());
    vh::gotoScene(vhtest::LifetimeCheck::kRest);
    step(4000);
    ASSERT_EQ(sceneName(), vhtest::LifetimeCheck::kRest);
    EXPECT_EQ(vhtest::LifetimeCheck::diff(before, vhtest::LifetimeCheck::count()), "") << busySounds();
}

INSTANTIATE_TEST_SUITE_P(Puzzles, PuzzleContract, ::testing::ValuesIn(covering(puzzles())),
                         [](const ::testing::TestParamInfo<Puzzle>& i) { return std::string(i.param.name); });

// The table holds one row for every puzzle of the game (a module folder
// minigame/<frame id>_<name> each) and for nothing else, so a new puzzle
// fails here until the contract covers it.
TEST(PuzzleTable, TheContractHasARowForEveryPuzzleOfTheGame) {
    const auto puzzles = vhtest::puzzleFrames();
    ASSERT_FALSE(puzzles.empty());
    EXPECT_EQ(coveredFrames(), std::set<int64_t>(puzzles.begin(), puzzles.end()));
}

TEST(MinigameHelpers, AnObjectStateUsedAsAnAlphaIsClampedToZeroToOne) {
    const std::pair<std::optional<int>, double> cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 1}, {37, 1}, {std::nullopt, 0}};
    for (auto [st, alpha] : cases) EXPECT_EQ(vh::stateAlpha(st), alpha) << st.value_or(-999);
}

using MinigameSounds = PuzzleTest;

TEST_F(MinigameSounds, AMissingSoundIsSkippedWithAConsoleLineAndTheShippedJinglePlays) {
    startPuzzles();
    EXPECT_FALSE(vh::Minigame::playSound("gioco_risolto"));
    EXPECT_EQ(consoleCount("minigame: no sound gioco_risolto"), 1);
    EXPECT_TRUE(vh::Minigame::playSound(vh::kSolvedJingle));
    step(20);
    EXPECT_TRUE(soundPlaying("sys_gioco_risolto"));
}

}  // namespace
}  // namespace puzzletest
