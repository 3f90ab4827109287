#pragma once
// The sound director `sr` (module suoniRandom): four layers of sound that
// outlive the scenes, each keyed by the view the player is in (the current
// scene's name taken as a number: a frame id; none for the front-end screens):
//   1. room music: at a frame entry one track of the room's music, at most one
//      start every 180 s (the gate);
//   2. the ambient schedule: a chain of timers that plays a random sound of
//      the view's list after a random delay from the view's range;
//   3. the rain loop: one interior rain loop, started once and never stopped,
//      whose level each view sets;
//   4. the gramophone: a near and a far track started once by the gramophone
//      frame, levelled by the views around it and ended after 140 s.
// All sounds go through the HUD's players (gameUI().playAudio / loopAudio)
// and take channels from 3 up.
//
// One director per loop: sr() makes it on first use (the start-up does, and
// starts the ambient schedule), and it lives as long as the loop. A step that
// finds no HUD plays nothing.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/loop/Loop.h"
#include "engine/timer/Timer.h"

namespace vh {

class SoundDirector {
public:
    explicit SoundDirector(engine::Loop& loop);
    ~SoundDirector();
    SoundDirector(const SoundDirector&) = delete;
    SoundDirector& operator=(const SoundDirector&) = delete;

    // ---- tables -------------------------------------------------------------
    // The ten music tracks, by number (1..10).
    static const std::map<int, std::string>& musiche();
    // Room key (frame id / 1000: 20000 and 20200 give 20) -> candidate tracks.
    static const std::map<int64_t, std::vector<int>>& musicArr();
    // The 26 ambient sounds, by number (1..26).
    static const std::map<int, std::string>& suoni();
    // A view's ambient schedule: (sound number, volume) pairs and a delay
    // range in ms whose bounds may be absent.
    struct Schedule {
        std::vector<std::pair<int, double>> sounds;
        std::optional<engine::Ms> minDelay, maxDelay;
    };
    // View id -> its schedule (the views of one room share one).
    static const std::map<int64_t, Schedule>& sceneDb();
    // The rain level of a view: the table's level, else the caller's (0 when
    // none is given; 0.1 in 110000). `tableRow` false for the table's last
    // row ("every other view and scene").
    static double rainLevel(std::optional<int64_t> view, std::optional<double> level, bool* tableRow = nullptr);
    // The gramophone's (near, far) levels of a view, nothing when the view
    // leaves them as they are.
    static std::optional<std::pair<double, double>> grammLevels(std::optional<int64_t> view);
    // The view shown now: the current scene's name as a number, or nothing.
    static std::optional<int64_t> currentView();

    // ---- room music ------------------------------------------------------------
    bool musicIsPlaying = false;          // true for 180 s after a track starts
    engine::TimerId musicTimer = 0;       // the 180 s gate
    std::optional<int> musicChan;         // channel of the playing track
    engine::SoundHandle musicHandler;     // its sound
    static constexpr engine::Ms kMusicGate = 180000;

    // The room music step at every frame entry (the argument is not used: the
    // view is read from the scene manager).
    void musicaHandler(std::optional<int64_t> frameId = std::nullopt);
    // Mutes and pauses the room music and its gate (the pause comes 1050 ms
    // after the call, unless musicResume comes first); brings them back.
    void musicPause();
    void musicResume();

    // ---- ambient schedule --------------------------------------------------------
    engine::TimerId timer = 0;            // the pending step
    std::optional<int64_t> scena;         // the view read by the last step
    // One step (plays a sound of the view's list and re-arms itself).
    void startSuoniRandom();
    // Cancels the pending step.
    void stopSuoniRandom();

    // ---- rain ----------------------------------------------------------------------
    std::optional<int> pioggiaChan;
    engine::SoundHandle pioggiaHand;
    // Sets the rain loop to the current view's level (level 0..1, may be
    // absent), starting the loop on the first call.
    void checkPioggia(std::optional<double> level = std::nullopt);

    // ---- gramophone ------------------------------------------------------------------
    bool grammofonoOn = false;
    std::optional<int> grammCloseCHAN, grammFarCHAN;
    engine::SoundHandle grammCloseHAND, grammFarHAND;
    static constexpr engine::Ms kGrammDuration = 140000;
    // Starts the gramophone music (nothing while it plays).
    void suonaGrammofono();
    // Fades the gramophone's tracks to the current view's levels in 250 ms.
    void checkGrammVolume();

    // ---- the ending frame's music (parked here; the director never reads it) --
    std::optional<int> musicaFinaleChan;
    engine::SoundHandle musicaFinaleHand;

    // Does nothing.
    void clean() {}

    // Whether a channel still carries the sound it was given.
    static bool carries(const std::optional<int>& channel, const engine::SoundHandle& sound);

private:
    void gramophoneEnd();
    engine::Loop& loop_;
    // The delayed pause of musicPause, cancelled by musicResume.
    engine::TimerId pauseTimer_ = 0;
    // Generation of the gramophone run, so that a stale end step does nothing.
    uint64_t grammRun_ = 0;
};

// The sound director of this run (made on first use).
SoundDirector& sr();
bool hasSoundDirector();

}  // namespace vh
