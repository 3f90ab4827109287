#include "runtime/core/Startup.h"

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
#include "runtime/core/StartupScenes.h"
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

StartupHooks& startupHooks() {
    static StartupHooks hooks;
    return hooks;
}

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

std::unique_ptr<Runtime> startup(const StartupOptions& options) {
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

    // 1. Android system bars: sticky immersive mode.
    isAndroid = options.isAndroid.value_or(device.isAndroid());
    if (isAndroid) device.setImmersive(true);

    // 2. Release globals.
    devMode = options.devMode;
    versionCode = "25";
    versione = "1.8.1";

    // 3. Scene manager and device flags.
    engine::scenes();
    isApple = options.isApple.value_or(device.isApple());
    isGoogle = options.isGoogle.value_or(device.isGoogle());
    is_iPad = options.is_iPad.value_or(device.is_iPad());

    // 4. Release builds: silent console, crash handler.
    loop.setConsoleSilenced(!devMode);
    if (!devMode) call(startupHooks().installCrashHandler);

    // 5. Product code and version for the product server.
    appName = buildSetting("productCode");
    appVersion = versione;

    // 6. The screen never dims or locks while the game runs.
    device.setIdleTimer(false);

    // 7. Widgets and particles.
    call(startupHooks().loadParticles);

    // 8. The database layer opens the player's copy, else the shipped one.
    rt->db_ = std::make_unique<VHDB>();
    g_db = rt->db_.get();

    // 9. Analytics: the app-open hit.
    call(startupHooks().analyticsTrack);

    // 10. The widgets have one look on every platform here.

    // 11. Languages.
    lingueCodici = lingueCodiciDefault();
    lingueDB = getLingueInstallate();

    // 12. The device's language.
    deviceLang = options.deviceLang.value_or(device.language());

    // 13. The scene manager discards the old scene on every change.

    // 14. Achievements and the game network.
    call(startupHooks().loadAchievements);

    // 15. The settings record.
    loadSettings();

    // 16. The text table.
    testiJSON = getTestiLingua(settings.lang);

    // 17. Channel volumes: soundtrack channels 1 and 2 at the music volume,
    // the others at the effects volume.
    if (startupHooks().setChannelVolumes) {
        startupHooks().setChannelVolumes();
    } else {
        auto& audio = engine::audio();
        for (int c = 1; c <= 32; ++c) audio.setVolume(c, c <= 2 ? settings.volumeMusic : settings.volumeSfx);
    }

    // 18. Status bar and view globals.
    device.setStatusBarHidden(true);
    recordViewGlobals();

    // 19. Developer read-out.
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

    // 20. Apple: the push-notification listener.
    if (isApple) call(startupHooks().loadPush);

    // 21. The version notice and the system events.
    rt->systemListener_ = loop.addSystemListener([](const std::string& type) {
        if (type == "applicationStart") {
            call(startupHooks().versionRequest);
            call(startupHooks().gnInit);
        } else if (type == "applicationResume") {
            if (isAndroid && engine::Loop::exists()) engine::device().setImmersive(true);
            call(startupHooks().versionRequest);
        }
    });

    // 22. The HUD with its curtain.
    if (!engine::Display::exists()) throw engine::Error("the start-up needs a display");
    rt->ui_ = std::make_unique<GameUI>(engine::Display::current().stage());
    call(startupHooks().loadHud);

    // 23. The sound director and its ambience.
    call(startupHooks().loadSoundDirector);

    // 24. gotoScene (SceneChange.h) and the scenes.
    registerStartupScenes();
    call(startupHooks().registerScenes);

    // 25. The first scene.
    gotoScene(options.firstScene);
    return rt;
}

}  // namespace vh
