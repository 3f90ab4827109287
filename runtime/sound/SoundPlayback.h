#pragma once
// The game's sound playback: the audio channel plan, the two players with
// their cache of loaded sounds, and the soundtrack that cross-fades between
// channels 1 and 2.
//
// Channel plan: 1 and 2 carry the soundtrack only (reserved from the
// construction on, so the mixer's free-channel search never hands them out);
// 3 to 32 are taken free, one per sound, for everything else. Channels 1 and
// 2 play at the music volume, 3 to 32 at the effects volume (settings).
//
// Lifetimes: the playback itself is run-long (the HUD owns it). A sound's
// completion callback answers only while the lifetime current at playAudio
// lasts (the sound plays on); a loop sound started while a lifetime is
// current is stopped when that lifetime ends, if its channel still carries
// it. The soundtrack is the run's: its own work runs in a detached scope,
// and its completions reach the playback only while it exists.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/loop/Lifetime.h"
#include "engine/timer/Timer.h"
#include "runtime/core/Globals.h"

namespace vh {

// A scene that attenuates the soundtrack: the room scenes set the field from
// their frame row's `volume` in their will-enter step. The soundtrack plays at
// volumeMusic x the current scene's attenuation; a scene that is not one of
// these (the menu, the opening cinematic) counts as 1.
class AttenuatedScene {
public:
    virtual ~AttenuatedScene() = default;
    double attenuazioneBackgroundAudio = 1;
};

// A sound started by playAudio / loopAudio: its channel (3..32) and the
// loaded sound. Both belong to the caller from then on.
struct PlayedSound {
    int channel = 0;
    engine::SoundHandle sound;
};

// Completion of a sound played by playAudio: `completed` true when it played
// to its end, false when it was stopped.
using SoundCompletion = std::function<void(const engine::AudioCompletion&)>;

class SoundPlayback {
public:
    // Reserves the soundtrack channels.
    SoundPlayback();
    SoundPlayback(const SoundPlayback&) = delete;
    SoundPlayback& operator=(const SoundPlayback&) = delete;

    // Channels 1 and 2 carry the soundtrack only.
    static constexpr int kSoundtrackChannels = 2;
    // ".m4a" on Apple builds, ".ogg" otherwise. A file missing under ".m4a"
    // is looked for under ".ogg" (the desktop resources carry Ogg only).
    std::string audioExt = isApple ? ".m4a" : ".ogg";

    // Plays the sound "<folder>/<name><ext>" once on a free channel from 3 up
    // at volume x volumeSfx. Nothing (and "ERROR NO FREE CHANNELS") when no
    // channel is free; nothing when the sound cannot be loaded.
    std::optional<PlayedSound> playAudio(const std::string& name, double volume = 1,
                                         const std::string& folder = "Audio",
                                         std::optional<std::string> ext = std::nullopt,
                                         SoundCompletion onComplete = {});
    // The same, looping for ever, with its channel left paused: the caller
    // resumes it to hear it and stops it when done. A loop started in a
    // scene's lifetime is stopped at its end, whoever forgot it.
    std::optional<PlayedSound> loopAudio(const std::string& name, double volume = 1,
                                         const std::string& folder = "Audio",
                                         std::optional<std::string> ext = std::nullopt);
    // The loaded sound, from the cache or loaded into it; empty when the
    // file cannot be loaded (nothing is cached then).
    engine::SoundHandle preloadAudio(const std::string& folder, const std::string& name,
                                     std::optional<std::string> ext = std::nullopt);
    // Forgets the cache of the folder "Audio" (no sound is stopped).
    void zizaDispose();
    // The sound cache: folder -> sound name -> loaded sound.
    std::map<std::string, std::map<std::string, engine::SoundHandle>> soundArray;

    // The track names of the current screen.
    std::vector<std::string> soundtrackTable;
    // The current track ("" when none) and its channel (1, 2, or 0).
    std::string soundtrackCurrent;
    int soundtrackChannel = 0;
    // The music fades.
    engine::Ms soundtrackFadeInTime = 200, soundtrackFadeOutTime = 200;

    // Plays the music of soundtrackTable. `changeTrack` counts as set
    // whenever it is given (any number, 0 included; the room scenes pass
    // their frame row's volume). False when the list is empty.
    bool playSoundtrack(std::optional<double> changeTrack = std::nullopt);
    // Starts one track of a list on a soundtrack channel, leaving out the
    // first entry equal to excludedTrack.
    void playFromTracks(const std::vector<std::string>& tracks,
                        std::optional<std::string> excludedTrack = std::nullopt,
                        std::optional<engine::Ms> fadeIn = std::nullopt);
    // Fades the soundtrack channel out over 200 ms and forgets the track.
    void stopSoundtrack();
    // The current scene's attenuation (1 unless it is an AttenuatedScene).
    static double currentAttenuation();
    // Channels 1 and 2 to the music volume, 3 to 32 to the effects volume.
    static void setChannelVolumes();

    // Told the name of every sound playAudio or loopAudio starts, once it
    // plays (a read-out of what the game plays, for tests and developer
    // aids); empty by default.
    std::function<void(const std::string& name)> onSoundStarted;

private:
    void onSoundtrackComplete(const engine::AudioCompletion& c);
    std::optional<PlayedSound> startSound(const std::string& name, double volume, const std::string& folder,
                                          const std::optional<std::string>& ext, int loops, bool paused,
                                          SoundCompletion onComplete);
    // A loop sound started in a scene's lifetime, by channel: stopped when
    // that lifetime ends.
    void tieLoopToCurrent(int channel, const engine::SoundHandle& sound);
    std::map<int, engine::Tie> loopTies_;
    engine::SoundHandle soundtrackStream_;
    engine::Liveness<SoundPlayback> live_{this};
};

// The sound playback of this run's HUD (throws before the start-up made the
// HUD), and whether there is one.
SoundPlayback& soundPlayback();
bool hasSoundPlayback();

}  // namespace vh
