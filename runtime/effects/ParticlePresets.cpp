#include "runtime/effects/ParticlePresets.h"

#include <map>

namespace vh {

namespace {

using engine::BlendMode;
using engine::EmissionShape;
using engine::ParticleType;

ParticleType rain() {
    ParticleType t;
    t.pictures = {"Grafica/pioggia_01.png"};
    t.width = t.height = 256;
    t.pivotY = 96;   // 96 units below the picture's centre
    t.speed = 1100;
    t.speedVariation = 200;
    t.directionVariation = 10;
    t.facesMotion = true;
    t.followEmitterRotation = true;
    t.alpha = 0.7;
    t.fadeIn = 0;
    t.fadeOutDelay = 500;
    t.fadeOut = -0.75;
    t.scale = 0.4;
    t.scaleVariation = 0.1;
    t.grow = 0.8;
    t.shape = EmissionShape::Line;
    t.radius = 700;
    t.killOutside = false;
    t.lifeTime = 1500;
    t.blendMode = BlendMode::Screen;
    t.color = {100, 100, 125};   // above 1 on the display's scale: drawn white
    return t;
}

ParticleType rainDistance() {
    ParticleType t = rain();
    t.speed = 800;
    t.speedVariation = 150;
    t.alpha = 0;
    t.fadeIn = 3;
    t.fadeOutDelay = 550;
    t.fadeOut = -5;
    t.scale = 0.2;
    t.scaleVariation = 0.1;
    t.grow = 0.6;
    return t;
}

ParticleType clouds() {
    ParticleType t;
    t.pictures = {"Grafica/smoke3.png"};
    t.width = t.height = 256;
    t.speed = 10;
    t.speedVariation = 5;
    t.alpha = 0;
    t.fadeIn = 0.05;
    t.fadeOutDelay = 7000;
    t.fadeOut = -0.1;
    t.scale = 1.5;
    t.scaleVariation = 1.5;
    t.rotationVariation = 360;
    t.spin = 3;
    t.weight = 0;
    t.shape = EmissionShape::Disc;
    t.radius = 500;
    t.killOutside = false;
    t.lifeTime = 15000;
    t.blendMode = BlendMode::Screen;
    return t;
}

ParticleType splats() {
    ParticleType t;
    t.pictures = {"Grafica/water_splat1.png"};
    t.width = 64;
    t.height = 16;
    t.alpha = 0.25;
    t.alphaVariation = 0.25;
    t.fadeIn = 1.5;
    t.fadeOutDelay = 250;
    t.fadeOut = -3;
    t.scale = 0.05;
    t.scaleVariation = 0.05;
    t.grow = 1;
    t.maxScale = 1;
    t.shape = EmissionShape::Disc;
    t.radius = 160;
    t.killOutside = true;
    t.lifeTime = 1000;
    return t;
}

ParticleType screenDrops() {
    ParticleType t;
    t.pictures = {"Grafica/drops1.png", "Grafica/drops2.png", "Grafica/drops3.png"};
    t.width = t.height = 128;
    t.speed = 5;
    t.speedVariation = 45;
    t.alpha = 0.3;
    t.alphaVariation = 0.2;
    t.fadeIn = 0;
    t.fadeOutDelay = 2500;
    t.fadeOut = -1;
    t.scale = 0.01;
    t.scaleVariation = 0.01;
    t.grow = 0.1;
    t.maxScale = 0.2;
    t.rotationVariation = 360;
    t.shape = EmissionShape::Disc;
    t.radius = 100;
    t.killOutside = true;
    t.lifeTime = 3000;
    return t;
}

ParticleType dust(double speed, double scale) {
    ParticleType t;
    t.pictures = {"Grafica/polvereAmbiente.png"};
    t.width = t.height = 16;
    t.speed = speed;
    t.directionVariation = 360;
    t.alpha = 0;
    t.fadeIn = 0.1;
    t.fadeOutDelay = 2000;
    t.fadeOut = -0.1;
    t.scale = scale;
    t.scaleVariation = 0.1;
    t.weight = 0;
    t.shape = EmissionShape::Disc;
    t.radius = 640;
    t.killOutside = true;
    t.lifeTime = 4000;
    t.blendMode = BlendMode::Screen;
    // A turn every 200 ms within plus or minus 45 degrees.
    t.randomMotionMode = 1;
    t.randomMotionInterval = 200;
    t.randomMotionAmount = 90;
    return t;
}

ParticleType flame() {
    ParticleType t;
    t.pictures = {"Grafica/flame11.png", "Grafica/flame9.png", "Grafica/flame10.png"};
    t.width = 64;
    t.height = 128;
    t.pivotY = -64;   // 64 units above the picture's centre
    t.speed = 10;
    t.alpha = 0;
    t.fadeIn = 2.5;
    t.fadeOutDelay = 500;
    t.fadeOut = -3;
    t.scale = 1;
    t.weight = 0;
    t.shape = EmissionShape::Point;
    t.killOutside = true;
    t.lifeTime = 6000;
    t.blendMode = BlendMode::Add;
    t.color = {255, 255, 255};
    t.colorChange = {-0.19, -0.39, -0.49};
    return t;
}

ParticleType smoke() {
    ParticleType t;
    t.pictures = {"Grafica/smoke5.png"};
    t.width = t.height = 128;
    t.speed = 110;
    t.alpha = 0;
    t.fadeIn = 0.05;
    t.fadeOutDelay = 2400;
    t.fadeOut = -0.1;
    t.scale = 1;
    t.grow = 0.05;
    t.rotationVariation = 360;
    t.spin = 15;
    t.weight = 0;
    t.shape = EmissionShape::Point;
    t.killOutside = false;
    t.lifeTime = 3000;
    t.blendMode = BlendMode::Screen;
    return t;
}

struct Entry {
    ParticleType type;
    engine::Ms duration;
};

const std::map<std::string, Entry, std::less<>>& table() {
    static const std::map<std::string, Entry, std::less<>> t = {
        {presets::kRain, {rain(), presets::kShortRun}},
        {presets::kRainDistance, {rainDistance(), presets::kShortRun}},
        {presets::kClouds, {clouds(), presets::kLongRun}},
        {presets::kSplats, {splats(), presets::kShortRun}},
        {presets::kScreenDrops, {screenDrops(), presets::kLongRun}},
        {presets::kDustClose, {dust(20, 0.3), presets::kShortRun}},
        {presets::kDustFar, {dust(10, 0.2), presets::kShortRun}},
        {presets::kFlame, {flame(), presets::kLongRun}},
        {presets::kSmoke, {smoke(), presets::kLongRun}},
    };
    return t;
}

}  // namespace

const std::vector<std::string>& presetNames() {
    static const std::vector<std::string> n = {presets::kRain,   presets::kRainDistance, presets::kClouds,
                                               presets::kSplats, presets::kScreenDrops,  presets::kDustClose,
                                               presets::kDustFar, presets::kFlame,       presets::kSmoke};
    return n;
}

const engine::ParticleType* findPreset(std::string_view name) {
    auto it = table().find(name);
    return it == table().end() ? nullptr : &it->second.type;
}

engine::ParticleType preset(std::string_view name) {
    const auto* p = findPreset(name);
    if (!p) throw engine::Error("no particle preset " + std::string(name));
    return *p;
}

engine::Ms presetDuration(std::string_view name) {
    auto it = table().find(name);
    return it == table().end() ? presets::kShortRun : it->second.duration;
}

bool definePreset(std::string_view name) { return definePreset(name, preset(name)); }

bool definePreset(std::string_view name, const engine::ParticleType& changed) {
    return engine::particles().defineType(std::string(name), changed);
}

}  // namespace vh
