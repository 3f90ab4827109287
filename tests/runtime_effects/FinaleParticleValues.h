/*
 * Builds a fixed list of sixteen named particle types in code, as expected values to hold other
 * records against. Each entry is filled in a block of its own, starting from a default-constructed
 * ParticleType, and is then copied into the list under a "group/name" string. A field that a block
 * leaves out therefore keeps the engine's default, and nothing carries over from the entry before.
 * Many entries are near copies of one another, so a change to one does not reach its relatives.
 * The list keeps the order of the blocks: ritual, flashback, then flash1 to flash4.
 */
#pragma once
// The values of the particle types of the final ritual and the flashback
// cinematics, written out once (the shipped records are compared with them).
#include <string>
#include <utility>
#include <vector>

#include "engine/particles/Particles.h"

namespace particlevalues {

// Defined inline so that several source files can include the header without a clash at link time.
// Each call builds a new list, which the caller owns and may change without effect on later calls.
inline std::vector<std::pair<std::string, engine::ParticleType>> finale() {
    using engine::BlendMode;
    using engine::EmissionShape;
    // A vector of pairs keeps the order but does not refuse a repeated name. The part after the
    // slash is not unique (Smoke occurs in all five groups but flashback), so look entries up by
    // the whole string.
    std::vector<std::pair<std::string, engine::ParticleType>> out;
    {
        engine::ParticleType t;
        t.pictures = {"Grafica/smoke3.png"};
        t.width = 256;
        t.height = 256;
        t.weight = -0.03;
        t.rotationVariation = 360;
        t.spin = 3;
        // Every entry starts at alpha 0 with a positive fadeIn and a negative fadeOut. The sign
        // belongs to the value, so keep the minus when changing a fadeOut.
        t.alpha = 0;
        t.fadeIn = 0.5;
        // Below the lifeTime of 4000, as in every entry here; a longer delay would leave no part
        // of the life for the fade-out.
        t.fadeOutDelay = 2000;
        t.fadeOut = -0.5;
        t.scale = 0;
        t.scaleVariation = 0.1;
        t.grow = 0.1;
        t.maxScale = 2;
        t.shape = EmissionShape::Line;
        t.radius = 5;
        t.lifeTime = 4000;
        t.killOutside = false;
        t.blendMode = BlendMode::Add;
        t.color = {0.6431, 0.149, 0.3882};
        t.colorChange = {0.05, 0, 0};
        out.emplace_back("ritual/Clouds", t);
    }
    {
        engine::ParticleType t;
        t.pictures = {"Grafica/flame1.png", "Grafica/flame2.png", "Grafica/flame3.png", "Grafica/flame4.png"};
        t.width = 256;
        t.height = 256;
        t.speed = 20;
        t.speedChange = 1;
        t.weight = -0.02;
        t.alpha = 0;
        t.fadeIn = 2;
        t.fadeOutDelay = 800;
        t.fadeOut = -0.5;
        t.scale = 0;
        t.scaleVariation = 0.05;
        t.grow = 0.5;
        t.maxScale = 1;
        t.shape = EmissionShape::Line;
        t.radius = 40;
        t.lifeTime = 3000;
        t.killOutside = true;
        t.blendMode = BlendMode::Add;
        // The same triple that ritual/Clouds and ritual/Smoke use as their color stands here as
        // the colorChange, while color itself stays at its default.
        t.colorChange = {0.6431, 0.149, 0.3882};
        out.emplace_back("ritual/Fire", t);
    }
    {
        engine::ParticleType t;
        t.pictures = {"Grafica/smoke4.png"};
        t.width = 256;
        t.height = 256;
        t.weight = -0.04;
        t.rotationVariation = 360;
        t.spin = 30;
        t.alpha = 0;
        t.fadeIn = 0.5;
        t.fadeOutDelay = 1500;
        t.fadeOut = -0.5;
        t.scale = 0.5;
        t.scaleVariation = 0.05;
        t.grow = 0.4;
        // This is the only entry that sets shrinkDelay and shrink; shrink is negative, like
        // fadeOut, beside a positive grow.
        t.shrinkDelay = 2000;
        t.shrink = -0.1;
        t.maxScale = 1;
        t.shape = EmissionShape::Line;
        t.radius = 40;
        t.lifeTime = 6000;
        t.killOutside = true;
        t.blendMode = BlendMode::Screen;
        t.color = {0.6431, 0.149, 0.3882};
        t.colorChange = {0.05, 0, 0};
        out.emplace_back("ritual/Smoke", t);
    }
    {
        engine::ParticleType t;
        t.pictures = {"Grafica/smoke4.png"};
        t.width = 256;
        // Three times the width, while the other entries using this picture are square at 256 by
        // 256.
        t.height = 768;
        t.weight = -0.06;
        t.alpha = 0;
        t.fadeIn = 0.2;
        t.fadeOutDelay = 2000;
        t.fadeOut = -0.05;
        t.scale = 0.05;
        t.scaleVariation = 0.05;
        t.grow = 0.05;
        t.maxScale = 2;
        t.shape = EmissionShape::Line;
        t.radius = 40;
        t.lifeTime = 6000;
        t.killOutside = true;
        t.blendMode = BlendMode::Screen;
        out.emplace_back("ritual/Smoke2", t);
    }
    {
        engine::ParticleType t;
        t.pictures = {"Grafica/flame_sparks.png"};
        t.width = 128;
        t.height = 128;
        t.speed = 20;
        t.speedVariation = 20;
        // Only this entry sets directionVariation; flash4/Sparks uses the same picture but leaves
        // the field at its default.
        t.directionVariation = 60;
        t.weight = -0.09;
        t.alpha = 0;
        t.fadeIn = 4;
        t.fadeOutDelay = 2500;
        t.fadeOut = -5;
        t.scale = 0.1;
        t.scaleVariation = 0.25;
        t.grow = 0.2;
        t.maxScale = 1;
        t.shape = EmissionShape::Line;
        t.radius = 40;
        t.lifeTime = 6000;
        t.killOutside = true;
        t.blendMode = BlendMode::Add;
        out.emplace_back("ritual/Sparks", t);
    }
    {
        engine::ParticleType t;
        t.pictures = {"Grafica/smokef1.png"};
        t.width = 256;
        t.height = 256;
        // No speed, scale or grow is set in this block, so those stay at the engine's defaults. It
        // is also the only entry that blends with Multiply.
        t.alpha = 0;
        t.fadeIn = 0.25;
        t.fadeOutDelay = 2500;
        t.fadeOut = -0.3;
        t.weight = -0.005;
        t.shape = EmissionShape::Disc;
        t.radius = 10;
        t.lifeTime = 4500;
        t.killOutside = false;
        t.blendMode = BlendMode::Multiply;
        out.emplace_back("flashback/noiseGfx", t);
    }
    {
        engine::ParticleType t;
        // The pictures do not run in number order: flame8 comes last, after flame12 to flame15.
        // The flames of flash2, flash3 and flash4 repeat this list.
        t.pictures = {"Grafica/flame12.png", "Grafica/flame13.png", "Grafica/flame14.png", "Grafica/flame15.png", "Grafica/flame8.png"};
        t.width = 64;
        t.height = 128;
        t.speed = 200;
        t.alpha = 0;
        t.fadeIn = 3.5;
        t.fadeOutDelay = 500;
        t.fadeOut = -3;
        t.scale = 0.5;
        t.scaleVariation = 0.3;
        t.grow = 3;
        t.weight = -0.3;
        t.shape = EmissionShape::Point;
        t.lifeTime = 6000;
        t.killOutside = false;
        t.blendMode = BlendMode::Add;
        // A colorChange may have negative parts, whereas the color values in this list stay within
        // 0 to 1.
        t.colorChange = {-0.19, -0.39, -0.5};
        out.emplace_back("flash1/Flame", t);
    }
    {
        engine::ParticleType t;
        t.pictures = {"Grafica/smoke4.png", "Grafica/smoke5.png"};
        t.width = 256;
        t.height = 256;
        t.speed = 50;
        t.alpha = 0;
        t.fadeIn = 0.3;
        t.fadeOutDelay = 1400;
        t.fadeOut = -1.5;
        t.scale = 0.2;
        t.scaleVariation = 0.5;
        t.grow = 1;
        t.rotationVariation = 360;
        t.spin = 15;
        t.weight = -0.1;
        t.shape = EmissionShape::Point;
        t.lifeTime = 4000;
        t.killOutside = false;
        t.blendMode = BlendMode::Add;
        out.emplace_back("flash1/Smoke", t);
    }
    {
        // Shares its pictures, speed, grow and colorChange with flash1/Flame, but starts at scale
        // 2 instead of 0.5, is capped at 4, and is emitted from a Disc of radius 800 instead of a
        // Point. Its fades are slower as well: 0.5 and -1 against 3.5 and -3.
        engine::ParticleType t;
        t.pictures = {"Grafica/flame12.png", "Grafica/flame13.png", "Grafica/flame14.png", "Grafica/flame15.png", "Grafica/flame8.png"};
        t.width = 64;
        t.height = 128;
        t.speed = 200;
        t.alpha = 0;
        t.fadeIn = 0.5;
        t.fadeOutDelay = 500;
        t.fadeOut = -1;
        t.scale = 2;
        t.scaleVariation = 0.3;
        t.grow = 3;
        t.weight = -0.3;
        t.shape = EmissionShape::Disc;
        t.lifeTime = 6000;
        t.killOutside = false;
        t.blendMode = BlendMode::Add;
        t.maxScale = 4;
        t.radius = 800;
        t.colorChange = {-0.19, -0.39, -0.5};
        out.emplace_back("flash2/Flame", t);
    }
    {
        engine::ParticleType t;
        t.pictures = {"Grafica/smoke4.png", "Grafica/smoke5.png"};
        t.width = 256;
        t.height = 256;
        t.speed = 50;
        t.alpha = 0;
        t.fadeIn = 0.3;
        t.fadeOutDelay = 1400;
        t.fadeOut = -1.5;
        t.scale = 0.2;
        t.scaleVariation = 0.5;
        t.grow = 1;
        t.rotationVariation = 360;
        t.spin = 15;
        t.weight = -0.1;
        t.shape = EmissionShape::Point;
        t.lifeTime = 4000;
        t.killOutside = false;
        t.blendMode = BlendMode::Add;
        // The one difference from flash1/Smoke, which leaves color at its default.
        t.color = {1, 0, 0};
        out.emplace_back("flash2/Smoke", t);
    }
    {
        // Equal to flash1/Flame except that no colorChange is set.
        engine::ParticleType t;
        t.pictures = {"Grafica/flame12.png", "Grafica/flame13.png", "Grafica/flame14.png", "Grafica/flame15.png", "Grafica/flame8.png"};
        t.width = 64;
        t.height = 128;
        t.speed = 200;
        t.alpha = 0;
        t.fadeIn = 3.5;
        t.fadeOutDelay = 500;
        t.fadeOut = -3;
        t.scale = 0.5;
        t.scaleVariation = 0.3;
        t.grow = 3;
        t.weight = -0.3;
        t.shape = EmissionShape::Point;
        t.lifeTime = 6000;
        t.killOutside = false;
        t.blendMode = BlendMode::Add;
        out.emplace_back("flash3/Flame", t);
    }
    {
        engine::ParticleType t;
        t.pictures = {"Grafica/smoke4.png", "Grafica/smoke5.png"};
        t.width = 256;
        t.height = 256;
        t.speed = 50;
        t.alpha = 0;
        t.fadeIn = 0.3;
        t.fadeOutDelay = 1400;
        t.fadeOut = -1.5;
        t.scale = 0.2;
        t.scaleVariation = 0.5;
        // With maxScale 1 below, this is what sets the entry apart from flash1/Smoke, which has
        // grow 1 and sets no maxScale.
        t.grow = 0.2;
        t.rotationVariation = 360;
        t.spin = 15;
        t.weight = -0.1;
        t.shape = EmissionShape::Point;
        t.lifeTime = 4000;
        t.killOutside = false;
        t.blendMode = BlendMode::Add;
        t.maxScale = 1;
        out.emplace_back("flash3/Smoke", t);
    }
    {
        engine::ParticleType t;
        // Uses the "_in" pictures, unlike the other smokes. Against flash3/Smoke it also has half
        // the grow (0.1) and half the maxScale (0.5), a fadeIn of 0.5 and a color of its own.
        t.pictures = {"Grafica/smoke4_in.png", "Grafica/smoke5_in.png"};
        t.width = 256;
        t.height = 256;
        t.speed = 50;
        t.alpha = 0;
        t.fadeIn = 0.5;
        t.fadeOutDelay = 1400;
        t.fadeOut = -1.5;
        t.scale = 0.2;
        t.scaleVariation = 0.5;
        t.grow = 0.1;
        t.rotationVariation = 360;
        t.spin = 15;
        t.weight = -0.1;
        t.shape = EmissionShape::Point;
        t.lifeTime = 4000;
        t.killOutside = false;
        t.blendMode = BlendMode::Add;
        t.maxScale = 0.5;
        t.color = {0.6, 0, 0.8};
        out.emplace_back("flash3/Smoke2", t);
    }
    {
        engine::ParticleType t;
        t.pictures = {"Grafica/flame12.png", "Grafica/flame13.png", "Grafica/flame14.png", "Grafica/flame15.png", "Grafica/flame8.png"};
        t.width = 64;
        t.height = 128;
        t.speed = 200;
        t.alpha = 0;
        t.fadeIn = 3.5;
        t.fadeOutDelay = 500;
        t.fadeOut = -3;
        t.scale = 0.5;
        t.scaleVariation = 0.3;
        t.grow = 3;
        t.weight = -0.3;
        // The shape and the radius of 280 are all that differs from flash3/Flame.
        t.shape = EmissionShape::Circle;
        t.lifeTime = 6000;
        t.killOutside = false;
        t.blendMode = BlendMode::Add;
        t.radius = 280;
        out.emplace_back("flash4/Flame", t);
    }
    {
        engine::ParticleType t;
        t.pictures = {"Grafica/smoke4.png", "Grafica/smoke5.png"};
        t.width = 256;
        t.height = 256;
        t.speed = 50;
        t.alpha = 0;
        t.fadeIn = 0.3;
        t.fadeOutDelay = 1400;
        t.fadeOut = -1.5;
        t.scale = 0.2;
        t.scaleVariation = 0.5;
        t.grow = 0.2;
        t.rotationVariation = 360;
        t.spin = 15;
        t.weight = -0.1;
        t.shape = EmissionShape::Circle;
        t.lifeTime = 4000;
        t.killOutside = false;
        t.blendMode = BlendMode::Add;
        t.maxScale = 1;
        // The same radius as flash4/Flame and flash4/Sparks, so change the three together if they
        // are to keep matching. Apart from shape and radius the entry equals flash3/Smoke.
        t.radius = 280;
        out.emplace_back("flash4/Smoke", t);
    }
    {
        // A faster, shorter relative of ritual/Sparks: speed 250 against 20, weight -0.6 against
        // -0.09, lifeTime 2000 against 6000. Both fade rates, 4 and -5, are the same.
        engine::ParticleType t;
        t.pictures = {"Grafica/flame_sparks.png"};
        t.width = 128;
        t.height = 128;
        t.speed = 250;
        t.speedVariation = 150;
        t.alpha = 0;
        t.fadeIn = 4;
        t.fadeOutDelay = 500;
        t.fadeOut = -5;
        t.scale = 0.5;
        t.scaleVariation = 0.25;
        t.grow = 1;
        t.maxScale = 1;
        t.weight = -0.6;
        t.shape = EmissionShape::Line;
        t.radius = 280;
        t.lifeTime = 2000;
        // The only entry outside the ritual group with killOutside set to true.
        t.killOutside = true;
        t.blendMode = BlendMode::Add;
        out.emplace_back("flash4/Sparks", t);
    }
    return out;
}

}  // namespace particlevalues
