#pragma once
// A flashback cinematic: a film-like scene drawn over its host frame. A dark
// backdrop swallows every tap, a camera frame sways, a grain of drifting
// smudges runs, the cinematic's own pictures fade, move and flash, and its
// own track plays; the HUD is hidden and the room's music and ambience are
// silenced while it plays. At its end it unlocks its act's achievement, gives
// the sound back, shows the HUD and goes on to the next frame.
//
// The host frame owns it: init() from its create step, play() from its
// enter step, abandon() from its exit step. Everything the cinematic starts
// (timers, tweens, emitters, a loop track) is started inside the host's steps
// or in callbacks of what they started, so it belongs to the host's visit
// and ends with it (engine/loop/Lifetime.h). A cinematic left before its end
// (the back key leads to the menu) therefore touches no gone picture, shows
// no HUD, unlocks nothing and changes no scene; abandon() stops the track
// and gives the room's music and ambience back.
//
// The groups, bottom to top inside `mainGrp` (at the canvas centre, in the
// host's layer 3): dietro, particelle, centro, davanti (a cinematic may put
// centro below particelle). Positions of the pictures are relative to the
// centre of mainGrp.
//
// A subclass gives its pictures (drawInit), its particles (particles) and its
// timeline (timeline); the common start, the end rectangle and the end are
// here.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/Display.h"
#include "engine/loop/Lifetime.h"
#include "engine/particles/Particles.h"
#include "engine/timer/Timer.h"
#include "engine/tween/Tween.h"
#include "runtime/sound/SoundPlayback.h"

namespace vh {

// What tells the four cinematics apart beside their pictures and timelines.
struct CinematicSetup {
    std::string tag;            // "flash1".. : the tag of its tweens
    std::string track;          // its music track
    bool loopTrack = true;      // false: played once
    double grainRate = 0.8;     // smudges per second of the grain `noise`
    double grainScale = 5;      // the grain emitter's scale
    bool backdropFades = false; // true: backdrop, picture and camera fade in (1000, 2000, 2000)
    engine::Ms swayHalf = 3500; // the camera's half sway
    engine::BlendMode flashBlend = engine::BlendMode::Normal;
    engine::Ms flashTime = 600; // the white flash's return
    std::string achievement;    // "atto1"..
    std::string nextFrame;      // the frame it goes on to
    bool directChange = true;   // false: the global scene change with its curtain
    bool ownGroupFade = true;   // false (flash4): clear() does not fade the main group
};

class Cinematic {
public:
    explicit Cinematic(CinematicSetup setup);
    virtual ~Cinematic();
    Cinematic(const Cinematic&) = delete;
    Cinematic& operator=(const Cinematic&) = delete;

    const CinematicSetup& setup() const { return setup_; }

    // Keeps the group, loads the track paused and builds the pictures. With
    // no group: a console line, nothing more; false.
    bool init(std::shared_ptr<engine::Group> group);
    // Starts the cinematic: the common start, then the timeline.
    virtual void play();
    // The end rectangle (black, opaque over the cinematic's end time).
    virtual void endFlash();
    // The end: achievement, pictures gone, the sound given back, the group
    // faded out, the HUD shown and the next frame.
    virtual void clear();
    // The host is left: the track stops, the room's sound comes back when
    // the cinematic had taken it and not given it back. Nothing else runs
    // on (what was started belongs to the host's visit).
    virtual void abandon();

    // An endless alpha pulse between 0 and 1 of period 2 x time (tagged).
    void pulse(const engine::ObjectPtr& object, engine::Ms time = 1000, bool up = true);
    // An endless sway between angle and -angle (in-quadratic, tagged); a
    // console line and nothing without an angle.
    void rotate(const engine::ObjectPtr& object, engine::Ms time, std::optional<double> angle);
    // The white flash: to alpha 1 and back to where it was over the flash time.
    void flashPulse();

    // ---- what the host and the tests see ---------------------------------------
    std::shared_ptr<engine::Group> gruppo, mainGrp, dietro, particelle, centro, davanti, fiaccolaGrp;
    std::map<std::string, engine::ObjectPtr> elements;
    std::shared_ptr<engine::Rect> flash, endRect;
    std::optional<int> audioChan;       // the track's channel
    engine::SoundHandle autoHand;       // the track
    bool played() const { return played_; }
    bool soundTaken() const { return soundTaken_; }
    bool cleared() const { return cleared_; }
    bool finished() const { return finished_; }

    // Whether the channel still carries the track.
    bool trackOnChannel() const;

protected:
    // The common pieces (backdrop, picture, camera) and the cinematic's own.
    virtual void drawInit();
    virtual void drawOwn() = 0;
    // The grain, then the cinematic's own emitters and types.
    virtual void particles();
    virtual void ownParticles() {}
    virtual void timeline() = 0;
    // The track's channel for this cinematic: loaded paused. flash4 loads
    // it outside the host's visit so that it plays on into the next frame.
    virtual void loadTrack();

    // Steps of the timeline.
    engine::TimerId at(engine::Ms ms, std::function<void()> fn);
    engine::TweenId tween(const engine::ObjectPtr& target, std::vector<engine::TweenProp> props, engine::Ms time,
                          engine::Ms delay = 0, engine::Easing easing = {}, bool tagged = true,
                          std::function<void()> onComplete = {});
    // A picture of the flashback/ folder at its size into a group, centred
    // at (x, y), alpha 0, kept in `elements`.
    std::shared_ptr<engine::Image> picture(const std::string& name, const std::string& file, double w, double h,
                                           const std::shared_ptr<engine::Group>& into, double x = 0, double y = 0);
    std::shared_ptr<engine::DisplayObject> element(const std::string& name) const;
    // A rectangle 1480 x 1000 centred at (-100, -100) of a group.
    static std::shared_ptr<engine::Rect> coverRect(const std::shared_ptr<engine::Group>& into, engine::Color fill);
    // A type defined under `name` from the record `record`; false when missing.
    static bool defineType(const std::string& record, const std::string& name,
                           const std::shared_ptr<engine::Group>& drawIn = nullptr);
    // An emitter put into a group (or nowhere when null), with its attachments
    // (9999 ms each, no delay), not started.
    static void emitter(const std::string& name, double x, double y, const std::shared_ptr<engine::Group>& into,
                        double scale, const std::vector<std::pair<std::string, double>>& types);

    // Leads to the next frame (direct or through the curtain).
    void goNext();
    // Stops and releases the track.
    void releaseTrack();
    // The room's music, ambience and rain come back.
    void giveSoundBack();
    // The group order: flash4 puts centro below particelle.
    bool centroBelowParticles = false;
    // The group the torch group goes into (centro unless said otherwise).
    std::shared_ptr<engine::Group> torchParent() const;
    bool torchInFront = false;

    CinematicSetup setup_;
    bool played_ = false, soundTaken_ = false, cleared_ = false, finished_ = false;
    engine::Liveness<Cinematic> live_{this};
};

}  // namespace vh
