// The game database layer on real SQLite files: a small fixture database
// shipped in the resource folder, the player's copy in the documents folder.
#include "runtime/core/VHDB.h"

#include <stdexcept>

#include "Support.h"

using namespace vhtest;

namespace {

// Frames 10000 and 10100 (room 1) and 100200. Object 10411 lives in frame
// 10400 with a leading zero in rule strings ("010411"). Rule rows are
// inserted out of id order on purpose: storage order is what counts.
const char* kRows = R"sql(
INSERT INTO tab_frame VALUES (10000, 'FR_01', NULL, 0, '12', 0.8, 0, 'stk_a,stk_b');
INSERT INTO tab_frame VALUES (10100, 'FR_01_D1', NULL, 0, '', 1, 10000, '');
INSERT INTO tab_frame VALUES (10400, 'FR_01_D4', NULL, 0, '', 1, 10000, '');
INSERT INTO tab_frame VALUES (100200, 'FR_10_D2', '{"isSolved":false}', 0, '', 1, 100000, '');
INSERT INTO tab_oggetti VALUES (10002, 0, 10000);
INSERT INTO tab_oggetti VALUES (10001, 0, 10000);
INSERT INTO tab_oggetti VALUES (10003, 1, 10000);
INSERT INTO tab_oggetti VALUES (10411, 0, 10400);
INSERT INTO tab_oggetti VALUES (10101, 0, 10100);
INSERT INTO tab_stati VALUES (10002, 0, '', '', '13', '', '', 1, '', '', NULL, '', 'OB_01_b', 10, 20, 30, 40);
INSERT INTO tab_stati VALUES (10001, 0, '010411=1', 'chiave', '14', '15', 'trg_a', 0.5, '10001=1', 'chiave=0', '3;4', '10100', 'OB_01_a_chiuso', 1, 2, 3, 4);
INSERT INTO tab_stati VALUES (10001, 0, '', 'any', '6;7', '', '', 1, '', '', '', '', 'OB_01_a_chiuso', 1, 2, 3, 4);
INSERT INTO tab_stati VALUES (10001, 1, '', '', '16', '', '', 1, '', '', NULL, '', 'OB_01_a_aperto', 5, 6, 7, 8);
INSERT INTO tab_stati VALUES (10411, 0, '', '', '20', '', '', 1, '', '', NULL, '', 'OB_01_D4_x', 0, 0, 9, 9);
INSERT INTO tab_stati VALUES (10411, 1, '', '', '21', '', '', 1, '', '', NULL, '', 'OB_01_D4_y', 0, 0, 9, 9);
INSERT INTO tab_inventario VALUES ('chiave', 0, 0, '30', '31');
INSERT INTO tab_inventario VALUES ('lanterna', 0, 0, '32', '33');
INSERT INTO tab_inventario VALUES ('corda', 0, 0, '34', '35');
)sql";

// Drives vh::VHDB on real files and reads the result back through the same object or, where the
// stored file matters, through a second connection with dbValue(). The shipped database is only
// read; createUserDataIfNeeded(), newGame() and resetData() make the player's copy, and the game's
// progress is written there, so tests that store progress call one of them first. Update bundles
// wait in the temp folder and are applied to that copy. Write hooks make a file or database write
// fail, or take a snapshot, at a chosen moment.
class VHDBTest : public CoreTest {
protected:
    // The files must be in place before a test constructs its VHDB, because the constructor opens
    // the database. A test that needs other rows calls makeDb() again, which replaces the file.
    void SetUp() override {
        CoreTest::SetUp();
        makeDb(shipped(), kRows);
        // The tag " shipped" and the count of 40 tell this table from the player's and the updated
        // ones in the tests below.
        writeFile(res + "/testi.json", makeTesti(40, kAllLangs, " shipped").dump());
        vh::settings.versione = "1.8.1";
    }
    std::string shipped() const { return res + "/Corvellan.sqlite"; }
    std::string player() const { return docs + "/Corvellan.sqlite"; }
    // The default name is the one under which a waiting update is looked for.
    void writeBundle(const nlohmann::json& b, const std::string& name = "temp_update.sql") {
        writeFile(tmp + "/" + name, b.dump());
    }
};

TEST_F(VHDBTest, OpensTheShippedCopyUntilThePlayerHasOne) {
    vh::VHDB db;
    ASSERT_TRUE(db.isOpen());
    EXPECT_FALSE(db.onPlayerCopy());
    EXPECT_EQ(db.getOggettoStato(10001), 0);
    // Opening alone copies nothing; the copy is made at the first new game.
    EXPECT_FALSE(fs::exists(player()));
}

TEST_F(VHDBTest, OpensThePlayersCopyWhenThereIsOne) {
    // State 5 occurs nowhere in kRows, so reading it proves that the player's file was opened.
    makeDb(player(), std::string(kRows) + "UPDATE tab_oggetti SET id_stato = 5 WHERE id_oggetto = 10001;");
    vh::VHDB db;
    EXPECT_TRUE(db.onPlayerCopy());
    EXPECT_EQ(db.getOggettoStato(10001), 5);
}

TEST_F(VHDBTest, FirstNewGameMakesThePlayersCopy) {
    vh::VHDB db;
    ASSERT_TRUE(db.createUserDataIfNeeded());
    EXPECT_TRUE(db.onPlayerCopy());
    EXPECT_TRUE(fs::exists(player()));
    // The texts: the player's copy is made and loaded.
    EXPECT_TRUE(fs::exists(docs + "/testi.json"));
    ASSERT_EQ(vh::testiJSON.size(), 40u);
    EXPECT_EQ(vh::lingueDB.size(), 12u);
    EXPECT_EQ(db.getLastFrame(), 0);
    db.setOggettoStato(10001, 1);
    // The second connection sees the value while db is still open, so the write has been committed
    // and is not just held by the first connection.
    EXPECT_EQ(dbValue(player(), "SELECT id_stato FROM tab_oggetti WHERE id_oggetto = 10001"), "1");
    EXPECT_EQ(dbValue(shipped(), "SELECT id_stato FROM tab_oggetti WHERE id_oggetto = 10001"), "0");
    // Neither a text update nor a bundle is waiting. Both absences are only reported, and the call
    // still succeeds.
    EXPECT_TRUE(console("temp_updateTesti.json NON presente."));
    EXPECT_TRUE(console("Reason open failed: "));
}

TEST_F(VHDBTest, NewGameAfterAResetKeepsTheCopy) {
    vh::VHDB db;
    ASSERT_TRUE(db.createUserDataIfNeeded());
    // Object 10003 starts in state 1, so a copy made anew by the second call would lose the 7.
    db.setOggettoStato(10003, 7);
    ASSERT_TRUE(db.createUserDataIfNeeded());
    EXPECT_EQ(db.getOggettoStato(10003), 7);
}

TEST_F(VHDBTest, NewGameThatCannotMakeTheCopyKeepsAWorkingConnection) {
    vh::VHDB db;
    // The disk fails while the copy is written.
    engine::Files::setWriteHook([](const std::string& target, size_t) {
        // Returning false refuses the write. Only the database's path is matched, so other files
        // can still be written.
        return target.find("Corvellan.sqlite") == std::string::npos;
    });
    writeBundle({{"currentUpdate", 4}, {"query", {"UPDATE tab_oggetti SET id_stato = 9"}}});
    EXPECT_FALSE(db.createUserDataIfNeeded());
    // The hook is global to engine::Files, so it is taken off before the checks go on.
    engine::Files::setWriteHook(nullptr);
    EXPECT_TRUE(console("cannot be made"));
    EXPECT_FALSE(fs::exists(player()));
    EXPECT_TRUE(db.isOpen());
    EXPECT_FALSE(db.onPlayerCopy());
    EXPECT_EQ(db.getOggettoStato(10001), 0);
    // Four rows for three objects: 10001 has two rules in its state and gives two rows, while
    // 10002 and 10003 give one each.
    EXPECT_EQ(db.getOggetti(10000).size(), 4u);
    // The pending bundle waits for a copy it can be applied to.
    EXPECT_TRUE(fs::exists(tmp + "/temp_update.sql"));
}

TEST_F(VHDBTest, LastFrameEnteredWins) {
    vh::VHDB db;
    ASSERT_TRUE(db.createUserDataIfNeeded());
    EXPECT_EQ(db.getLastFrame(), 0);
    db.setLastVisit(10000);
    EXPECT_EQ(db.getLastFrame(), 10000);
    // The id may be text as well as a number, here and in the other calls that take one.
    db.setLastVisit("10100");
    EXPECT_EQ(db.getLastFrame(), 10100);
    EXPECT_NE(db.getFrame(10100)->last_visit, 0);
    // Visits in the past (an earlier run) against one of this run.
    db.query("UPDATE tab_frame SET last_visit = 1000 WHERE id_frame = 10000");
    // Frame 10100 was entered last in this run, but its stored time is now 500 against 1000. The
    // stored time decides first; the order of entry serves only for ties.
    db.query("UPDATE tab_frame SET last_visit = 500 WHERE id_frame = 10100");
    EXPECT_EQ(db.getLastFrame(), 10000);
}

// Frames with the same visit time (stored by an older version): the one
// this run entered wins, else the first in table order.
TEST_F(VHDBTest, LastFrameTieBreak) {
    vh::VHDB db;
    ASSERT_TRUE(db.createUserDataIfNeeded());
    db.query("UPDATE tab_frame SET last_visit = 5000 WHERE id_frame IN (10000, 10100)");
    // Nothing has been entered in this run yet, so the tie goes to 10000, the first row of the
    // table.
    EXPECT_EQ(db.getLastFrame(), 10000);
    db.setLastVisit(10100);
    // Setting both times to 6000 makes the tie again, as setLastVisit() had just given 10100 a
    // newer time.
    db.query("UPDATE tab_frame SET last_visit = 6000 WHERE id_frame IN (10000, 10100)");
    EXPECT_EQ(db.getLastFrame(), 10100);
}

// An object listed twice in its frame gives its rules once.
TEST_F(VHDBTest, RulesOfAnObjectListedTwiceComeOnce) {
    makeDb(shipped(), std::string(kRows) + "INSERT INTO tab_oggetti VALUES (10411, 0, 10400);");
    vh::VHDB db;
    auto rules = db.getStati(10400);
    // Object 10411 has one rule for state 0 and two rows in the frame. A plain join of the tables
    // would return that rule twice.
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].conTesto, "20");
}

TEST_F(VHDBTest, FrameRows) {
    vh::VHDB db;
    auto f = db.getFrame("10000");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->id_frame, 10000);
    EXPECT_EQ(f->grafica, "FR_01");
    // A NULL column comes back as an empty optional, which keeps it apart from an empty text.
    EXPECT_FALSE(f->params);
    EXPECT_EQ(f->last_visit, 0);
    EXPECT_EQ(f->testo, "12");
    EXPECT_DOUBLE_EQ(f->volume, 0.8);
    EXPECT_EQ(f->back, 0);
    EXPECT_EQ(f->soundtrack, "stk_a,stk_b");
    EXPECT_EQ(db.getFrame(100200)->params, "{\"isSolved\":false}");
    EXPECT_FALSE(db.getFrame(99999));
    // An id that is not a number finds no frame, just like a number that is not in the table.
    EXPECT_FALSE(db.getFrame("menu"));
}

TEST_F(VHDBTest, ProgressRecordWithQuotesRoundTrips) {
    vh::VHDB db;
    ASSERT_TRUE(db.createUserDataIfNeeded());
    // The quotes, the semicolon and the comment marks would break or extend a statement if the
    // record were pasted into its text.
    nlohmann::json rec = {{"isSolved", true},
                          {"actualSolution", {1, 2, 3}},
                          {"note", "it's \"quoted\"; DROP TABLE tab_frame; --"}};
    db.setFrameParams(100200, rec);
    auto f = db.getFrame(100200);
    ASSERT_TRUE(f && f->params);
    // The parsed values are compared, so the order of keys and the spacing of the stored text do
    // not matter.
    EXPECT_EQ(nlohmann::json::parse(*f->params), rec);
    EXPECT_EQ(db.getFrame(10000)->id_frame, 10000);
}

TEST_F(VHDBTest, BagPositions) {
    vh::VHDB db;
    ASSERT_TRUE(db.createUserDataIfNeeded());
    EXPECT_TRUE(db.getInventario().empty());
    db.addItem("chiave");
    auto bag = db.getInventario();
    ASSERT_EQ(bag.size(), 1u);
    // The first item put into an empty bag gets position 2, and each later one follows the highest
    // position in use.
    EXPECT_EQ(bag[0].posizione, 2);
    EXPECT_EQ(bag[0].testo_pickup, "30");
    db.addItem("lanterna");
    bag = db.getInventario();
    ASSERT_EQ(bag.size(), 2u);
    EXPECT_EQ(bag[1].grafica, "lanterna");
    EXPECT_EQ(bag[1].posizione, 3);
    db.removeItem("chiave");
    bag = db.getInventario();
    ASSERT_EQ(bag.size(), 1u);
    EXPECT_EQ(bag[0].grafica, "lanterna");
    // Removing an item leaves a gap and moves nothing. With lanterna still at 3, corda gets 4 and
    // chiave 5.
    EXPECT_EQ(bag[0].posizione, 3);
    db.addItem("corda");
    db.addItem("chiave");
    bag = db.getInventario();
    ASSERT_EQ(bag.size(), 3u);
    EXPECT_EQ(bag[1].grafica, "corda");
    EXPECT_EQ(bag[1].posizione, 4);
    EXPECT_EQ(bag[2].posizione, 5);
    // An item already in the bag moves to the end.
    db.addItem("lanterna");
    EXPECT_EQ(db.getInventario().back().grafica, "lanterna");
}

TEST_F(VHDBTest, ObjectIdsAsNumbersOrText) {
    vh::VHDB db;
    ASSERT_TRUE(db.createUserDataIfNeeded());
    db.setOggettoStato("010411", 1);
    EXPECT_EQ(db.getOggettoStato(10411), 1);
    EXPECT_EQ(db.getOggettoStato("010411"), 1);
    // The state may be given as text too, and the next call shows that a whole double works as an
    // id and that negative states are stored.
    db.setOggettoStato(10411, "2");
    EXPECT_EQ(db.getOggettoStato("010411"), 2);
    db.setOggettoStato(10411.0, -1);
    EXPECT_EQ(db.getOggettoStato("10411"), -1);
    // Each spelling of the id has updated the same row; none has added a second one.
    EXPECT_EQ(dbValue(player(), "SELECT count(*) FROM tab_oggetti WHERE id_oggetto = 10411"), "1");
    EXPECT_FALSE(db.getOggettoStato(99999));
    EXPECT_FALSE(db.getOggettoStato("menu"));
    db.setOggettoStato("x", 1);   // no such number: nothing written
    // The single row in state 1 is object 10003, which starts there. A write that had reached
    // another object would raise the count.
    EXPECT_EQ(dbValue(player(), "SELECT count(*) FROM tab_oggetti WHERE id_stato = 1"), "1");
}

TEST_F(VHDBTest, ObjectsWithTheirRules) {
    vh::VHDB db;
    auto rows = db.getOggetti(10000);
    ASSERT_EQ(rows.size(), 4u);
    // By object id; the two rules of 10001 in state 0 in storage order.
    EXPECT_EQ(rows[0].id_oggetto, 10001);
    // Sorting by object id puts 10001 first although 10002 was inserted before it.
    EXPECT_EQ(rows[1].id_oggetto, 10001);
    EXPECT_EQ(rows[0].rule.richiedeItem, "chiave");
    EXPECT_EQ(rows[1].rule.richiedeItem, "any");
    EXPECT_EQ(rows[0].grafica, "OB_01_a_chiuso");
    EXPECT_EQ(rows[0].X, 1);
    EXPECT_EQ(rows[0].H, 4);
    EXPECT_EQ(rows[0].rule.addPagine, "3;4");
    EXPECT_EQ(rows[0].rule.vaiFrame, "10100");
    EXPECT_DOUBLE_EQ(rows[0].rule.volume, 0.5);
    EXPECT_EQ(rows[2].id_oggetto, 10002);
    // The column is NULL for this rule, so the optional is empty.
    EXPECT_FALSE(rows[2].rule.addPagine);
    // 10003 is in state 1, which has no rule: one row, empty rule columns.
    EXPECT_EQ(rows[3].id_oggetto, 10003);
    EXPECT_EQ(rows[3].id_stato, 1);
    // An object without a rule for its state is still listed, so hasRule must be checked before
    // its rule is used.
    EXPECT_FALSE(rows[3].hasRule);
    EXPECT_EQ(rows[3].grafica, "");
    EXPECT_EQ(rows[3].id_frame, 10000);
    EXPECT_TRUE(db.getOggetti(55555).empty());
}

TEST_F(VHDBTest, RulesOfTheCurrentStatesInStorageOrder) {
    vh::VHDB db;
    ASSERT_TRUE(db.createUserDataIfNeeded());
    auto rules = db.getStati(10000);
    // Unlike getOggetti(), this gives rules and not objects: 10003 has none for state 1 and is
    // left out.
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].id_oggetto, 10002);   // stored first
    EXPECT_EQ(rules[1].richiedeItem, "chiave");
    EXPECT_EQ(rules[2].richiedeItem, "any");
    // Rule strings are returned as stored, with the leading zero of the id still in them.
    EXPECT_EQ(rules[1].richiedeStato, "010411=1");
    EXPECT_EQ(rules[1].setStato, "10001=1");
    EXPECT_EQ(rules[1].setItem, "chiave=0");
    EXPECT_EQ(rules[1].conTestoEasy, "15");
    EXPECT_EQ(rules[1].conAudio, "trg_a");

    db.setOggettoStato(10001, 1);
    rules = db.getStati(10000);
    // The new state exchanges the two rules of 10001 for the single one of state 1, while 10002
    // keeps its own.
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].id_oggetto, 10002);
    EXPECT_EQ(rules[1].id_oggetto, 10001);
    EXPECT_EQ(rules[1].id_stato, 1);
    EXPECT_EQ(rules[1].conTesto, "16");
    EXPECT_EQ(rules[1].grafica, "OB_01_a_aperto");
}

TEST_F(VHDBTest, ObjectLookInTheObjectTable) {
    // In this layout the object table carries the picture and its place. Where both tables have a
    // grafica column, the object's own must win over the rule's.
    makeDb(shipped(), R"sql(
ALTER TABLE tab_oggetti ADD COLUMN grafica TEXT; ALTER TABLE tab_oggetti ADD COLUMN X REAL;
ALTER TABLE tab_oggetti ADD COLUMN Y REAL; ALTER TABLE tab_oggetti ADD COLUMN W REAL;
ALTER TABLE tab_oggetti ADD COLUMN H REAL;
INSERT INTO tab_oggetti VALUES (10001, 0, 10000, 'OB_01_obj', 1, 2, 3, 4);
INSERT INTO tab_oggetti VALUES (10002, 0, 10000, '', 5, 6, 7, 8);
INSERT INTO tab_stati (id_oggetto, id_stato, conTesto, grafica) VALUES (10001, 0, '13', 'ignored');
)sql");
    vh::VHDB db;
    auto rows = db.getOggetti(10000);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].grafica, "OB_01_obj");
    EXPECT_TRUE(rows[0].hasRule);
    EXPECT_EQ(rows[0].rule.conTesto, "13");
    // An empty picture in the object table is kept as it is, and the size is read even though this
    // object has no rule.
    EXPECT_EQ(rows[1].grafica, "");
    EXPECT_EQ(rows[1].W, 7);
    EXPECT_FALSE(rows[1].hasRule);
}

TEST_F(VHDBTest, BookPages) {
    vh::VHDB db;
    ASSERT_TRUE(db.createUserDataIfNeeded());
    db.addBookPage("36");
    db.addBookPage(3);
    db.addBookPage(vh::NumId(36));   // in the book already: not again
    // Without a page number nothing is written; the console line below is the only trace.
    db.addBookPage(std::nullopt);
    EXPECT_TRUE(console("VHDB: Pagina non presente "));
    auto pages = db.getBookPage();
    ASSERT_EQ(pages.size(), 2u);
    // Pages come in the order they were added, not by number: 36 stays before 3.
    EXPECT_EQ(pages[0].id_pagina, 36);
    EXPECT_EQ(pages[1].id_pagina, 3);
    EXPECT_LT(pages[0].id, pages[1].id);
}

// A copy made before the book had its key, with a page in it twice (a new
// game's set-up killed and run again): the page stays once, where it was
// first, and is never added again.
TEST_F(VHDBTest, AnOldCopyWithAPageTwiceKeepsItOnce) {
    // Opening this copy has to bring 36, 3, 36, 5, 3 down to 36, 3, 5, keeping the first row of
    // each page.
    makeDb(player(), std::string(kRows) + "INSERT INTO tab_libro (id_pagina) VALUES (36), (3), (36), (5), (3);");
    vh::VHDB db;
    ASSERT_TRUE(db.onPlayerCopy());
    // The book is read anew at each call, so the same helper serves before and after the
    // additions.
    auto ids = [&] {
        std::vector<int64_t> out;
        for (const auto& p : db.getBookPage()) out.push_back(p.id_pagina);
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<int64_t>{36, 3, 5}));
    db.addBookPage(5);
    db.addBookPage(36);
    db.addBookPage(7);
    EXPECT_EQ(ids(), (std::vector<int64_t>{36, 3, 5, 7}));
    // The connection is closed first, so the count below is that of the file it leaves: three
    // pages kept and one added.
    db.close();
    EXPECT_EQ(dbValue(player(), "SELECT count(*) FROM tab_libro"), "4");
}

// ---- steps ------------------------------------------------------------------------------

TEST_F(VHDBTest, TheWritesOfAStepAreOneTransaction) {
    vh::VHDB db;
    ASSERT_TRUE(db.createUserDataIfNeeded());
    // The counter is read after the copy has been made, so only the commits of this test are in
    // the difference.
    const uint64_t before = db.commits();
    bool committed = false;
    {
        vh::VHDB::Step step(db);
        db.setOggettoStato(10001, 1);
        db.addItem("chiave");
        {
            vh::VHDB::Step inner(db);   // part of the outer one
            db.addBookPage(3);
            db.setFrameParams(10000, {{"seen", 1}});
            db.afterCommit([&] { committed = true; });
            // An inner step ends without committing. Its writes and its afterCommit() call wait
            // for the end of the outer step, which is why committed is still false below.
            EXPECT_TRUE(inner.end());
        }
        EXPECT_FALSE(committed);
        // Read back within the step, as the rule's later effects do.
        EXPECT_EQ(db.getOggettoStato(10001), 1);
        EXPECT_TRUE(step.end());
    }
    EXPECT_TRUE(committed);
    // Four writes in two nested steps make one commit; the two writes that follow outside a step
    // bring the difference to three.
    EXPECT_EQ(db.commits() - before, 1u);
    EXPECT_EQ(db.getInventario().size(), 1u);
    // Outside a step every write commits at once.
    db.setOggettoStato(10002, 1);
    db.setOggettoStato(10003, 2);
    EXPECT_EQ(db.commits() - before, 3u);
}

// A write that fails inside a step (the disk, at any of its writes) undoes
// the whole step, and what follows it in the step is not written alone.
TEST_F(VHDBTest, AWriteThatFailsUndoesItsWholeStep) {
    // The step below makes four writes: state, item, page and frame record. Each round refuses a
    // different one.
    for (int failing = 1; failing <= 4; ++failing) {
        SCOPED_TRACE(failing);
        // The copy is deleted with its log and shared-memory file, so each round starts from the
        // shipped rows and no old log is applied to the new file.
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(player() + suffix);
        vh::VHDB db;
        ASSERT_TRUE(db.createUserDataIfNeeded());
        int n = 0;
        // Only the chosen write is refused. In round 2 the state is written and the item refused,
        // and the state must then be undone as well.
        db.setWriteHook([&](const char*) { return ++n != failing; });
        bool committed = false;
        {
            vh::VHDB::Step step(db);
            db.setOggettoStato(10001, 1);
            db.addItem("chiave");
            db.addBookPage(5);
            db.setFrameParams(10000, {{"seen", 1}});
            db.afterCommit([&] { committed = true; });
            // The failure is reported at the end of the step; the single calls before it need no
            // check of their own.
            EXPECT_FALSE(step.end());
        }
        db.setWriteHook(nullptr);
        EXPECT_FALSE(committed);
        EXPECT_TRUE(console("VHDB: a step of the game could not be written whole"));
        EXPECT_EQ(db.getOggettoStato(10001), 0);
        EXPECT_TRUE(db.getInventario().empty());
        EXPECT_TRUE(db.getBookPage().empty());
        EXPECT_FALSE(db.getFrame(10000)->params);
        // The next step is written as usual.
        {
            vh::VHDB::Step step(db);
            // A failed step must leave no open transaction and no lasting error, or this one would
            // fail too.
            db.setOggettoStato(10001, 2);
            EXPECT_TRUE(step.end());
        }
        EXPECT_EQ(db.getOggettoStato(10001), 2);
    }
}

TEST_F(VHDBTest, AStepLeftByAnExceptionIsUndone) {
    vh::VHDB db;
    ASSERT_TRUE(db.createUserDataIfNeeded());
    try {
        // The step is left without end(), so its destructor has to roll the writes back.
        vh::VHDB::Step step(db);
        db.setOggettoStato(10001, 1);
        throw std::runtime_error("a hook failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(db.getOggettoStato(10001), 0);
    EXPECT_FALSE(db.inStep());
}

// A new game's set-up (the pending update, the help page) is one step: a
// kill at any of its writes leaves all or none of it, and set-ups run twice
// (the first one killed) leave the help page in the book once.
TEST_F(VHDBTest, ANewGameSetUpKilledAnywhereLeavesAllOrNone) {
    vh::settings.lastUpdate = 3;
    writeBundle({{"currentUpdate", 4},
                 {"query",
                  {"UPDATE tab_oggetti SET id_stato = 9 WHERE id_oggetto = 10001",
                   "UPDATE tab_oggetti SET id_stato = 8 WHERE id_oggetto = 10002"}}});
    vh::VHDB db;
    std::vector<std::string> kills;
    // The hook runs before each write and copies the files as they are at that moment. Returning
    // true lets the write go on, so one run yields every possible kill.
    db.setWriteHook([&](const char*) {
        kills.push_back(snapshotDatabase(docs, root + "/kill-" + std::to_string(kills.size() + 1)));
        return true;
    });
    ASSERT_TRUE(db.newGame(vh::NumId(36)));
    db.setWriteHook(nullptr);
    // Three snapshots precede the three writes, so even the last of them must still read "0 0 0"
    // from the file. The fourth, taken afterwards, shows the finished set-up.
    ASSERT_EQ(kills.size(), 3u);   // two queries and the page
    kills.push_back(snapshotDatabase(docs, root + "/kill-after"));
    const std::string none = "0 0 0", all = "9 8 1";
    for (size_t i = 0; i < kills.size(); ++i) {
        // The two states and the count of the help page are joined into one text, so a
        // half-written set-up such as "9 0 0" is caught by a single comparison.
        const std::string seen =
            dbValue(kills[i], "SELECT (SELECT id_stato FROM tab_oggetti WHERE id_oggetto = 10001) || ' ' || "
                              "(SELECT id_stato FROM tab_oggetti WHERE id_oggetto = 10002) || ' ' || "
                              "(SELECT count(*) FROM tab_libro WHERE id_pagina = 36)");
        EXPECT_TRUE(seen == none || seen == all) << "killed at write " << i + 1 << ": " << seen;
    }
    EXPECT_EQ(dbValue(kills.back(), "SELECT count(*) FROM tab_libro"), "1");
    EXPECT_EQ(vh::settings.lastUpdate, 4);
    // The restart after a kill offers a new game again: the page stays once.
    ASSERT_TRUE(db.newGame(vh::NumId(36)));
    ASSERT_EQ(db.getBookPage().size(), 1u);
    EXPECT_EQ(db.getBookPage()[0].id_pagina, 36);
}

TEST_F(VHDBTest, BundleNotNewerIsDeletedUnapplied) {
    vh::settings.lastUpdate = 3;
    vh::VHDB db;
    // Number 3 equals lastUpdate, and only a greater number counts as newer. The query has no
    // WHERE, so running it would change every object.
    writeBundle({{"currentUpdate", 3}, {"query", {"UPDATE tab_oggetti SET id_stato = 9"}}});
    ASSERT_TRUE(db.createUserDataIfNeeded());
    EXPECT_FALSE(fs::exists(tmp + "/temp_update.sql"));
    EXPECT_FALSE(fs::exists(docs + "/update.sql"));
    EXPECT_EQ(db.getOggettoStato(10001), 0);
    EXPECT_EQ(vh::settings.lastUpdate, 3);
}

TEST_F(VHDBTest, NewerBundleIsAppliedAndKept) {
    vh::settings.lastUpdate = 3;
    vh::VHDB db;
    // The number is given as text here and is accepted; the settings below hold it as the number
    // 4.
    nlohmann::json bundle = {{"currentUpdate", "4"},
                             {"query",
                              {"UPDATE tab_oggetti SET id_stato = 9 WHERE id_oggetto = 10001",
                               "UPDATE tab_oggetti SET id_stato = 8 WHERE id_oggetto = 10002"}}};
    writeBundle(bundle);
    ASSERT_TRUE(db.createUserDataIfNeeded());
    EXPECT_EQ(db.getOggettoStato(10001), 9);
    EXPECT_EQ(db.getOggettoStato(10002), 8);
    EXPECT_EQ(vh::settings.lastUpdate, 4);
    EXPECT_EQ(readJson(docs + "/settings.json")["lastUpdate"], 4);
    // The applied bundle is kept in the documents folder, where resetData() finds it to replay on
    // a fresh copy.
    EXPECT_EQ(readJson(docs + "/update.sql"), bundle);
    EXPECT_FALSE(fs::exists(tmp + "/temp_update.sql"));
}

TEST_F(VHDBTest, BundleWithoutAPlayersCopyIsDeletedUnapplied) {
    vh::VHDB db;
    writeBundle({{"currentUpdate", 4}, {"query", {"UPDATE tab_oggetti SET id_stato = 9"}}});
    // updateIfNeeded() is called directly, without the copy that a new game would make first. The
    // bundle is dropped rather than run on the shipped file.
    db.updateIfNeeded();
    EXPECT_FALSE(fs::exists(tmp + "/temp_update.sql"));
    EXPECT_FALSE(fs::exists(docs + "/update.sql"));
    EXPECT_EQ(vh::settings.lastUpdate, 0);
    EXPECT_EQ(db.getOggettoStato(10001), 0);
    EXPECT_EQ(dbValue(shipped(), "SELECT id_stato FROM tab_oggetti WHERE id_oggetto = 10001"), "0");
}

TEST_F(VHDBTest, PlayersTextTableIsKeptWithoutAnUpdate) {
    // Only two languages and another tag, so both the loaded texts and the list of languages show
    // which table was taken.
    writeFile(docs + "/testi.json", makeTesti(40, {"en", "fr"}, " player").dump());
    vh::VHDB db;
    ASSERT_TRUE(db.createUserDataIfNeeded());
    EXPECT_TRUE(console("temp_updateTesti.json NON presente."));
    EXPECT_EQ(readJson(docs + "/testi.json")["RECORDS"].size(), 40u);
    ASSERT_EQ(vh::testiJSON.size(), 40u);
    EXPECT_EQ(vh::testiJSON[0].text("en"), "en 1 player");
    EXPECT_EQ(vh::lingueDB, (std::vector<std::string>{"en", "fr"}));
    // Keeping the player's table is not an update, so the mark does not move.
    EXPECT_EQ(vh::settings.lastTestiUpdate, 0);
}

TEST_F(VHDBTest, BundleThatDoesNotDecodeIsDeleted) {
    vh::VHDB db;
    // The JSON is cut off in the middle of the list. Such a file cannot become readable later, so
    // it is deleted, and the new game goes on without it.
    writeFile(tmp + "/temp_update.sql", "{\"currentUpdate\": 5, \"query\": [");
    ASSERT_TRUE(db.createUserDataIfNeeded());
    EXPECT_FALSE(fs::exists(tmp + "/temp_update.sql"));
    EXPECT_EQ(vh::settings.lastUpdate, 0);
}

TEST_F(VHDBTest, UpdatedTextTableIsInstalled) {
    vh::VHDB db;
    // One record more than the shipped table and a tag of its own make the installed table
    // recognisable.
    writeFile(tmp + "/temp_updateTesti.json", makeTesti(41, {"en", "it"}, " update").dump());
    ASSERT_TRUE(db.createUserDataIfNeeded());
    EXPECT_TRUE(console("temp_updateTesti.json presente"));
    EXPECT_FALSE(fs::exists(tmp + "/temp_updateTesti.json"));
    EXPECT_EQ(vh::testiJSON.size(), 41u);
    EXPECT_EQ(vh::testiJSON[0].text("en"), "en 1 update");
    EXPECT_EQ(vh::lingueDB, (std::vector<std::string>{"en", "it"}));
    // A bound this high rules out a small running number like that of the bundles.
    EXPECT_GT(vh::settings.lastTestiUpdate, 1.6e9);
    EXPECT_EQ(readJson(docs + "/testi.json")["RECORDS"].size(), 41u);
}

TEST_F(VHDBTest, ResetWithReplayFile) {
    vh::VHDB db;
    ASSERT_TRUE(db.createUserDataIfNeeded());
    db.setOggettoStato(10001, 1);
    db.addBookPage(vh::NumId(36));
    db.setLastVisit(10000);
    // This is the bundle an earlier update would have left. Object 10002 is in state 0 in the
    // shipped rows, so a 4 after the reset can only come from the replay.
    writeFile(docs + "/update.sql",
              nlohmann::json({{"currentUpdate", 6}, {"query", {"UPDATE tab_oggetti SET id_stato = 4 WHERE id_oggetto = 10002"}}})
                  .dump());
    vh::settings.lastUpdate = 6;
    vh::settings.easy = true;
    ASSERT_TRUE(db.resetData());
    // State, book and last visit are back at the shipped values, while the easy setting belongs to
    // the player and survives.
    EXPECT_EQ(db.getOggettoStato(10001), 0);
    EXPECT_EQ(db.getOggettoStato(10002), 4);
    EXPECT_TRUE(db.getBookPage().empty());
    EXPECT_EQ(db.getLastFrame(), 0);
    EXPECT_EQ(vh::settings.lastUpdate, 6);
    auto saved = readJson(docs + "/settings.json");
    EXPECT_EQ(saved["lastUpdate"], 6);
    EXPECT_EQ(saved["easy"], true);
    EXPECT_TRUE(db.onPlayerCopy());
}

TEST_F(VHDBTest, ResetWithoutReplayFile) {
    vh::VHDB db;
    ASSERT_TRUE(db.createUserDataIfNeeded());
    db.setOggettoStato(10001, 1);
    vh::settings.lastUpdate = 6;
    ASSERT_TRUE(db.resetData());
    EXPECT_EQ(db.getOggettoStato(10001), 0);
    // The fresh copy contains no bundle, so the mark must fall back to 0; left at 6 it would claim
    // an update that this database does not have.
    EXPECT_EQ(vh::settings.lastUpdate, 0);
    EXPECT_EQ(readJson(docs + "/settings.json")["lastUpdate"], 0);
    EXPECT_TRUE(console("Reason open failed: "));
}

TEST_F(VHDBTest, ResetThatCannotCopyKeepsThePlayersProgress) {
    vh::VHDB db;
    ASSERT_TRUE(db.createUserDataIfNeeded());
    db.setOggettoStato(10001, 1);
    engine::Files::setWriteHook([](const std::string& target, size_t) {
        // The write of the new copy is refused, so the reset fails before the player's file has
        // been replaced.
        return target.find("Corvellan.sqlite") == std::string::npos;
    });
    EXPECT_FALSE(db.resetData());
    engine::Files::setWriteHook(nullptr);
    EXPECT_TRUE(console("cannot be reset"));
    ASSERT_TRUE(db.isOpen());
    EXPECT_TRUE(db.onPlayerCopy());
    EXPECT_EQ(db.getOggettoStato(10001), 1);
    // Reading is not enough: the connection left after the failed reset must still accept writes.
    db.setOggettoStato(10002, 3);
    EXPECT_EQ(db.getOggettoStato(10002), 3);
}

TEST_F(VHDBTest, ResetBeforeAnyNewGameMakesTheCopy) {
    vh::VHDB db;
    // There is no player's copy to replace yet, so the reset creates one, as a new game would.
    ASSERT_TRUE(db.resetData());
    EXPECT_TRUE(db.onPlayerCopy());
    EXPECT_TRUE(fs::exists(player()));
}

TEST_F(VHDBTest, PlayersCopyGetsIndexesOnItsIdColumns) {
    vh::VHDB db;
    ASSERT_TRUE(db.createUserDataIfNeeded());
    // The connection is closed before the file is inspected with another one.
    db.close();
    EXPECT_EQ(dbValue(player(), "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'tab_stati'"),
              "1");
    EXPECT_EQ(dbValue(player(), "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'tab_oggetti'"),
              "2");
    // The shipped copy is never written.
    EXPECT_EQ(dbValue(shipped(), "SELECT count(*) FROM sqlite_master WHERE type = 'index'"), "0");
}

TEST_F(VHDBTest, IndexesAlreadyThereAreNotMadeTwice) {
    // A schema with keys and indexes of its own.
    fs::remove(shipped());
    // The tables are created by hand because makeDb() puts its own schema in front of the rows.
    sqlite3* raw = nullptr;
    sqlite3_open(shipped().c_str(), &raw);
    sqlite3_exec(raw, R"sql(
CREATE TABLE tab_frame (id_frame INTEGER PRIMARY KEY, grafica TEXT, params TEXT, last_visit INTEGER, testo TEXT,
  volume REAL, back INTEGER, soundtrack TEXT);
CREATE TABLE tab_oggetti (id_oggetto INTEGER PRIMARY KEY, id_stato INTEGER, id_frame INTEGER);
CREATE INDEX tab_oggetti_frame ON tab_oggetti (id_frame);
CREATE TABLE tab_stati (id_oggetto INTEGER, id_stato INTEGER, richiedeStato TEXT, richiedeItem TEXT,
  conTesto TEXT, conTestoEasy TEXT, conAudio TEXT, volume REAL, setStato TEXT, setItem TEXT,
  addPagine TEXT, vaiFrame TEXT, grafica TEXT, X INTEGER, Y INTEGER, W INTEGER, H INTEGER);
CREATE INDEX tab_stati_object ON tab_stati (id_oggetto, id_stato);
CREATE TABLE tab_inventario (grafica TEXT PRIMARY KEY, presente INTEGER, posizione INTEGER, testo_pickup TEXT,
  testo_inventario TEXT);
CREATE TABLE tab_libro (id INTEGER PRIMARY KEY AUTOINCREMENT, id_pagina INTEGER);
INSERT INTO tab_oggetti VALUES (10001, 0, 10000);
INSERT INTO tab_stati (id_oggetto, id_stato, conTesto, grafica, X) VALUES (10001, 0, '5', 'OB_01_a', 7);
)sql",
                 nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    vh::VHDB db;
    ASSERT_TRUE(db.createUserDataIfNeeded());
    auto rows = db.getOggetti(10000);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].X, 7);
    db.close();
    // The names are sorted and joined into one text, so an extra index shows as well as a missing
    // one. With no index at all, group_concat gives NULL, which dbValue() returns as "<null>".
    auto names = [&](const std::string& table) {
        return dbValue(player(), "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = "
                                 "'index' AND tbl_name = '" + table + "' ORDER BY name)");
    };
    // The table's own index on object and state already serves, so no second one is added.
    EXPECT_EQ(names("tab_stati"), "tab_stati_object");
    // Only one index is added here, against two in the test before: id_oggetto is an INTEGER
    // PRIMARY KEY, which SQLite uses as the row's own key without a separate index.
    EXPECT_EQ(names("tab_oggetti"), "tab_oggetti_frame vh_oggetti_frame");
    EXPECT_EQ(names("tab_frame"), "<null>");
}

TEST_F(VHDBTest, ApplicationExitClosesTheConnection) {
    vh::VHDB db;
    ASSERT_TRUE(db.isOpen());
    // A suspended game may come back, so this event leaves the connection open; only the exit
    // closes it.
    loop->dispatchSystemEvent("applicationSuspend");
    EXPECT_TRUE(db.isOpen());
    loop->dispatchSystemEvent("applicationExit");
    EXPECT_FALSE(db.isOpen());
    // After closing, a read gives an empty result instead of failing, so late callers need no
    // check that the database is open.
    EXPECT_FALSE(db.getOggettoStato(10001));
}

}  // namespace
