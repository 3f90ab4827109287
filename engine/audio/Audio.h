#pragma once
// Sound for the game: a mixer of 32 channels numbered 1 to 32, sounds decoded
// whole or while they play (Ogg Vorbis), channel volumes with fades on the
// loop clock, pause and resume, and completions delivered on the loop.
//
// Contracts:
// - Channels are 1..32. 0 means "every channel" only where a function says
//   so (setVolume, pause, resume); everywhere else 0 and numbers out of range
//   do nothing. findFreeChannel() and play() never hand out anything but
//   1..32.
// - Sounds are shared handles. A channel keeps the sound it plays alive until
//   it is done with it, whoever else let the handle go. A disposed sound (or
//   an empty handle) does nothing when played.
// - A completion is always delivered on the loop, never on the audio thread:
//   `completed` is true when the sound played to its end, false when it was
//   stopped (stop, fadeOut, dispose, another play on its channel).
// - Fades (fadeTo, fadeOut, the fade-in of play) run on the loop clock, so
//   on a hand-driven clock the volume is known exactly at every frame.
//   A fade belongs to the sound playing on the channel when it was asked
//   for, and ends with it.
// - The device is opened on first use. When it cannot be opened a console
//   line says so once, and from then on every call is a harmless no-op that
//   returns nothing.
// - Going to the background ("applicationSuspend") pauses every playing
//   channel; coming back ("applicationResume") resumes exactly those.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/loop/Loop.h"

namespace engine {

// A loaded sound. Whole sounds (loadSound) are decoded into memory once;
// streams (loadStream) keep the compressed file in memory and are decoded
// while they play, each play with its own decoder.
class Sound {
public:
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    const std::string& path() const;
    bool isStream() const;
    // Length of one pass through the sound, in ms.
    double lengthMs() const;
    // True once dispose() released it; it then plays nothing.
    bool disposed() const;

    struct Data;

private:
    friend class Audio;
    explicit Sound(std::unique_ptr<Data> data);
    std::unique_ptr<Data> data_;
};

using SoundHandle = std::shared_ptr<Sound>;

struct AudioCompletion {
    int channel = 0;     // the channel the sound played on (1..32)
    SoundHandle handle;  // the sound that played
    bool completed = false;  // true: played to its end; false: stopped
};

struct PlayOptions {
    int channel = 0;   // 1..32; 0: the lowest free channel above the reserved ones
    int loops = 0;     // 0: once; n: n more times; -1: for ever
    Ms fadeInMs = 0;   // the channel's volume rises from 0 over this time
    std::function<void(const AudioCompletion&)> onComplete = nullptr;
};

class Audio {
public:
    static constexpr int kChannels = 32;
    // The largest sound file read (the game's own are far smaller).
    static constexpr unsigned long long kMaxSoundFileBytes = 64ull << 20;

    explicit Audio(Loop& loop);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Opens the device when it is not open yet; false when there is none.
    bool available();

    // ---- sounds -------------------------------------------------------
    // A name relative to the resource folder ("Audio/trg_click.ogg") or an
    // absolute path. Only Ogg Vorbis is decoded, whatever the name says:
    // nothing (and a console line) when the file is missing, is not a
    // regular file, is larger than kMaxSoundFileBytes or is not Ogg Vorbis
    // (another format named .ogg included), and for a whole sound longer
    // than ten minutes.
    SoundHandle loadSound(const std::string& path);
    SoundHandle loadStream(const std::string& path);
    // Stops every channel playing the sound (completions false), then
    // releases its data. Later plays of the handle do nothing.
    void dispose(const SoundHandle& sound);

    // ---- playing ------------------------------------------------------
    // Plays the sound; returns its channel, or nothing (and a console line)
    // when no channel is free, the sound is empty or disposed, or there is
    // no device. A sound already on an explicitly given channel is stopped
    // first (its completion false).
    std::optional<int> play(const SoundHandle& sound, PlayOptions options = {});
    // Stops the channel's sound (completion false). False when the channel
    // was not busy. 0 does nothing: stopAll() is the explicit form.
    bool stop(int channel);
    void stopAll();
    // 0: every channel. False when nothing was paused or resumed.
    bool pause(int channel);
    bool resume(int channel);

    // ---- volume -------------------------------------------------------
    // 0..1 (clamped). 0: every channel. Setting a volume ends a fadeTo on
    // that channel; during a fadeOut it only sets the volume the channel
    // gets back after the fade-out's stop.
    void setVolume(int channel, double volume);
    // The channel's volume (a running fade's current value). 0: the mean of
    // all channels.
    double getVolume(int channel) const;
    // What a busy channel is heard at now, 0..1: its volume times the
    // fade-in of its play (0 for a free channel), on both paths.
    double heardVolume(int channel) const;
    // Moves the channel's volume linearly to `volume` over timeMs on the loop
    // clock. False when the channel is not busy.
    bool fadeTo(int channel, double volume, Ms timeMs);
    // Moves the volume to 0 over timeMs, then stops the channel (completion
    // false) and gives it back the volume it had when the fade-out began.
    bool fadeOut(int channel, Ms timeMs);

    // ---- channels -----------------------------------------------------
    // Channels 1..n are never given by findFreeChannel (nor by play without
    // a channel). n is clamped to 0..32.
    void reserveChannels(int n);
    int reservedChannels() const;
    // The lowest channel above the reserved ones that is neither playing
    // nor paused; nothing when there is none.
    std::optional<int> findFreeChannel();
    bool isChannelActive(int channel);   // playing or paused
    bool isChannelPlaying(int channel);  // playing and not paused
    bool isChannelPaused(int channel);
    // The sound on a busy channel; empty when the channel is free. Lets a
    // holder of an old channel number check that the channel still carries
    // its sound before fading or stopping it.
    SoundHandle soundOn(int channel);

    // ---- background ---------------------------------------------------
    void suspendAll();
    void resumeAll();

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

inline Audio& audio() { return Loop::current().service<Audio>(); }

}  // namespace engine
