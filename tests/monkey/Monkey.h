#pragma once
// A seeded random player of the real game: headless (sound and network on
// the hand-driven clock), on the built resource folder and private documents
// and temporary folders. It taps, drags and presses keys at random places and
// moments, jumps to random frames of the game database (every frame of
// tab_frame can be drawn, each in turn), goes to the menu and starts games
// there as a player does (Continue, or Begin and a difficulty), and lets
// random stretches of time pass. When the game quits (the menu's quit
// question answered yes) the game is started again on the same folders, as
// the player would, and goes on from the saved game.
//
// Given a walkthrough script, the run begins from a played game: the script
// is run by the game's driver up to a line the seed picks (never its quit),
// the game is closed there, and the random play starts the game again on
// those folders, late in the game.
//
// The same seed gives the same run. Nothing is asserted here: the sanitizers
// and the callers judge the run (no report, no hang, a scene always shown).
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/display/Display.h"
#include "engine/loop/Loop.h"
#include "runtime/startup/Startup.h"

namespace vhtest {

struct MonkeyTotals {
    uint64_t actions = 0, taps = 0, drags = 0, keys = 0, frameJumps = 0, waits = 0, restarts = 0;
    uint64_t menuStarts = 0;                // games started with the menu's play button
    uint64_t walkthroughLines = 0;          // lines of the walkthrough played before the random play
    int walkthroughStatus = 0;              // the driver's exit status of that part (0: every line passed)
    double gameSeconds = 0;                 // game time that passed
    std::set<std::string> scenesShown;      // names of the scenes seen current
    uint64_t noScene = 0;                   // actions after which no scene was current

    MonkeyTotals& operator+=(const MonkeyTotals& o);
    // One line: "actions 20000 taps ... scenes 57".
    std::string summary() const;
};

class Monkey {
public:
    // resources: the built resource folder (read only); root: an empty folder
    // for the documents and temporary folders.
    // jumpsPerThousand: how many actions in a thousand are a jump to a frame
    // (loading a room is by far the costliest action). The jumps walk every
    // frame of the database in an order of the seed, then again.
    // walkthrough: a driver script to begin from, cut at a random line (empty:
    // a fresh game).
    Monkey(uint32_t seed, std::string resources, std::string root, int jumpsPerThousand = 30,
           const std::string& walkthrough = "");
    ~Monkey();
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    // Plays that many actions; the totals of this monkey so far.
    const MonkeyTotals& play(uint64_t actions);
    const MonkeyTotals& totals() const { return totals_; }
    // The frame ids of the game database it jumps to.
    const std::vector<int64_t>& frames() const { return frames_; }
    // What the driver said when the walkthrough part failed (empty when it
    // passed).
    const std::string& walkthroughMessages() const { return walkthroughMessages_; }

private:
    void start();
    void stop();
    void playWalkthroughPart(const std::string& path);
    void startFromMenu();
    void act();
    void finish();
    void step(double ms);
    double x();
    double y();

    std::mt19937 rng_;
    std::string resources_, root_;
    std::vector<int64_t> frames_;
    size_t nextFrame_ = 0;
    int jumpsPerThousand_;
    std::unique_ptr<engine::Loop> loop_;
    std::unique_ptr<engine::Display> display_;
    std::unique_ptr<vh::Runtime> runtime_;
    MonkeyTotals totals_;
    std::string walkthroughMessages_;
};

}  // namespace vhtest
