#pragma once
// Parameter records of the weather, fire and intro particle types, written
// out as the frames define them, for the particle tests.
#include "engine/particles/Particles.h"

namespace particletest {

using engine::BlendMode;
using engine::EmissionShape;
using engine::ParticleType;

inline ParticleType rain() {
    ParticleType t;
    t.pictures = {"Grafica/pioggia_01.png"};
    t.width = t.height = 256;
    t.pivotY = 96;
    t.speed = 1100;
    t.speedVariation = 200;
    t.directionVariation = 10;
    t.facesMotion = true;
    t.alpha = 0.7;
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
    t.color = {100, 100, 125};
    return t;
}

inline ParticleType rainDistance() {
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

inline ParticleType clouds() {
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
    t.shape = EmissionShape::Disc;
    t.radius = 500;
    t.killOutside = false;
    t.lifeTime = 15000;
    t.blendMode = BlendMode::Screen;
    return t;
}

inline ParticleType splats() {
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
    t.lifeTime = 1000;
    t.color = {1, 1, 1};
    return t;
}

inline ParticleType dustClose() {
    ParticleType t;
    t.pictures = {"Grafica/polvereAmbiente.png"};
    t.speed = 20;
    t.directionVariation = 360;
    t.alpha = 0;
    t.fadeIn = 0.1;
    t.fadeOutDelay = 2000;
    t.fadeOut = -0.1;
    t.scale = 0.3;
    t.scaleVariation = 0.1;
    t.shape = EmissionShape::Disc;
    t.radius = 640;
    t.lifeTime = 4000;
    t.blendMode = BlendMode::Screen;
    t.randomMotionMode = 1;
    t.randomMotionInterval = 200;
    t.randomMotionAmount = 90;
    return t;
}

// The fireplace's types, as view 180000 defines them.
inline ParticleType fire180000() {
    ParticleType t;
    t.pictures = {"Grafica/flame1.png", "Grafica/flame2.png", "Grafica/flame3.png", "Grafica/flame4.png"};
    t.width = t.height = 128;
    t.pivotY = 75;
    t.speed = 10;
    t.speedVariation = 45;
    t.speedChange = 1;
    t.followEmitterRotation = false;
    t.alpha = 0;
    t.fadeIn = 3;
    t.fadeOutDelay = 500;
    t.fadeOut = -3;
    t.scale = 0.05;
    t.scaleVariation = 0.5;
    t.grow = 5;
    t.weight = -0.05;
    t.shape = EmissionShape::Line;
    t.radius = 300;
    t.lifeTime = 2000;
    t.blendMode = BlendMode::Add;
    t.colorChange = {-0.07, -0.29, -0.29};
    return t;
}

inline ParticleType smoke180000() {
    ParticleType t;
    t.pictures = {"Grafica/smoke4.png"};
    t.width = t.height = 256;
    t.speed = 50;
    t.speedVariation = 25;
    t.speedChange = -0.5;
    t.followEmitterRotation = false;
    t.alpha = 0.25;
    t.fadeIn = 0.5;
    t.fadeOutDelay = 1500;
    t.fadeOut = -0.5;
    t.shrinkDelay = 3000;
    t.shrink = -0.01;
    t.weight = -0.1;
    t.rotationVariation = 360;
    t.spin = 30;
    t.shape = EmissionShape::Line;
    t.radius = 300;
    t.lifeTime = 6000;
    t.blendMode = BlendMode::Screen;
    t.color = {1, 0.78, 0.39};
    t.colorChange = {-0.07, -0.29, -0.29};
    t.scale = 0.1;
    t.scaleVariation = 0.75;
    t.grow = 0.64;
    return t;
}

// The opening cinematic's drops, closing in on their emitter.
inline ParticleType gocce() {
    ParticleType t;
    t.pictures = {"Grafica/pioggia.png"};
    t.width = 5;
    t.height = 14;
    t.speed = 700;
    t.lifeTime = 3000;
    t.killOutside = false;
    t.alpha = 0.1;
    t.fadeIn = 0.2;
    t.fadeOutDelay = 1300;
    t.fadeOut = -0.55;
    t.scale = 2;
    t.shrinkDelay = 1;
    t.shrink = -0.4;
    t.shape = EmissionShape::Circle;
    t.radius = 1400;
    t.towardEmitter = true;
    return t;
}

}  // namespace particletest
