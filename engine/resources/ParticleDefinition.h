// A particle emitter as particle editors save it (property list, one emitter
// in the root dict): every parameter with the file's defaults applied, and
// the texture, either decoded from the embedded data or named by file.
//
// Units: points, seconds, degrees, points per second (squared for
// accelerations). Every "Var" value randomises its quantity per particle as
// value + var * r with r uniform in [-1, 1].
#pragma once

#include "engine/base/Geometry.h"
#include "engine/resources/Image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class EmitterMode { Gravity = 0, Radius = 1 };
// Free: particles stay where they were born in the world; Relative: they
// follow the emitter node's parent; Grouped: they move with the node.
enum class ParticlePositionType { Free = 0, Relative = 1, Grouped = 2 };

struct ParticleDefinition {
    EmitterMode mode = EmitterMode::Gravity;
    int maxParticles = 0;
    float duration = -1; // seconds of emission; -1 emits forever
    float life = 0, lifeVar = 0;
    float angle = 0, angleVar = 0; // 0 = +x, 90 = up
    Vec2 sourcePosition;           // editor stage position, kept for diagnostics
    Vec2 sourcePositionVar;
    float startSize = 0, startSizeVar = 0;
    float endSize = 0, endSizeVar = 0; // endSize -1: same as the start size
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
    Color4F startColor{0, 0, 0, 0}, startColorVar{0, 0, 0, 0};
    Color4F endColor{0, 0, 0, 0}, endColorVar{0, 0, 0, 0};
    std::uint32_t blendSource = 0x302, blendDestination = 0x303; // GL factor numbers
    bool blendAdditive = false;
    float yCoordFlipped = 1; // -1: the file's y runs downwards
    ParticlePositionType positionType = ParticlePositionType::Free;
    float fileEmissionRate = 0; // as written; the emitter derives its own

    // Gravity mode.
    float speed = 0, speedVar = 0;
    Vec2 gravity;
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;
    bool rotationIsDir = false;

    // Radius mode.
    float maxRadius = 0, maxRadiusVar = 0;
    float minRadius = 0, minRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;

    // Texture: the embedded picture when the file carries a readable one
    // (its `premultiplied` flag tells the alpha kind), else the file name.
    std::string textureFileName; // as written
    std::string texturePath;     // relative to the definition's folder; "" when none
    std::optional<Image> embeddedTexture;
    std::string embeddedTextureKey; // texture cache key for the embedded picture

    std::vector<std::string> warnings; // repaired values, unreadable texture data

    [[nodiscard]] bool isEndless() const { return duration == -1; }
    // Particles per second: capacity over lifespan.
    [[nodiscard]] float emissionRate() const;

    // `path` is the definition's own path (for the texture folder and key).
    // nullopt with `error` when the text is no property list or not a dict.
    [[nodiscard]] static std::optional<ParticleDefinition>
    parse(std::string_view plistText, std::string_view path, std::string* error = nullptr);
};

// Largest capacity a definition may ask for; more is clamped with a warning.
inline constexpr int kMaxParticlesPerEmitter = 20000;

// Most bytes an embedded texture may inflate to; more is refused.
inline constexpr std::size_t kMaxEmbeddedTextureBytes = std::size_t{32} << 20;

// textureImageData: Base64, then gunzip or zlib-inflate when so wrapped, then
// the picture by its magic bytes (TIFF, PNG).
[[nodiscard]] std::optional<Image> decodeEmbeddedTexture(std::string_view base64Text,
                                                         std::string* error = nullptr);

} // namespace engine
