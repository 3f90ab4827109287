// The tap rules on a fixture database: which rows fire for the item selected
// in the bag and the object states, the order of their effects, the hooks.
#include <algorithm>
#include <set>

#include "RoomFixture.h"

namespace scenetest {
namespace {

using vh::RoomScene;
using vh::VHScene;

const std::string kItems = itemSql("sbarra_cancello", "121", "122") + itemSql("fx_key", "20", "21");

// Frame 10400, object 10411 (hotspot 200,200 200x200) with the given rule
// rows in its state 0, and a few more objects.
std::string rowsWith(const std::string& rules) {
    return objectSql(10411, 0) + rules + objectSql(10412, 0) + Rule(10412, 0).look("OB_B", 300, 220, 120, 60) +
           objectSql(20003, 0) + Rule(20003, 0).area(0, 0, 10, 10) + kItems;
}

class TapTest : public RoomTest {
protected:
    void play(const std::string& rules, bool easy = false) {
        startGame({Frame(10400), Frame(10500), Frame(20000)}, rowsWith(rules));
        vh::settings.easy = easy;
        enterFrame(10400);
        vh::gameUI().hideTextBox();
        step(100);
        ASSERT_EQ(shownText(), std::nullopt);
    }
    // Puts an item into the bag and selects it, as the player does.
    void select(const std::string& key) {
        vh::gameUI().addInventoryItem(key, false);
        step(2000);
        vh::gameUI().hideTextBox();
        step(100);
        ASSERT_TRUE(vh::gameUI().tapInventoryItem(key));
        ASSERT_EQ(vh::gameUI().inventoryItemSelected, key);
    }
    const std::string& selected() { return vh::gameUI().inventoryItemSelected; }
    bool noEffectShown() {
        auto t = shownText();
        return t && *t >= 6 && *t <= 11;
    }
};

// ---- the item requirement ----------------------------------------------------

struct ItemCase {
    const char* name;
    const char* richiedeItem;
    const char* selectedItem;   // "" = none
    bool fires;
    bool noEffectText;
    bool deselects;             // the item is no longer selected after the tap
};

void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

class ItemRequirement : public TapTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(ItemRequirement, FiresOrShowsTheNoEffectText) {
    const ItemCase& c = GetParam();
    play(Rule(10411, 0).area(200, 200, 200, 200).item(c.richiedeItem).text("30").set("010412=1"));
    if (*c.selectedItem) select(c.selectedItem);
    ASSERT_TRUE(tapObject(10411));
    EXPECT_EQ(state(10412), c.fires ? 1 : 0);
    if (c.fires) {
        EXPECT_EQ(shownText(), 30);
    }
    EXPECT_EQ(noEffectShown(), c.noEffectText);
    if (!c.fires && !c.noEffectText) {
        EXPECT_EQ(shownText(), std::nullopt);
    }
    EXPECT_EQ(selected().empty(), c.deselects || !*c.selectedItem);
    EXPECT_EQ(console("nessuna azione"), c.noEffectText);
    EXPECT_EQ(console("nessun oggetto richiesto"), c.noEffectText && !*c.richiedeItem);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ItemRequirement,
    ::testing::Values(ItemCase{"emptyNoneSelected", "", "", true, false, false},
                      ItemCase{"anyNoneSelected", "any", "", true, false, false},
                      ItemCase{"namedNoneSelected", "sbarra_cancello", "", false, false, false},
                      ItemCase{"emptyItemSelected", "", "sbarra_cancello", false, true, false},
                      ItemCase{"anyItemSelected", "any", "sbarra_cancello", true, false, true},
                      ItemCase{"namedThatItem", "sbarra_cancello", "sbarra_cancello", true, false, true},
                      ItemCase{"namedOtherItem", "fx_key", "sbarra_cancello", false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- two rows of one state, in both storage orders ---------------------------------

TEST_F(TapTest, ItemRowFirstThenTheRowWithoutItemFiresToo) {
    play(Rule(10411, 0).area(200, 200, 200, 200).item("sbarra_cancello").text("30").set("010412=1") +
         Rule(10411, 0).area(200, 200, 200, 200).text("31").set("020003=1"));
    select("sbarra_cancello");
    ASSERT_TRUE(tapObject(10411));
    // The first row fired and deselected the item, so the second fired as well.
    EXPECT_EQ(state(10412), 1);
    EXPECT_EQ(state(20003), 1);
    EXPECT_EQ(shownText(), 31);
    EXPECT_TRUE(selected().empty());
}

TEST_F(TapTest, RowWithoutItemFirstShowsNoEffectThenTheItemRowFires) {
    play(Rule(10411, 0).area(200, 200, 200, 200).text("31").set("020003=1") +
         Rule(10411, 0).area(200, 200, 200, 200).item("sbarra_cancello").text("30").set("010412=1"));
    select("sbarra_cancello");
    ASSERT_TRUE(tapObject(10411));
    EXPECT_EQ(state(20003), 0);
    EXPECT_EQ(state(10412), 1);
    EXPECT_EQ(shownText(), 30);   // the no-effect text was replaced by the fired row's
    EXPECT_TRUE(console("nessuna azione"));
    EXPECT_TRUE(selected().empty());
}

TEST_F(TapTest, ASelectedItemThatFitsNoRowStaysSelected) {
    play(Rule(10411, 0).area(200, 200, 200, 200).need("010412=1").text("30"));
    select("sbarra_cancello");
    ASSERT_TRUE(tapObject(10411));
    // The row's states do not hold: nothing at all, the item stays selected.
    EXPECT_EQ(shownText(), std::nullopt);
    EXPECT_EQ(selected(), "sbarra_cancello");
}

TEST_F(TapTest, AFingerLiftedOverTheHotspotCountsWhereverTheTouchBegan) {
    play(Rule(10411, 0).area(200, 200, 200, 200).set("010412=1"));
    auto& in = engine::input();
    in.injectTouch("began", 900, 700);
    step(20);
    in.injectTouch("moved", 300, 300);
    step(20);
    EXPECT_EQ(state(10412), 0);
    in.injectTouch("ended", 300, 300);
    step(20);
    EXPECT_EQ(state(10412), 1);
}

// ---- easy-mode text lists --------------------------------------------------------------

struct EasyCase {
    const char* name;
    bool easy;
    const char* conTesto;
    const char* conTestoEasy;
    std::vector<int64_t> possible;   // empty: no text
};

void PrintTo(const EasyCase& c, std::ostream* os) { *os << c.name; }

class EasyTexts : public TapTest, public ::testing::WithParamInterface<EasyCase> {};

TEST_P(EasyTexts, DrawFromTheRightList) {
    const EasyCase& c = GetParam();
    play(Rule(10411, 0).area(200, 200, 200, 200).text(c.conTesto).easy(c.conTestoEasy), c.easy);
    std::set<int64_t> seen;
    for (int i = 0; i < 12; ++i) {
        vh::gameUI().hideTextBox();
        step(100);
        ASSERT_TRUE(tapObject(10411));
        if (auto t = shownText()) seen.insert(*t);
    }
    EXPECT_EQ(seen, std::set<int64_t>(c.possible.begin(), c.possible.end()));
}

INSTANTIATE_TEST_SUITE_P(Cases, EasyTexts,
                         ::testing::Values(EasyCase{"easyBoth", true, "32", "33", {32, 33}},
                                           EasyCase{"easyNoEasyList", true, "32", "", {32}},
                                           EasyCase{"easyOnlyEasyList", true, "", "33", {33}},
                                           EasyCase{"normalBoth", false, "32", "33", {32}},
                                           EasyCase{"normalOnlyEasyList", false, "", "33", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- state writes and the state hook ------------------------------------------------------

struct HookCall {
    vh::ObjectId id;
    int state;
    bool spriteGone, hotspotGone;
    std::optional<int> stored;
};

struct HookRoom : RoomScene {
    std::shared_ptr<std::vector<HookCall>> calls = std::make_shared<std::vector<HookCall>>();
    void onState(vh::ObjectId id, int st) override {
        calls->push_back({id, st, spritesNamed("OB_B").empty(), hotspotOf(10412) == nullptr,
                          vh::vhdb().getOggettoStato(id)});
    }
};

TEST_F(TapTest, TwoPairsCallTheStateHookTwiceAfterEachWriteAndTheFrameIsRebuiltAfterThem) {
    auto calls = std::make_shared<std::vector<HookCall>>();
    vh::registerRoom(10400, [calls] {
        auto r = std::make_unique<HookRoom>();
        r->calls = calls;
        return r;
    });
    play(Rule(10411, 0).area(200, 200, 200, 200).set("010412=-1;020003=1"));
    ASSERT_TRUE(room()->hotspotOf(10412));
    ASSERT_TRUE(tapObject(10411));
    ASSERT_EQ(calls->size(), 2u);
    EXPECT_EQ((*calls)[0].id, 10412);
    EXPECT_EQ((*calls)[0].state, -1);
    EXPECT_EQ((*calls)[0].stored, -1);
    EXPECT_EQ((*calls)[1].id, 20003);
    EXPECT_EQ((*calls)[1].state, 1);
    EXPECT_EQ((*calls)[1].stored, 1);
    // The frame is rebuilt once, after the last pair and its hook: then the
    // object set to -1 has lost its sprite and hotspot.
    EXPECT_FALSE((*calls)[1].spriteGone);
    EXPECT_TRUE(room()->spritesNamed("OB_B").empty());
    EXPECT_FALSE(room()->hotspotOf(10412));
    // States written by code do not reach the hook.
    RoomScene::setState(10412, 0);
    vh::vhdb().setOggettoStato(10412, -1);
    EXPECT_EQ(calls->size(), 2u);
}

// A rule of k pairs costs one transaction and one rebuild of the frame,
// whatever k; the hook still sees every pair, in order, each written.
TEST_F(TapTest, ARuleOfAHundredPairsIsOneTransactionAndOneRebuild) {
    auto calls = std::make_shared<std::vector<HookCall>>();
    vh::registerRoom(10400, [calls] {
        auto r = std::make_unique<HookRoom>();
        r->calls = calls;
        return r;
    });
    std::string objects, pairs;
    for (int i = 1; i <= 99; ++i) {
        objects += objectSql(30000 + i, 0);
        pairs += "0" + std::to_string(30000 + i) + "=1;";
    }
    pairs += "010412=-1";
    play(Rule(10411, 0).area(200, 200, 200, 200).set(pairs) + objects);
    const uint64_t commits = vh::vhdb().commits(), redraws = room()->redraws;
    ASSERT_TRUE(tapObject(10411));
    EXPECT_EQ(vh::vhdb().commits() - commits, 1u);
    EXPECT_EQ(room()->redraws - redraws, 1u);
    ASSERT_EQ(calls->size(), 100u);
    for (int i = 1; i <= 99; ++i) {
        EXPECT_EQ((*calls)[i - 1].id, 30000 + i);
        EXPECT_EQ((*calls)[i - 1].stored, 1);
        EXPECT_EQ(state(30000 + i), 1);
    }
    EXPECT_EQ(calls->back().stored, -1);
    EXPECT_FALSE(room()->hotspotOf(10412));
}

// A pair that names no object or no state the database keeps is skipped
// (the hook is not told a state that was not written); the others land.
TEST_F(TapTest, APairThatIsNotAnObjectAndAStateIsSkipped) {
    auto calls = std::make_shared<std::vector<HookCall>>();
    vh::registerRoom(10400, [calls] {
        auto r = std::make_unique<HookRoom>();
        r->calls = calls;
        return r;
    });
    play(Rule(10411, 0).area(200, 200, 200, 200).set("010412=4294967297;x=1;020003=;010412=-1"));
    ASSERT_TRUE(tapObject(10411));
    ASSERT_EQ(calls->size(), 1u);
    EXPECT_EQ((*calls)[0].id, 10412);
    EXPECT_EQ((*calls)[0].state, -1);
    EXPECT_EQ(state(10412), -1);
    EXPECT_EQ(state(20003), 0);
    EXPECT_TRUE(console("setStato pair \"010412=4294967297\" is not an object id and a state"));
}

// ---- a rule is one step under a kill or a failing disk ------------------------------------

// The frame's hook writes too (another object's state and the frame's
// record): its writes belong to the rule that called it.
struct WritingHookRoom : RoomScene {
    void onState(vh::ObjectId id, int) override {
        if (id != 10412) return;
        RoomScene::setState(10413, 1);
        vh::vhdb().setFrameParams(10400, {{"seen", 1}});
    }
};

class RuleStepTest : public TapTest {
protected:
    // The crowbar's rule: the object goes, the item comes, with the states,
    // pages and the hook's writes.
    void playTheRule() {
        vh::registerRoom(10400, [] { return std::make_unique<WritingHookRoom>(); });
        play(Rule(10411, 0).area(200, 200, 200, 200).set("010412=-1;020003=1").items("sbarra_cancello=1").pages("3;4") +
             objectSql(10413, 0) + Rule(10413, 0).area(0, 700, 50, 50));
    }
    // What the rule writes, as a file holds it.
    static std::string facts(const std::string& file) {
        return vhtest::dbValue(
            file,
            "SELECT (SELECT id_stato FROM tab_oggetti WHERE id_oggetto = 10412) || ' ' || "
            "(SELECT id_stato FROM tab_oggetti WHERE id_oggetto = 10413) || ' ' || "
            "(SELECT id_stato FROM tab_oggetti WHERE id_oggetto = 20003) || ' ' || "
            "(SELECT presente FROM tab_inventario WHERE grafica = 'sbarra_cancello') || ' ' || "
            "(SELECT count(*) FROM tab_libro) || ' ' || "
            "(SELECT params IS NOT NULL FROM tab_frame WHERE id_frame = 10400)");
    }
    std::string player() const { return docs + "/Corvellan.sqlite"; }
    static constexpr const char* kNone = "0 0 0 0 0 0";
    static constexpr const char* kAll = "-1 1 1 1 2 1";
};

// The files as a kill -9 leaves them, taken at every write of the rule (and
// after it): each holds all of the rule or none of it.
TEST_F(RuleStepTest, AKillAtAnyWriteOfARuleLeavesAllOrNone) {
    playTheRule();
    std::vector<std::string> kills;
    vh::vhdb().setWriteHook([&](const char*) {
        kills.push_back(vhtest::snapshotDatabase(docs, root + "/kill-" + std::to_string(kills.size() + 1)));
        return true;
    });
    ASSERT_TRUE(tapObject(10411));
    vh::vhdb().setWriteHook(nullptr);
    ASSERT_GE(kills.size(), 6u);   // 2 states, the hook's 2, the bag, 2 pages
    kills.push_back(vhtest::snapshotDatabase(docs, root + "/kill-after"));
    for (size_t i = 0; i < kills.size(); ++i) {
        const std::string seen = facts(kills[i]);
        EXPECT_TRUE(seen == kNone || seen == kAll) << "killed at write " << i + 1 << ": " << seen;
    }
    EXPECT_EQ(facts(kills.back()), kAll);
}

// The disk fails at the n-th write of the rule, for every n: nothing of the
// rule is kept, and what the player sees follows what is kept.
// What the hook writes is drawn with the rule's pairs: one rebuild, after
// the hook, which shows the hook's state too.
TEST_F(RuleStepTest, TheHooksWritesAreDrawnWithTheRuleInOneRebuild) {
    playTheRule();
    const uint64_t redraws = room()->redraws;
    ASSERT_TRUE(tapObject(10411));
    EXPECT_EQ(state(10413), 1);
    EXPECT_EQ(room()->redraws - redraws, 1u);
    // The objects were read again after the hook had written.
    const auto& objects = room()->oggetti;
    auto it = std::find_if(objects.begin(), objects.end(), [](const vh::ObjectRow& o) { return o.id_oggetto == 10413; });
    ASSERT_NE(it, objects.end());
    EXPECT_EQ(it->id_stato, 1);
}

TEST_F(RuleStepTest, AWriteThatFailsAnywhereInARuleKeepsNoneOfIt) {
    playTheRule();
    int writes = 0;
    vh::vhdb().setWriteHook([&](const char*) { return ++writes, true; });
    ASSERT_TRUE(tapObject(10411));
    vh::vhdb().setWriteHook(nullptr);
    ASSERT_EQ(facts(player()), kAll);
    for (int failing = 1; failing <= writes; ++failing) {
        SCOPED_TRACE(failing);
        runtime.reset();
        playTheRule();
        int n = 0;
        vh::vhdb().setWriteHook([&](const char*) { return ++n != failing; });
        ASSERT_TRUE(tapObject(10411));
        vh::vhdb().setWriteHook(nullptr);
        step(2000);
        EXPECT_EQ(facts(player()), kNone);
        EXPECT_TRUE(console("could not be written whole"));
        EXPECT_TRUE(room()->hotspotOf(10412));
        EXPECT_FALSE(vh::gameUI().getItemForKey("sbarra_cancello"));
        EXPECT_TRUE(vh::vhdb().getBookPage().empty());
    }
}

TEST_F(TapTest, TheRuleListReloadedAfterAStateChangeServesTheNextTap) {
    play(Rule(10411, 0).area(200, 200, 200, 200).text("30").set("010411=1") +
         Rule(10411, 1).area(200, 200, 200, 200).text("31").set("010411=0") +
         // A row of the old state later in the list: the tap that changed
         // the state still goes through the list it started with.
         Rule(10411, 0).area(200, 200, 200, 200).text("32"));
    ASSERT_TRUE(tapObject(10411));
    EXPECT_EQ(state(10411), 1);
    EXPECT_EQ(shownText(), 32);
    ASSERT_TRUE(tapObject(10411));
    EXPECT_EQ(state(10411), 0);
    EXPECT_EQ(shownText(), 31);
}

// ---- required states ---------------------------------------------------------------------------

struct RequireCase {
    const char* name;
    const char* richiedeStato;
    int state20003;
    bool fires;
};

void PrintTo(const RequireCase& c, std::ostream* os) { *os << c.name; }

class RequiredStates : public TapTest, public ::testing::WithParamInterface<RequireCase> {};

TEST_P(RequiredStates, EveryPairMustHold) {
    const RequireCase& c = GetParam();
    play(Rule(10411, 0).area(200, 200, 200, 200).need(c.richiedeStato).text("30"));
    vh::vhdb().setOggettoStato(20003, c.state20003);
    ASSERT_TRUE(tapObject(10411));
    EXPECT_EQ(shownText() == 30, c.fires);
}

INSTANTIATE_TEST_SUITE_P(Cases, RequiredStates,
                         ::testing::Values(RequireCase{"leadingZeroHolds", "020003=1", 1, true},
                                           RequireCase{"leadingZeroFails", "020003=1", 0, false},
                                           RequireCase{"twoPairsHold", "020003=1;010412=0", 1, true},
                                           RequireCase{"secondPairFails", "020003=1;010412=1", 1, false},
                                           RequireCase{"objectWithoutRow", "099999=0", 1, false},
                                           RequireCase{"negativeState", "020003=-1", -1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the touch hook and the hotspot released by its own tap ------------------------------------------

struct Touch {
    std::string phase;
    int64_t target;
    bool targetReleased;   // out of the display tree
    std::optional<int> state10411;
};

struct ActionRoom : RoomScene {
    std::shared_ptr<std::vector<Touch>> touches;
    explicit ActionRoom(std::shared_ptr<std::vector<Touch>> t) : touches(std::move(t)) {
        actionCallback = [this](const engine::TouchEvent& e) {
            auto* h = dynamic_cast<vh::Hotspot*>(e.target);
            touches->push_back({engine::touchPhaseName(e.phase), h ? h->id : -1, h ? !h->inStage() : false, vh::vhdb().getOggettoStato(10411)});
        };
    }
};

TEST_F(TapTest, TheTouchHookSeesEveryPhaseWithAValidTargetAfterTheRules) {
    auto touches = std::make_shared<std::vector<Touch>>();
    vh::registerRoom(10400, [touches] { return std::make_unique<ActionRoom>(touches); });
    play(Rule(10411, 0).area(200, 200, 200, 200).set("010411=1") + Rule(10411, 1).area(200, 200, 200, 200));
    auto& in = engine::input();
    in.injectTouch("began", 300, 300);
    step(20);
    in.injectTouch("moved", 310, 300);
    step(20);
    in.injectTouch("ended", 310, 300);
    step(20);
    in.injectTouch("began", 300, 300);
    step(20);
    in.cancelAll();
    step(20);
    ASSERT_EQ(touches->size(), 5u);
    EXPECT_EQ((*touches)[0].phase, "began");
    EXPECT_EQ((*touches)[1].phase, "moved");
    EXPECT_EQ((*touches)[2].phase, "ended");
    EXPECT_EQ((*touches)[3].phase, "began");
    EXPECT_EQ((*touches)[4].phase, "cancelled");
    for (const auto& t : *touches) EXPECT_EQ(t.target, 10411);
    EXPECT_EQ((*touches)[1].state10411, 0);
    // On "ended" the hook sees what the rules of that event wrote; the
    // hotspot it was given was released by their redraw and is still valid.
    EXPECT_EQ((*touches)[2].state10411, 1);
    EXPECT_TRUE((*touches)[2].targetReleased);
    EXPECT_FALSE((*touches)[3].targetReleased);
}

// ---- propagation ------------------------------------------------------------------------------------------

struct BelowRoom : RoomScene {
    std::shared_ptr<int> hits;
    bool propagate;
    BelowRoom(std::shared_ptr<int> h, bool p) : hits(std::move(h)), propagate(p) { allowButtonPropagation = p; }
    void onCreate(const engine::SceneEvent&) override {
        auto piece = engine::Rect::create(300, 300, 100, 100);
        piece->name = "piece";
        auto h = hits;
        piece->addTouchListener([h](const engine::TouchEvent& ev) {
            if (ev.phase == engine::TouchPhase::Began) ++*h;
            return true;
        });
        layer0->insert(piece);
    }
};

TEST_F(TapTest, PropagationLetsHotspotTouchesReachThePiecesBelow) {
    for (bool propagate : {false, true}) {
        SCOPED_TRACE(propagate);
        auto hits = std::make_shared<int>(0);
        vh::registerRoom(10400, [hits, propagate] { return std::make_unique<BelowRoom>(hits, propagate); });
        if (!runtime) play(Rule(10411, 0).area(200, 200, 200, 200).text("30"));
        else enterFrame(10400);
        ASSERT_TRUE(tapObject(10411));
        EXPECT_EQ(shownText(), 30);
        EXPECT_EQ(*hits, propagate ? 1 : 0);
        enterFrame(10500);
    }
}

// ---- clue pages, sounds, items and the change of frame -------------------------------------------------

TEST_F(TapTest, TwoCluePagesLightTheBookOnceAndAreAddedInOrder) {
    play(Rule(10411, 0).area(200, 200, 200, 200).pages("3;4"));
    ASSERT_EQ(vh::gameUI().bookGlow->alpha, 0);
    ASSERT_TRUE(tapObject(10411));
    EXPECT_EQ(vh::gameUI().bookGlow->alpha, 1);
    EXPECT_FALSE(vh::gameUI().inventory.closed);   // the bag opened
    auto pages = vh::vhdb().getBookPage();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].id_pagina, 3);
    EXPECT_EQ(pages[1].id_pagina, 4);
}

TEST_F(TapTest, NullOrEmptyPagesAddNothing) {
    play(Rule(10411, 0).area(200, 200, 200, 200).pages("").text("30"));
    ASSERT_TRUE(tapObject(10411));
    EXPECT_EQ(shownText(), 30);
    EXPECT_TRUE(vh::vhdb().getBookPage().empty());
    EXPECT_EQ(vh::gameUI().bookGlow->alpha, 0);
}

TEST_F(TapTest, TheRuleSoundPlays) {
    play(Rule(10411, 0).area(200, 200, 200, 200).audio("trg_01_bussare", 0.5));
    ASSERT_TRUE(tapObject(10411));
    EXPECT_TRUE(vh::gameUI().soundArray["Audio"].count("trg_01_bussare"));
}

TEST_F(TapTest, InventoryCodesOfARule) {
    play(Rule(10411, 0).area(200, 200, 200, 200).items("sbarra_cancello=2;fx_key=3"));
    ASSERT_TRUE(tapObject(10411));
    step(2000);
    auto& ui = vh::gameUI();
    EXPECT_TRUE(ui.getItemForKey("sbarra_cancello"));
    EXPECT_TRUE(ui.getItemForKey("fx_key"));
    EXPECT_EQ(ui.inventoryItemSelected, "sbarra_cancello");
}

TEST_F(TapTest, AnItemCodeThatIsNotANumberTakesTheItemOut) {
    play(Rule(10411, 0).area(200, 200, 200, 200).items("fx_key=x"));
    vh::gameUI().addInventoryItem("fx_key", false);
    step(2000);
    ASSERT_TRUE(vh::gameUI().getItemForKey("fx_key"));
    ASSERT_TRUE(tapObject(10411));
    step(1000);
    EXPECT_FALSE(vh::gameUI().getItemForKey("fx_key"));
}

// A rule's object states are written before its inventory codes: the state
// hook still finds in the bag the item the same rule takes out.
struct BagWatchRoom : RoomScene {
    std::shared_ptr<std::vector<bool>> keyHeld = std::make_shared<std::vector<bool>>();
    void onState(vh::ObjectId, int) override { keyHeld->push_back(vh::gameUI().getItemForKey("fx_key").has_value()); }
};

TEST_F(TapTest, TheStateHookRunsBeforeTheRuleTakesTheItemOut) {
    auto keyHeld = std::make_shared<std::vector<bool>>();
    vh::registerRoom(10400, [keyHeld] {
        auto r = std::make_unique<BagWatchRoom>();
        r->keyHeld = keyHeld;
        return r;
    });
    play(Rule(10411, 0).area(200, 200, 200, 200).set("010412=1").items("fx_key=x"));
    vh::gameUI().addInventoryItem("fx_key", false);
    step(2000);
    ASSERT_TRUE(vh::gameUI().getItemForKey("fx_key"));
    ASSERT_TRUE(tapObject(10411));
    EXPECT_EQ(*keyHeld, std::vector<bool>{true});
    EXPECT_EQ(state(10412), 1);
    EXPECT_FALSE(vh::gameUI().getItemForKey("fx_key"));
}

TEST_F(TapTest, StatesAreWrittenBeforeTheFrameChangesAndTheOldFrameFinishesTheTap) {
    auto touches = std::make_shared<std::vector<Touch>>();
    vh::registerRoom(10400, [touches] { return std::make_unique<ActionRoom>(touches); });
    play(Rule(10411, 0).area(200, 200, 200, 200).go("10500").set("010411=1") +
         Rule(10411, 0).area(200, 200, 200, 200).go("20000").set("010412=1"));
    ASSERT_TRUE(tapObject(10411));
    // Both rows ran on the old frame, the hook too; the second change is dropped.
    EXPECT_EQ(state(10411), 1);
    EXPECT_EQ(state(10412), 1);
    EXPECT_EQ(sceneName(), "10400");
    ASSERT_FALSE(touches->empty());
    EXPECT_EQ(touches->back().phase, "ended");
    EXPECT_TRUE(console("Cambio scena già in corso"));
    step(1000);
    EXPECT_EQ(sceneName(), "10500");
}

}  // namespace
}  // namespace scenetest
