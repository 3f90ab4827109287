/*
 * Turns one saved memory log into a draggable graph and shows it as a scene. create() picks the
 * log, converts its table to records, passes them to buildLeakGraph() and adds a key listener. The
 * figures are negated, one unit per MB, so a larger figure has a smaller y. The listener's id
 * links create(), exit() and the destructor: it is nonzero while there is still a listener to
 * remove.
 */
#include "devtools/LeaksAnalyzer.h"

#include <cmath>
#include <cstdio>

#include "Libs/saveload2.h"
#include "engine/input/Input.h"
#include "runtime/core/SceneChange.h"
#include "runtime/hud/GameUI.h"

namespace vh {

namespace {

constexpr engine::Color kRed{1, 0, 0, 1};
constexpr engine::Color kGreen{0, 1, 0, 1};
constexpr engine::Color kBlack{0, 0, 0, 1};

void label(engine::Group& g, const std::string& text, double x, double y, engine::Color colour) {
    engine::TextOptions o;
    o.text = text;
    o.bold = true;
    o.size = 16;
    o.align = engine::TextAlign::Center;
    auto t = engine::Text::create(o);
    t->x = x;
    t->y = y;
    t->fill = colour;
    g.insert(t);
}

// The whole part of a figure followed by "Mb" (250.7 -> "250Mb"); a figure
// past the whole numbers of 64 bits (none a log yields) is written as is.
std::string megabytes(double mb) {
    const double whole = std::trunc(mb);
    // Written as a negated "less than" so that NaN, which fails the comparison, also takes this
    // branch; casting NaN or an out-of-range double to long long is undefined.
    if (!(std::fabs(whole) < 9.0e18)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.0f", whole);
        return std::string(buf) + "Mb";
    }
    return std::to_string(static_cast<long long>(whole)) + "Mb";
}

// A line from (0, 0) through the points, in the colour; none without points.
void polyline(engine::Group& g, const std::vector<std::pair<double, double>>& points, engine::Color colour) {
    if (points.empty()) return;
    // The origin and the first point form the first segment, so even a single record draws a line
    // and the loop starts at index 1.
    auto line = engine::Line::create(0, 0, points[0].first, points[0].second);
    for (size_t i = 1; i < points.size(); ++i) line->append(points[i].first, points[i].second);
    line->fill = colour;
    line->strokeWidth = 3;
    g.insert(line);
}

// The group follows the finger that began on it.
void makeDraggable(const std::shared_ptr<engine::Group>& graph) {
    // Shared state, because the listener's lambda is not mutable but must update the last position
    // between events.
    auto last = std::make_shared<std::pair<double, double>>();
    // A strong pointer inside the group's own listener would keep the group alive through itself.
    std::weak_ptr<engine::Group> weak = graph;
    graph->addTouchListener([weak, last](const engine::TouchEvent& e) {
        auto g = weak.lock();
        if (!g) return false;
        switch (e.phase) {
            case engine::TouchPhase::Began:
                engine::input().setFocus(g.get());
                *last = {e.x, e.y};
                break;
            case engine::TouchPhase::Moved:
                // Shifts by the step since the last event: from (100, 100) to (110, 95) adds 10 to
                // x and takes 5 from y.
                g->x += e.x - last->first;
                g->y += e.y - last->second;
                *last = {e.x, e.y};
                break;
            case engine::TouchPhase::Ended:
            case engine::TouchPhase::Cancelled: engine::input().setFocus(nullptr); break;
        }
        return true;
    });
}

}  // namespace

std::shared_ptr<engine::Group> buildLeakGraph(const std::vector<LeakRecord>& records) {
    auto graph = engine::Group::create();
    graph->name = "leakGraph";
    // Returns before the bounds, background and drag listener, as there is nothing to measure or
    // drag.
    if (records.empty()) return graph;
    auto red = engine::Group::create();
    red->y = 400;
    auto green = engine::Group::create();
    green->y = 300;
    std::vector<std::pair<double, double>> sysPoints, texPoints;
    for (size_t k = 0; k < records.size(); ++k) {
        const LeakRecord& r = records[k];
        const double x = static_cast<double>(k + 1) * LeaksAnalyzerScene::kStep;
        sysPoints.emplace_back(x, -r.sysMem);
        texPoints.emplace_back(x, -r.textMem);
    }
    polyline(*red, sysPoints, kRed);
    polyline(*green, texPoints, kGreen);
    // A second pass, so that the labels are inserted after the lines and lie above them.
    for (size_t k = 0; k < records.size(); ++k) {
        const LeakRecord& r = records[k];
        const double x = static_cast<double>(k + 1) * LeaksAnalyzerScene::kStep;
        // A first record with sysMem 120.5 has its point at (85, -120.5), "120Mb" at y -70.5 and
        // its frame id at y -270.5, all within the red group.
        label(*red, megabytes(r.sysMem), x, -r.sysMem + 50, kRed);
        label(*green, megabytes(r.textMem), x, -r.textMem + 50, kGreen);
        label(*red, "mf: " + std::to_string(r.scene), x, -r.sysMem - 150, kBlack);
    }
    graph->insert(red);
    graph->insert(green);
    // Behind the lines, white over the whole graph.
    const engine::Bounds b = graph->localBounds();
    // Rectangles are placed by their centre, hence the midpoints. The bounds must be taken once
    // both groups are in and before this one joins them.
    auto back = engine::Rect::create((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, b.xMax - b.xMin, b.yMax - b.yMin);
    back->name = "leakGraphBack";
    back->fill = {1, 1, 1, 1};
    graph->insert(0, back);
    makeDraggable(graph);
    return graph;
}

LeaksAnalyzerScene::~LeaksAnalyzerScene() {
    // A scene dropped without its exit step (the run ending) leaves no listener.
    if (keyListener_ && engine::Loop::exists())
        if (auto* in = engine::loop().findService<engine::Input>()) in->removeKeyListener(keyListener_);
}

void LeaksAnalyzerScene::create(const engine::SceneEvent& e) {
    // Coming from the viewer itself counts as no origin, or the back key would lead back here.
    const bool cameFromAScene = !e.fromScene.empty() && e.fromScene != LeakFinder::kViewerScene;
    backTo = cameFromAScene ? e.fromScene : "menu";
    const int c = LeakFinder::firstFreeLog();
    std::vector<LeakRecord> records;
    // With logs 0 to 3 taken, c is 4 and log 2 is shown; below 2 the number would be negative.
    if (c >= 2) {
        // A table that does not load leaves shownLog unset and the graph empty.
        if (auto table = saveload2::loadTable(LeakFinder::logName(c - 2))) {
            shownLog = c - 2;
            records = leakRecordsFromJson(*table);
            engine::print("SHOWING LEAK NUMBER " + std::to_string(*shownLog));
        }
    }
    graph = buildLeakGraph(records);
    view->insert(graph);
    if (hasGameUI() && gameUI().drawn()) gameUI().hideBackButton();
    // The lambda holds a bare this, so the listener must not outlive the scene.
    keyListener_ = engine::input().addKeyListener([this](const engine::KeyEvent& k) {
        if (k.keyName != "back") return false;
        if (k.phase == "up") gotoScene(backTo);
        return true;
    });
}

void LeaksAnalyzerScene::enter(const engine::SceneEvent&) {
    if (hasGameUI()) gameUI().sceneFadeOut();
}

void LeaksAnalyzerScene::exit(const engine::SceneEvent&) {
    if (keyListener_) engine::input().removeKeyListener(keyListener_);
    // Keeps the destructor from removing the same listener again.
    keyListener_ = 0;
}

void registerLeaksAnalyzer() {
    engine::scenes().registerScene(LeakFinder::kViewerScene, [] { return std::make_unique<LeaksAnalyzerScene>(); });
}

}  // namespace vh
