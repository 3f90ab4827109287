// A sick disk at start (full, failing, locked, not to be opened) never costs
// the player their game: the file stays where it is, untouched, the game
// runs on the shipped copy meanwhile, and once the disk is well again the
// next start continues the game. The disk is made sick by a file layer put
// in front of SQLite's own (FaultVfs.h).
#include <sys/stat.h>

#include "FaultVfs.h"
#include "Support.h"
#include "runtime/core/VHDB.h"

using namespace vhtest;

namespace {

const char* kRows = R"sql(
INSERT INTO tab_frame VALUES (10000, 'FR_01', NULL, 0, '', 1, 0, '');
INSERT INTO tab_frame VALUES (10100, 'FR_01_D1', NULL, 0, '', 1, 10000, '');
INSERT INTO tab_oggetti VALUES (10001, 0, 10000);
INSERT INTO tab_stati VALUES (10001, 0, '', '', '13', '', '', 1, '', '', NULL, '', 'OB_01_a', 1, 2, 3, 4);
INSERT INTO tab_inventario VALUES ('chiave', 0, 0, '30', '31');
)sql";

struct TroubleCase {
    const char* name;
    vhtest::DiskFaults faults;   // pathPart filled in by the test
    bool opens;                  // the copy can be read, only writes fail
};
void PrintTo(const TroubleCase& c, std::ostream* os) { *os << c.name; }

class DiskTroubleTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        shipGame(res, kRows);
        // A played game: a write-ahead-logged copy with progress in it.
        makeDb(player(), std::string(kRows) +
                             "UPDATE tab_oggetti SET id_stato = 5 WHERE id_oggetto = 10001;"
                             "UPDATE tab_frame SET last_visit = 1700000000 WHERE id_frame = 10100;"
                             "PRAGMA journal_mode=WAL;");
    }
    std::string player() const { return docs + "/Corvellan.sqlite"; }
    // Every name in the documents folder but the player's copy and its journal.
    std::vector<std::string> others() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(docs)) {
            const std::string n = e.path().filename().string();
            if (n.rfind("Corvellan.sqlite", 0) == 0 && n != "Corvellan.sqlite" && n != "Corvellan.sqlite-wal" &&
                n != "Corvellan.sqlite-shm")
                out.push_back(n);
        }
        return out;
    }
};

class DiskTrouble : public DiskTroubleTest, public ::testing::WithParamInterface<TroubleCase> {};

TEST_P(DiskTrouble, ThePlayersGameStaysWhereItIsAndContinuesOnceTheDiskIsWell) {
    const TroubleCase& c = GetParam();
    const std::string before = readFile(player());
    {
        DiskFaults faults = c.faults;
        faults.pathPart = docs + "/";
        FaultVfs sick(faults);

        vh::VHDB db;
        ASSERT_TRUE(db.isOpen());
        EXPECT_EQ(db.onPlayerCopy(), c.opens);
        EXPECT_EQ(db.playerCopyUnavailable(), !c.opens);
        if (!c.opens) {
            EXPECT_TRUE(console("VHDB: the player's database cannot be opened now"));
            // Meanwhile the shipped copy: read only, the menu offers a new game.
            EXPECT_EQ(db.getOggettoStato(10001), 0);
            EXPECT_EQ(db.getLastFrame(), 0);
            // A new game started meanwhile is not made over the player's copy.
            EXPECT_FALSE(db.createUserDataIfNeeded());
            EXPECT_TRUE(console("no new game is made over it"));
            EXPECT_FALSE(db.onPlayerCopy());
        } else {
            // The copy is read; what cannot be written is reported and lost,
            // what was there stays.
            EXPECT_EQ(db.getOggettoStato(10001), 5);
            db.setOggettoStato(10001, 7);
            EXPECT_TRUE(console("VHDB: setOggettoStato failed: "));
            EXPECT_EQ(db.getOggettoStato(10001), 5);
        }
        EXPECT_FALSE(console("cannot be played"));
        db.close();
    }
    // Nothing moved aside, nothing changed.
    EXPECT_EQ(others(), std::vector<std::string>{});
    EXPECT_EQ(readFile(player()), before);

    // The disk is well again: the next start continues the game.
    vh::VHDB next;
    EXPECT_TRUE(next.onPlayerCopy());
    EXPECT_FALSE(next.playerCopyUnavailable());
    EXPECT_EQ(next.getOggettoStato(10001), 5);
    EXPECT_EQ(next.getLastFrame(), 10100);
    next.setOggettoStato(10001, 6);
    EXPECT_EQ(next.getOggettoStato(10001), 6);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiskTrouble,
    ::testing::Values(
        // A full disk: the shared-memory index of the log cannot grow ("disk I/O error").
        TroubleCase{"FullDiskTheIndexCannotGrow", {.shmMap = SQLITE_IOERR_SHMSIZE}, false},
        TroubleCase{"TheIndexCannotBeMade", {.openShm = SQLITE_CANTOPEN}, false},
        TroubleCase{"ReadsFail", {.read = SQLITE_IOERR_READ}, false},
        TroubleCase{"HeldLocked", {.lock = SQLITE_BUSY}, false},
        TroubleCase{"CannotBeOpened", {.openMain = SQLITE_CANTOPEN}, false},
        TroubleCase{"FullDiskOnlyWritesFail", {.write = SQLITE_FULL}, true}),
    [](const auto& i) { return std::string(i.param.name); });

// Damage is still damage under the sick layer's front: the remedy for a
// file that is not a database is unchanged.
TEST_F(DiskTroubleTest, AFileThatIsNotADatabaseIsStillKeptAside) {
    writeFile(player(), "not a database at all, just text");
    fs::remove(player() + "-wal");
    FaultVfs layer(DiskFaults{});
    vh::VHDB db;
    EXPECT_FALSE(db.onPlayerCopy());
    EXPECT_FALSE(db.playerCopyUnavailable());
    EXPECT_TRUE(console("VHDB: the player's database cannot be played"));
    EXPECT_EQ(others(), std::vector<std::string>{"Corvellan.sqlite.damaged-1"});
}

}  // namespace
