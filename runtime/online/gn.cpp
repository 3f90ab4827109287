/*
 * Keeps the record of unlocked achievements and reports them to the platform's game network.
 * unlockAchievement enters a key as 0 and sends it when signed in; unlockAnswer raises it to 1 on
 * success; after a sign-in, signInHandler has unlockPrevAch send the remaining zeros again. Apple
 * builds take the sign-in state from userIsLogged, while Google builds ask the network itself
 * before an unlock. Listeners reach the module through a weak copy of token_, and the operations
 * call load first, so no caller has to.
 */
#include "runtime/online/gn.h"

#include "runtime/core/BuildSettings.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/Globals.h"

namespace vh {

namespace {

engine::GameNetwork& network() { return engine::device().gameNetwork(); }

}  // namespace

// These texts are also the ends of the build setting names and the member names in "ach.json".
// Renaming one cuts players off from their stored entry, since unlockAchievement ignores a key
// that achCodes does not hold.
const std::vector<std::string>& Achievements::keys() {
    static const std::vector<std::string> k = {
        "contatore",   "sette",          "draghi",       "dentroCasa",      "hungarian",      "tessereConiglio",
        "fornelli",    "laLuce",         "grammofono",   "fregiTavolo",     "slideSpecchio",  "mattonelleBagno",
        "lampadari",   "triangoli",      "ruoteSerra",   "minimoQuadrato",  "portone",        "gioco15",
        "planetario",  "cerchiColore",   "anagramma",    "telefono",        "tomba",          "tiretti",
        "morse",       "orsoStelle",     "rigaColonna",  "braille",         "bilancia",       "lucerneCripta",
        "carillon",    "pozione",        "foglioSimpatico", "esagoni",      "tombinoFine",    "mortaio",
        "atto1",       "atto2",          "atto3",        "atto4",           "completato",
    };
    return k;
}

Achievements::Achievements(engine::Loop&) {}

Achievements::~Achievements() = default;

void Achievements::load() {
    // The other operations call load() each time. Without this guard, every call would reset
    // userIsLogged and replace the record in memory with the one on disk.
    if (loaded_) return;
    loaded_ = true;
    userIsLogged = false;
    achCodes.clear();
    for (const auto& key : keys())
        achCodes[key] = AchievementEntry{buildSetting("gn.google." + key), buildSetting("gn.apple." + key)};
    earnedAch.clear();
    auto& files = engine::files();
    // Tells the two reasons for having no record apart: a missing file is simply created, while
    // one that exists but does not decode must be preserved.
    const bool present = files.exists(engine::Folder::Documents, kFile);
    auto record = present ? loadTable(kFile) : std::nullopt;
    if (record && record->is_object()) {
        // Only the numbers 0 and 1 mean something, whatever their JSON form
        // (1, 1.0, 1e0); any other member is a bad entry.
        for (auto it = record->begin(); it != record->end(); ++it) {
            if (!it->is_number()) continue;
            const double v = it->get<double>();
            // A bad entry is left out, not turned into 0, so earned() gives nothing for it and the
            // next save drops it from the file.
            if (v == 0.0 || v == 1.0) earnedAch[it.key()] = static_cast<int>(v);
        }
    } else if (present) {
        // The player's record does not decode: it is kept aside, never
        // overwritten, and the game goes on from an empty one.
        auto aside = files.moveAside(engine::Folder::Documents, kFile, "unreadable");
        engine::print(std::string("gn: ach.json does not decode; ") +
                      (aside ? "kept as " + *aside + ", " : std::string()) + "starting from an empty record");
        // Written again only once the damaged file is out of the way; while
        // it cannot be moved, this run writes nothing over it.
        if (aside) saveEarned();
        else keepDamagedFile_ = true;
        return;
    }
    if (!present) saveEarned();
}

bool Achievements::saveEarned() const {
    // While the damaged file stays in place, this run's unlocks live in memory only; they can
    // still be sent to the network.
    if (keepDamagedFile_) return false;
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : earnedAch) j[k] = v;
    return saveTable(j, kFile);
}

std::optional<int> Achievements::earned(const std::string& key) const {
    auto it = earnedAch.find(key);
    if (it == earnedAch.end()) return std::nullopt;
    return it->second;
}

// Makes a listener out of a member function. It captures the weak token and not this, so an answer
// arriving after the module's destruction calls nothing.
engine::GameNetworkListener Achievements::bound(void (Achievements::*fn)(const engine::GameNetworkEvent&)) {
    std::weak_ptr<Achievements*> w = token_;
    return [w, fn](const engine::GameNetworkEvent& e) {
        if (auto t = w.lock()) ((*t)->*fn)(e);
    };
}

void Achievements::init() {
    load();
    if (isApple) network().init("gamecenter", bound(&Achievements::signInHandler));
    else if (isGoogle) network().init("google", bound(&Achievements::signInHandler));
}

// On Apple builds this event itself carries the sign-in state, and a false one signs the player
// out here too. Elsewhere it only tells that the network has started, and a separate login decides
// userIsLogged. Either way a successful sign-in sends the pending keys again.
void Achievements::signInHandler(const engine::GameNetworkEvent& event) {
    if (isApple) {
        userIsLogged = event.data;
        if (userIsLogged) unlockPrevAch();
        return;
    }
    if (event.isError) {
        engine::print("Errore connessione gamenetwork: " + std::to_string(event.errorCode));
        return;
    }
    engine::print("gamenetwork inizializzato correttamente");
    std::weak_ptr<Achievements*> w = token_;
    // Passes false, where gnDoLogin passes true for a sign-in the player asked for.
    network().login(false, [w](const engine::GameNetworkEvent& answer) {
        auto t = w.lock();
        if (!t) return;
        Achievements& self = **t;
        self.userIsLogged = !answer.isError;
        if (self.userIsLogged) self.unlockPrevAch();
    });
}

// Records the key before trying the network, so that an unlock made offline or signed out is not
// lost. Where a request goes out, saving is left to unlockAnswer, which then writes the final
// state; the other paths have no answer to wait for.
void Achievements::unlockAchievement(const std::string& key, bool save) {
    load();
    auto entry = achCodes.find(key);
    if (entry == achCodes.end()) return;
    const std::string& id = isApple ? entry->second.apple : entry->second.google;
    // Adds a 0 only for a new key. A plain assignment would turn a confirmed 1 back into pending.
    // A confirmed key is still sent to the network again.
    earnedAch.try_emplace(key, 0);
    std::weak_ptr<Achievements*> w = token_;
    auto answer = [w, key, save](const engine::GameNetworkEvent& e) {
        if (auto t = w.lock()) (*t)->unlockAnswer(key, save, e);
    };
    if (isApple) {
        // Signed out: the pending 0 reaches the file with some later save.
        if (!userIsLogged) return;
        // Without an identifier nothing can be sent, so the key stays pending and is tried again
        // at each sign-in.
        if (id.empty()) {
            engine::print("gn: no Game Center identifier for " + key);
            if (save) saveEarned();
            return;
        }
        network().unlock(id, answer);
        return;
    }
    if (!isGoogle) return;
    if (network().isLoggedIn() && !id.empty()) {
        network().unlock(id, answer);
        return;
    }
    if (id.empty()) engine::print("gn: no game network identifier for " + key);
    // Not connected: the pending 0 is stored at once.
    if (save) saveEarned();
}

void Achievements::unlockAnswer(const std::string& key, bool save, const engine::GameNetworkEvent& answer) {
    // Only a success confirms; a failure keeps the key pending for the next
    // sign-in (and a key already confirmed stays so).
    if (!answer.isError) earnedAch[key] = 1;
    else engine::print("gn: unlock of " + key + " failed: " + answer.errorMessage);
    // Saves after a failure as well, because the pending 0 may not have reached the file yet.
    if (save) saveEarned();
}

void Achievements::unlockPrevAch() {
    load();
    // Collected first so that the last key is known: for three pending keys the save flags are
    // false, false, true. With none pending, nothing is sent or written.
    std::vector<std::string> pending;
    for (const auto& [k, v] : earnedAch)
        if (v == 0) pending.push_back(k);
    for (size_t i = 0; i < pending.size(); ++i) unlockAchievement(pending[i], i + 1 == pending.size());
}

void Achievements::showAchievements() {
    load();
    auto& net = network();
    if (isApple) {
        if (userIsLogged) net.showAchievements();
        else net.init("gamecenter", bound(&Achievements::signInHandler));
    } else if (isGoogle) {
        if (net.isLoggedIn()) {
            net.showAchievements();
        } else {
            // Reached only when signed out: the screen request runs after a successful login, and
            // a failed one drops it.
            gnDoLogin([] { engine::device().gameNetwork().showAchievements(); });
        }
    }
    // Asked once more in every case.
    net.showAchievements();
}

void Achievements::gnDoLogin(std::function<void()> callback) {
    load();
    if (isApple) {
        if (!userIsLogged) network().init("gamecenter", bound(&Achievements::signInHandler));
        return;
    }
    if (!isGoogle) return;
    std::weak_ptr<Achievements*> w = token_;
    network().login(true, [w, callback](const engine::GameNetworkEvent& answer) {
        // A failed login ends here without telling the caller, so a callback must not be relied on
        // to run. An empty callback is allowed.
        if (!w.lock() || answer.isError) return;
        if (callback) callback();
    });
}

Achievements& gn() { return engine::loop().service<Achievements>(); }

// The global functions look the module up at each call, so game code needs to hold no reference to
// it.
void unlockAchievement(const std::string& key, bool save) { gn().unlockAchievement(key, save); }
void unlockPrevAch() { gn().unlockPrevAch(); }
void showAchievements() { gn().showAchievements(); }
void gnDoLogin(std::function<void()> callback) { gn().gnDoLogin(std::move(callback)); }

}  // namespace vh
