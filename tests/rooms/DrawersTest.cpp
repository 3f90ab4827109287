// The six drawers of 230100 on a fixture: the tap that brings the last of
// them to 0 opens the secret once (the achievement, six states, the door's
// sound); the drawers it takes out of play keep it from coming again. A rule
// that sets several pairs sees it fire at the first pair after which all six
// read 0, before its later pairs.
#include "RoomsFixture.h"

namespace roomstest {
namespace {

using scenetest::objectSql;
using scenetest::Rule;

constexpr std::array<int64_t, 6> kDrawers = {230126, 230132, 230130, 230129, 230119, 230136};

class Drawers : public RoomsTest {
protected:
    // Drawers 230126, 230132 and 230130 open (1), the others shut (0); each
    // open drawer shuts with a tap and opens again with the next. The last
    // one's rule also sets `lastRuleTail` after it.
    void startWith(const std::string& lastRuleTail) {
        std::string rows;
        for (int64_t d : kDrawers) rows += objectSql(d, d == 230126 || d == 230132 || d == 230130 ? 1 : 0);
        rows += objectSql(230015, 0) + objectSql(230141, 1) + objectSql(230111, 0);
        double x = 100;
        for (int64_t d : {230126, 230132, 230130}) {
            const std::string id = std::to_string(d);
            const std::string shut = id + "=0" + (d == 230130 ? lastRuleTail : "");
            rows += Rule(d, 1).area(x, 300, 100, 80).set(shut) + Rule(d, 0).area(x, 500, 100, 80).set(id + "=1");
            x += 200;
        }
        startFixture({230100}, rows);
        ASSERT_TRUE(go("230100"));
    }
    std::string secret() {
        std::string s;
        for (int64_t id : {230015, 230129, 230119, 230136, 230141, 230111})
            s += std::to_string(state(id).value_or(99)) + " ";
        return s;
    }
};

TEST_F(Drawers, TheLastDrawerShutOpensTheSecretOnce) {
    startWith("");
    ASSERT_TRUE(press(230126));
    ASSERT_TRUE(press(230132));
    EXPECT_FALSE(earned("tiretti"));
    EXPECT_EQ(secret(), "0 0 0 0 1 0 ");
    ASSERT_TRUE(press(230130));
    EXPECT_TRUE(earned("tiretti"));
    EXPECT_EQ(secret(), "1 -1 -1 -1 0 -1 ");
    EXPECT_EQ(played("trg_05_porta"), 1);
    // Opening and shutting a drawer again never repeats it.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(press(230126));
        ASSERT_TRUE(press(230126));
    }
    EXPECT_EQ(played("trg_05_porta"), 1);
    EXPECT_EQ(secret(), "1 -1 -1 -1 0 -1 ");
}

TEST_F(Drawers, ARuleOfSeveralPairsSeesTheSecretBeforeItsLaterPairs) {
    // The rule shuts the last drawer, then sets 230141 to 1: that later pair
    // lands after the secret's own writes and wins over its 230141 = 0.
    startWith(";230141=1");
    ASSERT_TRUE(press(230126));
    ASSERT_TRUE(press(230132));
    ASSERT_TRUE(press(230130));
    EXPECT_EQ(played("trg_05_porta"), 1);
    EXPECT_EQ(secret(), "1 -1 -1 -1 1 -1 ");
}

}  // namespace
}  // namespace roomstest
