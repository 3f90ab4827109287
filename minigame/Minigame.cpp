/*
 * Carries what the puzzle modules share: taking over the host's parameters, saving progress, the
 * one-time solve, and helpers for sounds, sheets and flags. Control enters through init(), which
 * copies the parameters before the module's own hooks run, since those hooks read the copies. From
 * then on frameparams is the visit's working record, changed in place and stored whole on each
 * save. Without a database the play goes on and the saves are skipped.
 */
#include "minigame/Minigame.h"

#include <algorithm>
#include <optional>

#include "engine/files/Files.h"
#include "engine/loop/Loop.h"
#include "runtime/online/gn.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/VHDB.h"

namespace vh {

void Minigame::initCommon(const MinigameParams& params) {
    frameId = params.frameId;
    // Anything but an object becomes an empty one, because writeRecord() assigns by key and that
    // throws on an array or a plain value.
    frameparams = params.frameparams.is_object() ? params.frameparams : nlohmann::json::object();
    mainGrp = params.mainGrp;
    // Values other than 1 count as unsolved, so the modules can rely on 0 or 1, even as an alpha.
    isSolved = params.isSolved == 1 ? 1 : 0;
    actualSolution = params.actualSolution;   // a copy: the host's list stays as it was
    flags = params.flags;
    onSolveCallBack = params.onSolveCallBack;
    worldEffects = params.worldEffects;
    hotAreaAlpha = 0;
    mainContainer.reset();
    solvedAtInit_ = isSolved == 1;
    solvedThisVisit_ = false;
    solveShown_ = false;
    // Last, because the module's override reads the flags, the board and isSolved set above.
    readParams();
}

void Minigame::init(const MinigameParams& params) {
    initCommon(params);
    createGroups();
    drawInit();
}

void Minigame::createGroups() {
    mainContainer = engine::Group::create();
    if (mainGrp) mainGrp->insert(mainContainer);
}

Minigame::CentredLayers Minigame::makeCentredContainer() {
    mainContainer = engine::Group::create();
    mainContainer->x = 640;
    mainContainer->y = 400;
    CentredLayers layers;
    layers.dietro = engine::Group::create(mainContainer.get());
    layers.centro = engine::Group::create(mainContainer.get());
    layers.davanti = engine::Group::create(mainContainer.get());
    if (mainGrp) mainGrp->insert(mainContainer);
    return layers;
}

void Minigame::writeRecord(nlohmann::json& record) {
    record["actualSolution"] = actualSolution;
    record["isSolved"] = isSolved;
}

void Minigame::savePosition() {
    writeRecord(frameparams);
    if (hasVhdb()) vhdb().setFrameParams(frameId, frameparams);
}

void Minigame::solve() {
    if (solvedAtInit_ || solvedThisVisit_) return;
    // Set before the effects and the presentation run, so a nested call to solve() returns at
    // once.
    solvedThisVisit_ = true;
    isSolved = 1;
    {
        // The solved record, the world effects, the achievement and the
        // listeners' end are one step of the database: a kill at any moment
        // leaves the record and the effects both or neither.
        std::optional<VHDB::Step> step;
        if (hasVhdb()) step.emplace(vhdb());
        // Written before the world effects, so they receive a record that already says solved.
        writeRecord(frameparams);
        if (hasVhdb()) vhdb().setFrameParams(frameId, frameparams);
        GameStateWriter w;
        if (worldEffects) {
            // The effects may add keys of their own to the record.
            worldEffects(w, frameparams);
            if (hasVhdb()) vhdb().setFrameParams(frameId, frameparams);
        }
        if (const char* key = achievement()) unlockAchievement(key);
        endPlay();
        if (step) step->end();
    }
    // Runs after the database step has ended, so an animation or a host callback never holds it
    // open.
    presentSolve();
}

void Minigame::solvedShown() {
    if (solveShown_) return;
    // Marked before the call, so a callback that leads back here is not run twice.
    solveShown_ = true;
    // The call goes through a copy, which keeps the function alive even if the callback replaces
    // the member.
    if (auto cb = onSolveCallBack) cb();
}

std::optional<PlayedSound> Minigame::playSound(const std::string& name, double volume) {
    auto& ui = gameUI();
    if (!ui.preloadAudio("Audio", name)) {
        engine::print("minigame: no sound " + name);
        return std::nullopt;
    }
    return ui.playAudio(name, volume);
}

bool Minigame::loadSheet(const std::string& modulePath) {
    sheet = requireSheet(modulePath);
    // A sheet that was found can still end up without an atlas, which is why sheetImage() checks
    // both.
    atlas = sheet ? buildAtlas(*sheet) : nullptr;
    if (!atlas) engine::print("minigame: no atlas for " + modulePath);
    return atlas != nullptr;
}

std::shared_ptr<engine::Image> Minigame::sheetImage(const std::string& frameName) const {
    if (!sheet || !atlas) return nullptr;
    auto img = newImageFromSheet(*sheet, atlas, frameName);
    // Overrides whatever position the new image came with, so the caller places it by moving its
    // parent.
    if (img) img->x = img->y = 0;
    return img;
}

std::optional<PlayedSound> Minigame::takeLoop(const std::string& name, double volume) {
    auto& ui = gameUI();
    if (!ui.preloadAudio("Audio", name)) {
        engine::print("minigame: no sound " + name);
        return std::nullopt;
    }
    return ui.loopAudio(name, volume);
}

std::shared_ptr<engine::Image> Minigame::resourcePicture(const std::string& name, double w, double h) {
    auto path = engine::files().path(engine::Folder::Resource, name);
    if (!path) {
        engine::print("minigame: no picture " + name);
        return nullptr;
    }
    return engine::Image::create(*path, w, h);
}

int Minigame::flag(const std::string& name, int missing) const {
    auto it = flags.find(name);
    // The fallback stands in only for an absent name; a flag stored as 0 returns 0.
    return it == flags.end() ? missing : it->second;
}

double stateAlpha(std::optional<int> state) {
    // No state hides the object. Otherwise a state of 3 gives 1 and a state of -1 gives 0.
    if (!state) return 0;
    return std::clamp(static_cast<double>(*state), 0.0, 1.0);
}

}  // namespace vh
