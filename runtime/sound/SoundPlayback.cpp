#include "runtime/sound/SoundPlayback.h"

#include <algorithm>

#include "engine/loop/Lifetime.h"
#include "engine/audio/Audio.h"
#include "engine/files/Files.h"
#include "engine/scene/Scene.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/Settings.h"
#include "runtime/core/VHDB.h"

namespace vh {

namespace {

// "<folder>/<name><ext>", falling back to ".ogg" when the file is missing
// under ".m4a" (the desktop resources carry Ogg files only).
std::string soundFile(const std::string& folder, const std::string& name, const std::string& ext) {
    std::string file = folder.empty() ? name + ext : folder + "/" + name + ext;
    if (ext == ".m4a" && !engine::files().exists(engine::Folder::Resource, file)) {
        std::string ogg = folder.empty() ? name + ".ogg" : folder + "/" + name + ".ogg";
        if (engine::files().exists(engine::Folder::Resource, ogg)) return ogg;
    }
    return file;
}

}  // namespace

SoundPlayback::SoundPlayback() {
    // The free-channel search never hands the soundtrack's channels out.
    engine::audio().reserveChannels(kSoundtrackChannels);
}

void SoundPlayback::setChannelVolumes() {
    auto& audio = engine::audio();
    for (int c = 1; c <= engine::Audio::kChannels; ++c)
        audio.setVolume(c, c <= kSoundtrackChannels ? settings.volumeMusic : settings.volumeSfx);
}

double SoundPlayback::currentAttenuation() {
    if (!engine::Loop::exists()) return 1;
    auto* manager = engine::loop().findService<engine::SceneManager>();
    if (!manager) return 1;
    if (auto* scene = dynamic_cast<AttenuatedScene*>(manager->currentScene()))
        return std::clamp(scene->attenuazioneBackgroundAudio, 0.0, 1.0);
    return 1;
}

// ---- the players -------------------------------------------------------------------

engine::SoundHandle SoundPlayback::preloadAudio(const std::string& folder, const std::string& name,
                                         std::optional<std::string> ext) {
    auto& byName = soundArray[folder];
    auto it = byName.find(name);
    // A sound its caller has released is never handed out again.
    if (it != byName.end() && it->second && !it->second->disposed()) return it->second;
    engine::SoundHandle sound = engine::audio().loadSound(soundFile(folder, name, ext.value_or(audioExt)));
    if (!sound) {
        byName.erase(name);
        return nullptr;
    }
    byName[name] = sound;
    return sound;
}

std::optional<PlayedSound> SoundPlayback::startSound(const std::string& name, double volume, const std::string& folder,
                                              const std::optional<std::string>& ext, int loops, bool paused,
                                              SoundCompletion onComplete) {
    auto& audio = engine::audio();
    const double effective = volume * settings.volumeSfx;
    // No free channel: nothing at all reaches the mixer.
    std::optional<int> channel = audio.findFreeChannel();
    if (!channel) {
        engine::print("ERROR NO FREE CHANNELS");
        return std::nullopt;
    }
    engine::SoundHandle sound = preloadAudio(folder, name, ext);
    if (!sound) return std::nullopt;
    audio.setVolume(*channel, effective);
    engine::PlayOptions o;
    o.channel = *channel;
    o.loops = loops;
    // The completion answers only while the scene that asked for the sound
    // lasts; the sound itself plays on.
    o.onComplete = engine::bindToCurrent(std::function<void(const engine::AudioCompletion&)>(std::move(onComplete)));
    std::optional<int> played = audio.play(sound, std::move(o));
    if (!played) return std::nullopt;
    if (paused) audio.pause(*played);
    if (loops < 0) tieLoopToCurrent(*played, sound);
    return PlayedSound{*played, sound};
}

void SoundPlayback::tieLoopToCurrent(int channel, const engine::SoundHandle& sound) {
    // A loop never ends by itself: the scene that started it stops it at its
    // end, if the channel still carries it then. The tie lives as long as
    // the sound's record in loopTies_.
    std::weak_ptr<engine::Sound> weakSound = sound;
    auto tie = engine::Tie::toCurrent("loop sound", [channel, weakSound] {
        auto s = weakSound.lock();
        if (!s || !engine::Loop::exists()) return;
        auto* audio = engine::loop().findService<engine::Audio>();
        if (audio && audio->soundOn(channel) == s) audio->stop(channel);
    });
    if (!tie.owned()) return;
    loopTies_.erase(channel);
    loopTies_.emplace(channel, std::move(tie));
}

std::optional<PlayedSound> SoundPlayback::playAudio(const std::string& name, double volume, const std::string& folder,
                                             std::optional<std::string> ext, SoundCompletion onComplete) {
    return startSound(name, volume, folder, ext, 0, false, std::move(onComplete));
}

std::optional<PlayedSound> SoundPlayback::loopAudio(const std::string& name, double volume, const std::string& folder,
                                             std::optional<std::string> ext) {
    return startSound(name, volume, folder, ext, -1, true, {});
}

void SoundPlayback::zizaDispose() {
    auto it = soundArray.find("Audio");
    if (it == soundArray.end()) {
        engine::print("Sound array audio is empty");
        return;
    }
    // Only forgotten: sounds still playing play on, held by their channels
    // and their callers.
    it->second.clear();
}

// ---- the soundtrack -----------------------------------------------------------------------

void SoundPlayback::stopSoundtrack() {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    if (soundtrackChannel != 0) engine::audio().fadeOut(soundtrackChannel, soundtrackFadeOutTime);
    soundtrackCurrent.clear();
    soundtrackChannel = 0;
    soundtrackStream_.reset();
}

bool SoundPlayback::playSoundtrack(std::optional<double> changeTrack) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    const std::vector<std::string> list = soundtrackTable;
    // No music on this screen.
    if (list.empty()) {
        stopSoundtrack();
        return false;
    }
    const bool current =
        !soundtrackCurrent.empty() && std::find(list.begin(), list.end(), soundtrackCurrent) != list.end();
    if (current && list.size() > 1) {
        // Another track of the same list, when asked for or when the
        // screen before had a single track.
        bool change = changeTrack.has_value();
        if (!change) {
            NumId previous(engine::scenes().previousName());
            if (previous) {
                if (auto row = vhdb().getFrame(previous)) change = split(row->soundtrack, ',').size() == 1;
            }
        }
        if (change) {
            const std::string playing = soundtrackCurrent;
            stopSoundtrack();
            playFromTracks(list, playing, soundtrackFadeInTime);
        }
        return true;
    }
    if (current) {
        // The one track plays on, at this screen's level.
        if (soundtrackChannel != 0)
            engine::audio().fadeTo(soundtrackChannel, settings.volumeMusic * currentAttenuation(), 500);
        return true;
    }
    // A new list.
    stopSoundtrack();
    playFromTracks(list, std::nullopt, soundtrackFadeInTime);
    return true;
}

void SoundPlayback::playFromTracks(const std::vector<std::string>& tracks, std::optional<std::string> excludedTrack,
                            std::optional<engine::Ms> fadeIn) {
    engine::Lifetime::Detached runLong;   // the HUD's own work outlives the scene that asks
    if (tracks.empty()) return;
    auto& audio = engine::audio();
    // One track loops for ever; of several, each plays twice.
    const int loops = tracks.size() == 1 ? -1 : 1;
    // The candidates.
    std::vector<std::string> candidates = tracks;
    if (excludedTrack) {
        auto it = std::find(candidates.begin(), candidates.end(), *excludedTrack);
        if (it != candidates.end()) candidates.erase(it);
    }
    if (candidates.empty()) return;
    // The channel: the one that is not busy; both busy (two changes
    // within a fade), channel 1 is cut at once.
    const bool busy1 = audio.isChannelActive(1), busy2 = audio.isChannelActive(2);
    int channel = 1;
    if (busy1 && busy2) {
        audio.stop(1);
        channel = 1;
    } else if (busy1) {
        channel = 2;
    }
    // The level.
    audio.setVolume(channel, settings.volumeMusic * currentAttenuation());
    // A track drawn at random, as a stream.
    const std::string& track =
        candidates[static_cast<size_t>(engine::loop().random().range(0, static_cast<int>(candidates.size()) - 1))];
    engine::SoundHandle stream = audio.loadStream(soundFile("Audio", track, audioExt));
    soundtrackCurrent = track;
    soundtrackChannel = channel;
    soundtrackStream_ = stream;
    if (!stream) return;
    engine::PlayOptions o;
    o.channel = channel;
    o.loops = loops;
    o.fadeInMs = fadeIn.value_or(soundtrackFadeInTime);
    o.onComplete = [ref = live_.ref()](const engine::AudioCompletion& c) {
        if (SoundPlayback* self = ref.get()) self->onSoundtrackComplete(c);
    };
    audio.play(stream, std::move(o));
}

void SoundPlayback::onSoundtrackComplete(const engine::AudioCompletion& c) {
    if (!c.completed) {
        engine::print("soundtrack was stopped before completion");
        return;
    }
    engine::print("soundtrack completed playback naturally");
    // Only the track that is the soundtrack now moves the list on.
    if (c.handle != soundtrackStream_) return;
    playSoundtrack(1.0);
}

}  // namespace vh
