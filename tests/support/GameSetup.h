#pragma once
// Set-up of the real game shared by the tests and the benchmarks, free of the
// test framework: the game database's schema, the start-up options of a
// desktop run on given folders, and the game's start-up steps with a
// stand-in front end.
#include <memory>
#include <string>

#include "engine/scene/Scene.h"
#include "app/GameStartup.h"
#include "runtime/startup/Startup.h"
#include "runtime/hud/GameUI.h"

namespace vhtest {

// The game database's schema; the look of a state lives in the rule table.
inline const char* kSchema = R"sql(
CREATE TABLE tab_frame (id_frame INTEGER, grafica TEXT, params TEXT, last_visit INTEGER DEFAULT 0,
  testo TEXT, volume REAL, back INTEGER, soundtrack TEXT);
CREATE TABLE tab_oggetti (id_oggetto INTEGER, id_stato INTEGER, id_frame INTEGER);
CREATE TABLE tab_stati (id_oggetto INTEGER, id_stato INTEGER, richiedeStato TEXT, richiedeItem TEXT,
  conTesto TEXT, conTestoEasy TEXT, conAudio TEXT, volume REAL, setStato TEXT, setItem TEXT,
  addPagine TEXT, vaiFrame TEXT, grafica TEXT, X REAL, Y REAL, W REAL, H REAL);
CREATE TABLE tab_inventario (grafica TEXT, presente INTEGER, posizione INTEGER, testo_pickup TEXT,
  testo_inventario TEXT);
CREATE TABLE tab_libro (id INTEGER PRIMARY KEY AUTOINCREMENT, id_pagina INTEGER);
)sql";

// A desktop run on these folders, in English, starting on `first`.
inline vh::StartupOptions desktopStartup(const std::string& resources, const std::string& documents,
                                         const std::string& temp, const std::string& first = "standIn") {
    vh::StartupOptions o;
    o.resourcesDir = resources;
    o.documentsDir = documents;
    o.tempDir = temp;
    o.isApple = false;
    o.isGoogle = true;
    o.isAndroid = false;
    o.deviceLang = "en";
    o.firstScene = first;
    return o;
}

// A scene that stands in for the front end: it only opens the curtain.
class StandInScene : public engine::Scene {
public:
    void enter(const engine::SceneEvent&) override {
        if (vh::hasGameUI()) vh::gameUI().sceneFadeOut();
    }
};

// The game's start-up steps (app/GameStartup.h), whose scenes also include
// the stand-in front end ("standIn", the first scene of desktopStartup).
inline vh::StartupSteps gameBehindStandIn() {
    vh::StartupSteps steps = vh::gameStartupSteps();
    steps.registerScenes = [game = steps.registerScenes] {
        game();
        engine::scenes().registerScene("standIn", [] { return std::make_unique<StandInScene>(); });
    };
    return steps;
}

}  // namespace vhtest
