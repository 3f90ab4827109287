#pragma once
// The viewer scene "leaksAnalyzer" of the memory-leak logger: it draws the
// log two below the first free number (while the current run has saved its
// log, the log of the run before) as two line graphs.
//
// The graph, a group at the view's origin that follows the finger (a touch
// that begins on it takes the focus, each move shifts it by the finger's
// movement, the end releases it):
//   - a red line at y 400 from (0, 0) through (i x 85, -sysMem) of records
//     i = 1, 2 ..., labelled with the whole part of sysMem and "Mb" at
//     (i x 85, -sysMem + 50) and, in black, "mf: <frame id>" at
//     (i x 85, -sysMem - 150);
//   - a green line at y 300 through (i x 85, -textMem), labelled with the
//     whole part of textMem and "Mb" at (i x 85, -textMem + 50);
//   - behind both, a white rectangle over the whole graph, so that a touch
//     anywhere on it drags it.
// With fewer than two logs on file the graph is empty.
//
// The back key leaves the viewer for the scene it was entered from (the menu
// when there is none); the HUD's back button, which needs a frame, is hidden
// while the viewer is shown.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devtools/LeakFinder.h"
#include "engine/loop/Loop.h"
#include "engine/scene/Scene.h"

namespace vh {

// Builds the graph of the records (in no parent yet).
std::shared_ptr<engine::Group> buildLeakGraph(const std::vector<LeakRecord>& records);

class LeaksAnalyzerScene : public engine::Scene {
public:
    static constexpr double kStep = 85;   // x distance of two records

    LeaksAnalyzerScene() = default;
    ~LeaksAnalyzerScene() override;
    LeaksAnalyzerScene(const LeaksAnalyzerScene&) = delete;
    LeaksAnalyzerScene& operator=(const LeaksAnalyzerScene&) = delete;

    void create(const engine::SceneEvent& e) override;
    void enter(const engine::SceneEvent& e) override;
    void exit(const engine::SceneEvent& e) override;

    // The number of the log shown (nothing: fewer than two logs).
    std::optional<int> shownLog;
    std::shared_ptr<engine::Group> graph;
    // Where the back key leads.
    std::string backTo;

private:
    engine::ListenerId keyListener_ = 0;
};

// Registers "leaksAnalyzer" with the current scene manager (loading the
// logger does it).
void registerLeaksAnalyzer();

}  // namespace vh
