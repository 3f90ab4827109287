/*
 * Drives four kinds of sound from the view the player is in, read afresh from the scene manager at
 * each step. Static tables turn that view into tracks, random sounds with their delays, and rain
 * and gramophone levels; the playing goes through soundPlayback() or, for the gramophone, straight
 * to the audio engine. Each layer keeps a channel together with its sound handle and acts on the
 * channel only while both still match, since channels are handed on to other sounds. The layers
 * meet at the gramophone: its start pauses the room music and the gate timer, and its end brings
 * them back.
 */
#include "runtime/sound/SoundDirector.h"

#include "engine/loop/Lifetime.h"
#include "engine/files/Files.h"
#include "engine/scene/Scene.h"
#include "runtime/core/Globals.h"
#include "runtime/core/Settings.h"
#include "runtime/sound/SoundPlayback.h"

namespace vh {

namespace {

// Views first .. last in steps of 100 (70000 to 70400).
void addViews(std::map<int64_t, SoundDirector::Schedule>& db, int64_t first, int64_t last,
              const SoundDirector::Schedule& s) {
    // Each view gets its own copy of the schedule, and a view already in the map is overwritten,
    // so a later call wins where ranges overlap.
    for (int64_t v = first; v <= last; v += 100) db[v] = s;
}

SoundDirector::Schedule schedule(std::vector<std::pair<int, double>> sounds, engine::Ms lo, engine::Ms hi) {
    SoundDirector::Schedule s;
    s.sounds = std::move(sounds);
    s.minDelay = lo;
    s.maxDelay = hi;
    return s;
}

// Howls and dogs: the dogs are listed twice, so they come twice as often.
std::vector<std::pair<int, double>> howlsAndDogs(double howl, double dog) {
    // The draw is even over these eight entries, so each howl comes up 1 time in 8 and each dog 2
    // in 8; together that is 2 howls to 6 dogs.
    return {{1, howl}, {2, howl}, {3, dog}, {4, dog}, {5, dog}, {3, dog}, {4, dog}, {5, dog}};
}

// The .ogg path is returned without checking that it exists, so the caller must be ready for a
// stream that does not load; suonaGrammofono tests each handle before playing it.
std::string streamFile(const std::string& name) {
    const std::string ext = isApple ? ".m4a" : ".ogg";
    std::string file = "Audio/" + name + ext;
    if (ext == ".m4a" && !engine::files().exists(engine::Folder::Resource, file)) return "Audio/" + name + ".ogg";
    return file;
}

}  // namespace

SoundDirector::SoundDirector(engine::Loop& loop) : loop_(loop) {}

SoundDirector::~SoundDirector() = default;

SoundDirector& sr() { return engine::loop().service<SoundDirector>(); }

// The loop is tested first because engine::loop() is needed for the lookup. Unlike sr(), asking
// here does not make a director.
bool hasSoundDirector() {
    return engine::Loop::exists() && engine::loop().findService<SoundDirector>() != nullptr;
}

// ---- tables ------------------------------------------------------------------------

const std::map<int, std::string>& SoundDirector::musiche() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The same holds for the other tables.
    static const std::map<int, std::string> m = {
        {1, "mx_1_solitude"},      {2, "mx_2_innocence_gone"}, {3, "mx_3_same_blood"},
        {4, "mx_4_dark_step"},     {5, "mx_5_in_my_memories"}, {6, "mx_6_ghost_house"},
        {7, "mx_7_enigma_risolto"}, {8, "mx_8_perdition"},     {9, "mx_9_evil_destiny"},
        {10, "mx_10_weak_light"},
    };
    return m;
}

const std::map<int64_t, std::vector<int>>& SoundDirector::musicArr() {
    // A room without a row, such as 50 or 80, starts no music. Every number listed must exist in
    // musiche(), because musicaHandler looks it up with at(), which throws on an unknown key.
    static const std::map<int64_t, std::vector<int>> m = {
        {20, {1, 3}},  {30, {9}},     {40, {1, 3}},  {60, {6, 9}},  {70, {1, 3}},     {90, {4, 8}},
        {100, {2, 9}}, {110, {1, 3}}, {120, {1, 3}}, {130, {6, 9}}, {150, {4, 8}},    {170, {1, 3}},
        {180, {1, 3}}, {190, {4, 8}}, {200, {2, 9}}, {220, {1, 3}}, {230, {2, 9, 6}}, {250, {4, 8}},
        {260, {4, 8}},
    };
    return m;
}

const std::map<int, std::string>& SoundDirector::suoni() {
    // startSuoniRandom reads this with at(), so a number used in sceneDb() without a row here
    // would throw when it is drawn, not when the table is built.
    static const std::map<int, std::string> m = {
        {1, "rnd_00_ululato1"},     {2, "rnd_00_ululato2"},    {3, "rnd_01_cane1"},       {4, "rnd_01_cane2"},
        {5, "rnd_01_cane3"},        {6, "rnd_01_luci_casa1"},  {7, "rnd_01_luci_casa2"},  {8, "rnd_02_animal1"},
        {9, "rnd_02_animal2"},      {10, "rnd_02_animal3"},    {11, "rnd_03_metalnoise"}, {12, "rnd_03_metalnoise2"},
        {13, "rnd_03_metalnoise3"}, {14, "rnd_03_metalnoise4"}, {15, "rnd_05_bling"},      {16, "rnd_05_creakwood"},
        {17, "rnd_05_creakwood2"},  {18, "rnd_animal_01"},     {19, "rnd_baby_01"},       {20, "rnd_baby_02"},
        {21, "rnd_creak_01"},       {22, "rnd_creak_02"},      {23, "rnd_footsteps_02"},  {24, "rnd_footsteps"},
        {25, "rnd_object_drop"},    {26, "rnd_crunch_01"},
    };
    return m;
}

const std::map<int64_t, SoundDirector::Schedule>& SoundDirector::sceneDb() {
    // The lambda runs once, on the first call, and its result becomes the static table.
    static const std::map<int64_t, Schedule> db = [] {
        std::map<int64_t, Schedule> d;
        addViews(d, 60000, 60300, schedule(howlsAndDogs(0.2, 0.5), 2000, 10000));
        addViews(d, 70000, 70400, schedule({{11, 1}, {12, 1}, {13, 1}, {14, 1}}, 5000, 15000));
        addViews(d, 80000, 80500, schedule({{10, 1}, {23, 0.1}, {26, 0.1}, {18, 0.15}}, 4000, 11000));
        addViews(d, 90000, 90300, schedule({{24, 0.3}}, 5000, 17000));
        addViews(d, 100000, 100400, schedule({{24, 0.3}, {16, 1}, {17, 1}}, 4000, 17000));
        const Schedule babies = schedule({{19, 0.05}, {20, 0.05}, {15, 1}}, 5000, 20000);
        addViews(d, 110000, 110500, babies);
        addViews(d, 120000, 120500, babies);
        addViews(d, 130000, 130500, schedule({{24, 0.3}, {16, 0.6}, {17, 0.6}, {10, 1}}, 2000, 11000));
        addViews(d, 140000, 140500, schedule({{8, 1}, {25, 0.5}}, 16000, 25000));
        addViews(d, 150000, 150500, schedule(howlsAndDogs(0.3, 0.4), 5000, 15000));
        const Schedule loud = schedule(howlsAndDogs(1, 1), 5000, 15000);
        addViews(d, 160000, 160500, loud);
        addViews(d, 210000, 210500, loud);
        addViews(d, 220000, 220500, loud);
        addViews(d, 190000, 190500, schedule({{10, 0.7}, {19, 0.3}, {20, 0.3}}, 7000, 20000));
        addViews(d, 200000, 200500, schedule({{10, 0.7}, {19, 0.2}, {20, 0.2}}, 5000, 15000));
        addViews(d, 230000, 230500, schedule({{25, 0.3}, {24, 0.4}}, 10000, 25000));
        addViews(d, 240000, 240500, schedule({{6, 0.4}, {23, 0.1}, {9, 0.4}, {14, 1}}, 8000, 20000));
        // Only this one view of its room has a schedule, hence a direct entry and no range.
        d[270200] = schedule({{10, 1}, {8, 1}, {9, 1}}, 2000, 10000);
        return d;
    }();
    return db;
}

// A fixed row beats the caller's level: 80000 with level 0.5 still gives 0.05. In 110000 the
// caller wins, so 0.3 gives 0.3 and no level gives 0.1. A view in neither, such as 20000, gives
// the caller's level or 0 and sets tableRow to false.
double SoundDirector::rainLevel(std::optional<int64_t> view, std::optional<double> level, bool* tableRow) {
    static const std::map<int64_t, double> fixed = {
        {80000, 0.05},  {80100, 0.05},  {80200, 0.05},  {80300, 0.05},  {80400, 0.05},  {80500, 0.05},
        {90000, 0.05},  {90100, 0.025}, {90200, 0.1},   {90300, 0.05},  {100000, 0.08}, {100100, 0.1},
        {100200, 0.05}, {100300, 0.1},  {100400, 0.05}, {110100, 0.05}, {180000, 0.12}, {180100, 0.12},
        {180200, 0.2},  {180300, 0.08}, {180400, 0.1},  {180500, 0.08},
    };
    if (tableRow) *tableRow = true;
    if (view) {
        auto it = fixed.find(*view);
        if (it != fixed.end()) return it->second;
        if (*view == 110000) return level.value_or(0.1);
    }
    if (tableRow) *tableRow = false;
    return level.value_or(0);
}

// A row of {0, 0}, as for 100200, silences both tracks, while a view with no row returns nothing
// and the tracks keep the levels of the last listed view.
std::optional<std::pair<double, double>> SoundDirector::grammLevels(std::optional<int64_t> view) {
    static const std::map<int64_t, std::pair<double, double>> levels = {
        {60000, {0, 0.05}},  {70000, {0, 0.6}},    {80000, {0, 0.1}},    {90000, {0, 0.9}},
        {100000, {0.8, 0}},  {100100, {0.8, 0}},   {100200, {0, 0}},     {100300, {0.9, 0}},
        {100400, {0.8, 0}},  {110000, {0, 0.6}},
    };
    if (!view) return std::nullopt;
    auto it = levels.find(*view);
    if (it == levels.end()) return std::nullopt;
    return it->second;
}

std::optional<int64_t> SoundDirector::currentView() {
    if (!engine::Loop::exists()) return std::nullopt;
    auto* manager = engine::loop().findService<engine::SceneManager>();
    if (!manager) return std::nullopt;
    const std::string& name = manager->currentName();
    if (name.empty()) return std::nullopt;
    // A single character other than a digit rules the name out, so toInteger only sees plain
    // digits: "20200" gives 20200, while a name with a letter or a sign gives nothing.
    for (char c : name)
        if (c < '0' || c > '9') return std::nullopt;
    return toInteger(name);
}

bool SoundDirector::carries(const std::optional<int>& channel, const engine::SoundHandle& sound) {
    // A null handle never matches, so cleared fields cannot be taken for a channel that has no
    // sound on it.
    return channel && sound && engine::audio().soundOn(*channel) == sound;
}

// ---- room music ------------------------------------------------------------------------

void SoundDirector::musicaHandler(std::optional<int64_t>) {
    // playAudio binds its completion to the current scene. Without this the completion would stop
    // answering once that scene ended, and musicChan and musicHandler would keep naming a finished
    // track.
    engine::Lifetime::Detached runLong;   // the director's own work outlives the scene that asks
    // The view.
    const std::optional<int64_t> view = currentView();
    // At most one start every 180 s.
    if (musicIsPlaying) {
        engine::print("ALREADY PLAYING");
        return;
    }
    // The gate starts again.
    auto& timers = engine::timers();
    // A gate can be pending with musicIsPlaying false, because the calls that return below without
    // a track have armed it too. Left alone, it would open early: armed at 0 s in a room without
    // music, it would clear the flag at 180 s for a track started at 100 s, only 80 s into that
    // track's gate.
    if (musicTimer) timers.cancel(musicTimer);
    musicTimer = timers.performWithDelay(kMusicGate, [this] {
        musicTimer = 0;
        musicIsPlaying = false;
    });
    // No room music under the gramophone.
    if (grammofonoOn) return;
    // The room's tracks.
    if (!view) return;
    // Integer division drops the view within the room, so 20000 and 20200 both look up 20.
    auto room = musicArr().find(*view / 1000);
    if (room == musicArr().end()) return;
    // One of them.
    const std::vector<int>& candidates = room->second;
    // Both bounds can be drawn, hence the size less 1: {2, 9, 6} draws index 0 to 2. The lists in
    // musicArr() must not be empty.
    const int pick = candidates[static_cast<size_t>(loop_.random().range(0, static_cast<int>(candidates.size()) - 1))];
    musicIsPlaying = true;
    // At 0.4 x the effects volume; no free channel: nothing plays, and
    // the gate stays closed all the same.
    if (!hasSoundPlayback()) return;
    auto played = soundPlayback().playAudio(musiche().at(pick), 0.4, "Audio", std::nullopt,
                                     [this](const engine::AudioCompletion& c) {
                                         // The track's sound goes; a later
                                         // track keeps its fields.
                                         if (musicHandler == c.handle && musicChan == c.channel) {
                                             musicChan.reset();
                                             musicHandler.reset();
                                         }
                                         // The sound is released even when a later track holds the
                                         // fields. The player's cache may still hold this handle,
                                         // which is why preloadAudio checks disposed() and loads
                                         // the track again the next time it is drawn.
                                         if (c.handle && engine::Loop::exists()) engine::audio().dispose(c.handle);
                                     });
    // On a failed start the two fields are left as they were.
    if (played) {
        musicChan = played->channel;
        musicHandler = played->sound;
    }
}

void SoundDirector::musicPause() {
    engine::Lifetime::Detached runLong;   // the director's own work outlives the scene that asks
    // No room music: the gate runs on.
    if (!musicChan) return;
    // Fade out.
    const int channel = *musicChan;
    // Copies are kept for the delayed step, so that it judges the track that was faded and not one
    // that has taken the fields since.
    const engine::SoundHandle sound = musicHandler;
    if (carries(musicChan, musicHandler)) engine::audio().fadeTo(channel, 0, 1000);
    // Then pause the channel and the gate together.
    auto& timers = engine::timers();
    // A second call replaces the pending pause, so one musicResume is enough to cancel it.
    if (pauseTimer_) timers.cancel(pauseTimer_);
    // 1050 ms lets the 1000 ms fade finish first, so the channel is paused in silence.
    pauseTimer_ = timers.performWithDelay(1050, [this, channel, sound] {
        pauseTimer_ = 0;
        if (carries(channel, sound)) engine::audio().pause(channel);
        // With the gate held, musicIsPlaying stays true until musicResume. A track started 60 s
        // before the call has its gate held at about 61 s, with some 119 s still to run.
        if (musicTimer) engine::timers().pause(musicTimer);
    });
}

void SoundDirector::musicResume() {
    engine::Lifetime::Detached runLong;   // the director's own work outlives the scene that asks
    auto& timers = engine::timers();
    // A pause still pending would leave the music paused for ever.
    if (pauseTimer_) {
        timers.cancel(pauseTimer_);
        pauseTimer_ = 0;
    }
    // The gate runs again.
    if (musicTimer) timers.resume(musicTimer);
    // No room music held: done.
    if (!musicChan) return;
    // Back to 0.4 x the music volume.
    if (!carries(musicChan, musicHandler)) return;
    auto& audio = engine::audio();
    audio.resume(*musicChan);
    // The level is worked out now, so a music volume changed during the pause takes effect here:
    // at 0.5 the track rises to 0.2.
    audio.fadeTo(*musicChan, 0.4 * settings.volumeMusic, 1000);
}

// ---- ambient schedule ------------------------------------------------------------------------

void SoundDirector::startSuoniRandom() {
    // Each call plays at most one sound at once and arms the next step. The wait runs from the
    // start of the sound, not its end, so a long sound can overlap the next one.
    engine::Lifetime::Detached runLong;   // the director's own work outlives the scene that asks
    // The view.
    scena = currentView();
    // One pending step at most.
    stopSuoniRandom();
    // The delay range.
    const Schedule* s = nullptr;
    if (scena) {
        auto it = sceneDb().find(*scena);
        if (it != sceneDb().end()) s = &it->second;
    }
    // This range also serves views without a schedule. The chain keeps stepping there in silence,
    // and so picks up a scheduled view within 10 s of the player entering it.
    engine::Ms lo = 2000, hi = 10000;
    if (s) {
        lo = s->minDelay.value_or(2000);
        hi = s->maxDelay.value_or(10000);
    }
    // The next step.
    const int delay = loop_.random().range(static_cast<int>(lo), static_cast<int>(hi));
    // Armed before anything is played, so that the early return below cannot break the chain.
    timer = engine::timers().performWithDelay(delay, [this] {
        // The id has fired and is cleared first; otherwise the stopSuoniRandom call in the next
        // step would cancel a timer that is already spent.
        timer = 0;
        startSuoniRandom();
    });
    // No schedule: nothing plays.
    if (!s || s->sounds.empty()) return;
    // One sound of the list.
    const auto& entry =
        s->sounds[static_cast<size_t>(loop_.random().range(0, static_cast<int>(s->sounds.size()) - 1))];
    // The entry's volume is scaled by the effects volume in startSound: 0.2 at an effects volume
    // of 0.5 plays at 0.1.
    if (hasSoundPlayback()) soundPlayback().playAudio(suoni().at(entry.first), entry.second);
}

void SoundDirector::stopSuoniRandom() {
    engine::Lifetime::Detached runLong;   // the director's own work outlives the scene that asks
    // Only the next step is cancelled; a sound already playing goes on. The chain stays stopped
    // until startSuoniRandom is called again.
    if (timer) engine::timers().cancel(timer);
    timer = 0;
}

// ---- rain ------------------------------------------------------------------------------------

void SoundDirector::checkPioggia(std::optional<double> level) {
    engine::Lifetime::Detached runLong;   // the director's own work outlives the scene that asks
    // The view.
    const std::optional<int64_t> view = currentView();
    // A loop that someone stopped is started again.
    if (pioggiaChan && !carries(pioggiaChan, pioggiaHand)) {
        // Only the fields are cleared. The channel may carry another sound by now, so it is not
        // touched.
        pioggiaChan.reset();
        pioggiaHand.reset();
    }
    // The loop, once.
    if (!pioggiaChan) {
        // With no player, or no loop started, pioggiaChan stays empty and the next call tries
        // again.
        if (!hasSoundPlayback()) return;
        auto played = soundPlayback().loopAudio("amb_pioggia_interior", 0.05);
        if (!played) return;
        pioggiaChan = played->channel;
        pioggiaHand = played->sound;
        // loopAudio hands the loop back paused, so it has to be resumed here. The volume then goes
        // to 0, so that the fade below rises from silence and not from the starting level.
        engine::audio().resume(*pioggiaChan);
        engine::audio().setVolume(*pioggiaChan, 0);
    }
    // The view's level.
    bool tableRow = true;
    const double l = rainLevel(view, level, &tableRow);
    if (!tableRow) engine::print("Pioggia: SETTING DEFAULT VOLUME TO 0");
    // Rain follows the music volume, not the effects volume: view 90200 at a music volume of 0.5
    // fades to 0.1 x 0.5 = 0.05. A level of 0 only mutes the loop, which keeps its channel.
    engine::audio().fadeTo(*pioggiaChan, l * settings.volumeMusic, 1000);
}

// ---- gramophone --------------------------------------------------------------------------------

void SoundDirector::suonaGrammofono() {
    engine::Lifetime::Detached runLong;   // the director's own work outlives the scene that asks
    // Once at a time.
    if (grammofonoOn) return;
    // The room music makes way.
    grammofonoOn = true;
    // The flag set just before keeps musicaHandler from starting a new track until gramophoneEnd
    // clears it.
    musicPause();
    // The two streams.
    auto& audio = engine::audio();
    grammCloseHAND = audio.loadStream(streamFile("trg_grammofono_musica_dentro"));
    grammFarHAND = audio.loadStream(streamFile("trg_grammofono_musica_fuori"));
    // The near track at 0.9 x the music volume.
    auto start = [&](const engine::SoundHandle& stream, double volume) -> std::optional<int> {
        // A stream that did not load, or a lack of channels, leaves that track's channel empty.
        // The other track still starts, and the run still lasts its full time.
        if (!stream) return std::nullopt;
        std::optional<int> ch = audio.findFreeChannel();
        if (!ch) {
            engine::print("ERROR NO FREE CHANNELS");
            return std::nullopt;
        }
        // Set before play, so the track does not begin at the level the channel's last sound left
        // behind.
        audio.setVolume(*ch, volume);
        engine::PlayOptions o;
        o.channel = *ch;
        return audio.play(stream, std::move(o));
    };
    grammCloseCHAN = start(grammCloseHAND, 0.9 * settings.volumeMusic);
    // The far track, silent until a view sets it.
    grammFarCHAN = start(grammFarHAND, 0);
    // The end after 140 s.
    const uint64_t run = ++grammRun_;
    engine::timers().performWithDelay(kGrammDuration, [this, run] {
        if (run == grammRun_) gramophoneEnd();
    });
}

void SoundDirector::gramophoneEnd() {
    engine::print("PULISCO SUONO GRAMMOFONO");
    auto& audio = engine::audio();
    // A track that ended sooner left its channel to other sounds.
    if (carries(grammCloseCHAN, grammCloseHAND)) audio.stop(*grammCloseCHAN);
    if (carries(grammFarCHAN, grammFarHAND)) audio.stop(*grammFarCHAN);
    // The director loaded these streams itself, so it releases them even when the track has
    // already left its channel. This comes after the stop, and before the handles are cleared.
    if (grammCloseHAND) audio.dispose(grammCloseHAND);
    if (grammFarHAND) audio.dispose(grammFarHAND);
    grammCloseCHAN.reset();
    grammFarCHAN.reset();
    grammCloseHAND.reset();
    grammFarHAND.reset();
    grammofonoOn = false;
    // The room track held since the start comes back whatever room the player is in by now, since
    // musicResume does not look at the view.
    musicResume();
}

void SoundDirector::checkGrammVolume() {
    engine::Lifetime::Detached runLong;   // the director's own work outlives the scene that asks
    if (!grammofonoOn) return;
    // Both tracks run all the time and only their levels change, so moving between views shifts
    // the balance without restarting the music. At a music volume of 0.5, view 90000 gives near 0
    // and far 0.45, and 100300 gives near 0.45 and far 0.
    auto levels = grammLevels(currentView());
    if (!levels) return;
    auto& audio = engine::audio();
    if (carries(grammCloseCHAN, grammCloseHAND))
        audio.fadeTo(*grammCloseCHAN, levels->first * settings.volumeMusic, 250);
    // Each track is tested on its own, because one may have ended or found no channel while the
    // other plays.
    if (carries(grammFarCHAN, grammFarHAND)) audio.fadeTo(*grammFarCHAN, levels->second * settings.volumeMusic, 250);
}

}  // namespace vh
