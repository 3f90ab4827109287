#pragma once
// The room base of the frames: the room scene base with the frame's
// atmosphere lines (runtime/effects/WeatherLines.h) run in its steps, and
// the plain room scene, which is that alone. The plain room shows every
// frame that has a row in tab_frame and no room scene of its own
// (RoomList.h, registerRoom), so a frame whose only atmosphere is weather
// has content lines and no code.
//
// A frame with its own steps derives from WeatherRoom and writes them in
// ownConfigure / ownCreate / ownEnter: its lines run around them (a `script`
// line of the frame says where its create step runs among them; without
// one it runs after them). Nothing here needs an exit step: what the lines
// start belongs to the visit.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "runtime/effects/Thunder.h"
#include "runtime/effects/WeatherLines.h"
#include "runtime/scene/Darkness.h"
#include "runtime/scene/VHScene.h"

namespace vh::rooms {

class WeatherRoom : public RoomScene {
protected:
    virtual void ownConfigure() {}
    virtual void ownCreate(const engine::SceneEvent&) {}
    virtual void ownEnter(const engine::SceneEvent&) {}
    // The flash of the frame's thunder; empty: the darkness flash.
    virtual FlashCallback thunderFlash() { return {}; }

    // The frame's lines that run in this visit (empty for a frame without
    // any): a line with a when= condition is left out unless its object had
    // its state when the visit began.
    const std::vector<weather::Line>& weatherLines() const;
    std::shared_ptr<engine::Group> layerOf(weather::Layer layer);

private:
    void configure() final;
    void onCreate(const engine::SceneEvent& e) final;
    void onEnter(const engine::SceneEvent& e) final;
    void run(const weather::Line& line);
    // A thunder line: its blend, then the thunder with this frame's flash.
    void startThunderOf(const weather::Line& line);

    std::vector<weather::Line> lines_;   // the frame's lines that hold for this visit
    std::set<std::string> stacked_;   // emitters a stack line puts into their layers
    std::map<std::string, std::shared_ptr<engine::Group>> groups_;   // the frame's group lines, by name
    // Where an emitter's particles or the ghost go: the line's group, else its layer.
    std::shared_ptr<engine::Group> placeOf(const weather::Line& line);
    std::shared_ptr<thunder::Instance> animals_;
};

std::unique_ptr<engine::Scene> makePlainRoom();

}  // namespace vh::rooms
