#pragma once
// What every puzzle test fixture does on top of its room fixture: it writes
// object states, drives fingers on the hand-driven clock, reads a frame's
// stored progress record, finds display objects by name and reads the sound
// channels and the achievements.
//
// PuzzleDriving<Base> derives from the room fixture `Base` (scenetest::
// RoomTest, or a vhtest::DriverTest of it) and adds only these helpers; the
// fixture of each puzzle family derives from it and adds its frames, rows
// and its own helpers. Each touch event is followed by one display frame
// (1/60 s), so a tap is two frames and a drag of n moves n + 2.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/online/gn.h"
#include "engine/audio/Audio.h"
#include "engine/display/Display.h"
#include "engine/input/Input.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/GameUI.h"

namespace vhtest {

template <class Base>
class PuzzleDriving : public Base {
public:
    // Writes an object state straight into the game database.
    void set(int64_t object, int st) { vh::vhdb().setOggettoStato(object, st); }

    // One touch event, then one frame.
    void touch(const char* phase, double x, double y, int id = 0) {
        engine::input().injectTouch(phase, x, y, id);
        this->step(1000.0 / 60.0);
    }
    void tap(double x, double y, int id = 0) {
        touch("began", x, y, id);
        touch("ended", x, y, id);
    }
    // A finger from (x1, y1) to (x2, y2) in `n` moves, then lifted (or, with
    // `end` "cancelled", cancelled).
    void drag(double x1, double y1, double x2, double y2, int n = 10, const char* end = "ended") {
        touch("began", x1, y1);
        for (int i = 1; i <= n; ++i) touch("moved", x1 + (x2 - x1) * i / n, y1 + (y2 - y1) * i / n);
        touch(end, x2, y2);
    }

    // The progress record of a frame as stored (null when none).
    nlohmann::json record(int64_t frameId) {
        auto f = vh::vhdb().getFrame(frameId);
        if (!f || !f->params) return nullptr;
        return nlohmann::json::parse(*f->params, nullptr, false);
    }

    // The object named `name` in the stage (depth first, removed ones
    // skipped), or null.
    engine::DisplayObject* named(const std::string& name) { return find(this->display->stage(), name); }
    static engine::DisplayObject* find(engine::DisplayObject& o, const std::string& name) {
        if (o.name == name && !o.removed()) return &o;
        if (auto* g = dynamic_cast<engine::Group*>(&o))
            for (auto& c : g->children())
                if (auto* f = find(*c, name)) return f;
        return nullptr;
    }

    // The sounds on the busy effect channels, "channel:path" each, paused
    // ones marked (for messages).
    static std::string busySounds() {
        std::string out;
        auto& a = engine::audio();
        for (int ch = vh::GameUI::kSoundtrackChannels + 1; ch <= engine::Audio::kChannels; ++ch)
            if (a.isChannelActive(ch)) {
                auto s = a.soundOn(ch);
                out += std::to_string(ch) + ":" + (s ? s->path() : std::string("?")) + (a.isChannelPaused(ch) ? " paused " : " ");
            }
        return out;
    }
    // Whether an effect channel plays the sound of that name now.
    static bool soundPlaying(const std::string& name) {
        auto& a = engine::audio();
        for (int ch = vh::GameUI::kSoundtrackChannels + 1; ch <= engine::Audio::kChannels; ++ch) {
            auto s = a.soundOn(ch);
            if (a.isChannelPlaying(ch) && s && s->path().find("/" + name + ".") != std::string::npos) return true;
        }
        return false;
    }
    static bool achieved(const std::string& key) { return vh::gn().earnedAch.count(key) > 0; }
};

}  // namespace vhtest
