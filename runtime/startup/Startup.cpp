#include "runtime/startup/Startup.h"

#include "runtime/core/GameGeneration.h"

#include "engine/audio/Audio.h"
#include "engine/device/Device.h"
#include "engine/display/Display.h"
#include "engine/files/Files.h"
#include "engine/loop/Loop.h"
#include "engine/scene/Scene.h"
#include "runtime/core/Funzioni.h"
#include "runtime/core/Globals.h"
#include "runtime/core/SceneChange.h"
#include "runtime/core/Settings.h"
#include "runtime/core/Sheets.h"
#include "runtime/startup/StartupScenes.h"
#include "runtime/core/Testi.h"
#include "runtime/core/VHDB.h"
#include "runtime/hud/GameUI.h"

namespace vh {

namespace {

Runtime* g_runtime = nullptr;
VHDB* g_db = nullptr;

void call(const std::function<void()>& step) {
    if (step) step();
}

}  // namespace

Runtime::Runtime() : previous_(g_runtime) { g_runtime = this; }

Runtime::~Runtime() {
    if (systemListener_ && engine::Loop::exists()) engine::loop().removeSystemListener(systemListener_);
    ui_.reset();
    if (statsLabel) {
        statsLabel->removeSelf();
        statsLabel.reset();
    }
    if (g_db == db_.get()) g_db = nullptr;
    db_.reset();
    if (g_runtime == this) g_runtime = previous_;
}

Runtime* Runtime::current() { return g_runtime; }

VHDB& vhdb() {
    if (!g_db) throw engine::Error("VHDB used before the start-up opened the database");
    return *g_db;
}

bool hasVhdb() { return g_db != nullptr; }

std::unique_ptr<Runtime> startup(const StartupOptions& options, const StartupSteps& steps) {
    engine::Loop& loop = engine::loop();
    auto& files = engine::files();
    if (!options.resourcesDir.empty()) files.setResourceDir(options.resourcesDir);
    if (!options.documentsDir.empty()) files.setDocumentsDir(options.documentsDir);
    if (!options.tempDir.empty()) files.setTempDir(options.tempDir);
    // What an interrupted write of an earlier run left behind.
    files.removeStaleTemporaries(engine::Folder::Documents);
    buildSettings().load(options.settings);
    clearSheetCache();
    startNewRun();

    auto& device = engine::device();
    auto rt = std::unique_ptr<Runtime>(new Runtime());

    // Android system bars: sticky immersive mode.
    isAndroid = options.isAndroid.value_or(device.isAndroid());
    if (isAndroid) device.setImmersive(true);

    // Release globals.
    devMode = options.devMode;
    versionCode = "25";
    versione = "1.8.1";

    // Scene manager and device flags.
    engine::scenes();
    isApple = options.isApple.value_or(device.isApple());
    isGoogle = options.isGoogle.value_or(device.isGoogle());
    is_iPad = options.is_iPad.value_or(device.is_iPad());

    // Release builds: silent console, crash handler.
    loop.setConsoleSilenced(!devMode);
    if (!devMode) call(steps.installCrashHandler);

    // Product code and version for the product server.
    appName = buildSetting("productCode");
    appVersion = versione;

    // The screen never dims or locks while the game runs.
    device.setIdleTimer(false);

    // Widgets and particles.
    call(steps.loadParticles);

    // The database layer opens the player's copy, else the shipped one.
    rt->db_ = std::make_unique<VHDB>();
    g_db = rt->db_.get();

    // Analytics: the app-open hit.
    call(steps.analyticsTrack);

    // The widgets have one look on every platform here.

    // Languages.
    lingueCodici = lingueCodiciDefault();
    lingueDB = getLingueInstallate();

    // The device's language.
    deviceLang = options.deviceLang.value_or(device.language());

    // The scene manager discards the old scene on every change.

    // Achievements and the game network.
    call(steps.loadAchievements);

    // The settings record.
    loadSettings();

    // The text table.
    testiJSON = getTestiLingua(settings.lang);

    // Channel volumes: soundtrack channels 1 and 2 at the music volume,
    // the others at the effects volume.
    if (steps.setChannelVolumes) {
        steps.setChannelVolumes();
    } else {
        auto& audio = engine::audio();
        for (int c = 1; c <= 32; ++c) audio.setVolume(c, c <= 2 ? settings.volumeMusic : settings.volumeSfx);
    }

    // Status bar and view globals.
    device.setStatusBarHidden(true);
    recordViewGlobals();

    // Developer read-out.
    if (devMode && engine::Display::exists()) {
        engine::TextOptions t;
        t.text = "Loading ...";
        t.size = 24;
        t.width = 1280;
        t.height = 30;
        t.align = engine::TextAlign::Center;
        statsLabel = engine::Text::create(t);
        statsLabel->name = "statsLabel";
        statsLabel->x = 640;
        statsLabel->y = _viewOriginY + 15;
        engine::Display::current().stage().insert(statsLabel);
    }

    // Apple: the push-notification listener.
    if (isApple) call(steps.loadPush);

    // The version notice and the system events.
    rt->versionRequest_ = steps.versionRequest;
    rt->gnInit_ = steps.gnInit;
    Runtime* self = rt.get();
    rt->systemListener_ = loop.addSystemListener([self](const std::string& type) {
        if (type == "applicationStart") {
            call(self->versionRequest_);
            call(self->gnInit_);
        } else if (type == "applicationResume") {
            if (isAndroid && engine::Loop::exists()) engine::device().setImmersive(true);
            call(self->versionRequest_);
        }
    });

    // The HUD with its curtain.
    if (!engine::Display::exists()) throw engine::Error("the start-up needs a display");
    rt->ui_ = std::make_unique<GameUI>(engine::Display::current().stage());
    call(steps.loadHud);

    // The sound director and its ambience.
    call(steps.loadSoundDirector);

    // GotoScene (SceneChange.h) and the scenes.
    registerStartupScenes();
    call(steps.registerScenes);

    // The first scene.
    gotoScene(options.firstScene);
    return rt;
}

}  // namespace vh
