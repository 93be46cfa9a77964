/*
 * Connects a ParticleEmitter to the scene graph. Both factories hand a definition to adopt, which
 * settles texture, blend and position type before it builds the emitter; entering the scene
 * schedules update, which moves the emitter and steps it, and draw turns each live particle into a
 * quad. The position type decides which space particles are simulated in, so emitterPosition and
 * simulationToWorld must agree on it. Without an emitter, update and draw do nothing.
 */
#include "engine/nodes/ParticleSystem.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Random.h"
#include "engine/render/RenderPass.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr const char* kDefaultTextureKey = "<particle default white>";

// A 4 x 4 white picture, 64 bytes at four per pixel, shared through the cache under one key. White
// leaves the particle colours unchanged.
Texture2D* defaultTexture() {
    if (RefPtr<Texture2D> t = TextureCache::instance().getTextureForKey(kDefaultTextureKey)) return t.get();
    Image white;
    white.width = white.height = 4;
    white.pixels.assign(4 * 4 * 4, 255);
    return TextureCache::instance().addImage(std::move(white), kDefaultTextureKey).get();
}

// Clamps first so the cast cannot wrap: 1.2 gives 255, and 0.5 gives 127.5, which lround takes to
// 128.
std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

} // namespace

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

// A missing or unreadable file still yields a node, just one without an emitter; null comes back
// only when the node itself cannot be made.
RefPtr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    RefPtr<ParticleSystem> system = createNode<ParticleSystem>();
    if (!system) return nullptr;
    FileUtils& files = FileUtils::instance();
    const std::string path = files.fullPathForFilename(plistFile);
    auto text = path.empty() ? std::nullopt : files.getStringFromFile(path);
    if (!text) {
        files.noteMissing(plistFile);
        return system;
    }
    std::string error;
    // The texture is named relative to the file as the game named it, so it is
    // found through the same search paths.
    auto definition = ParticleDefinition::parse(*text, plistFile, &error);
    if (!definition) {
        files.noteMissing(plistFile, error);
        return system;
    }
    // The warnings are read before the next line moves the definition away.
    files.noteWarnings(plistFile, definition->warnings);
    system->adopt(std::move(*definition), nullptr, plistFile);
    return system;
}

RefPtr<ParticleSystem> ParticleSystem::createWithDefinition(ParticleDefinition definition,
                                                            Texture2D* texture) {
    RefPtr<ParticleSystem> system = createNode<ParticleSystem>();
    // The empty source name keeps adopt from noting a missing texture, as there is no file to
    // name.
    if (system) system->adopt(std::move(definition), texture, "");
    return system;
}

// Picks the texture in order: the caller's, the embedded one, the named file, then the white
// default.
void ParticleSystem::adopt(ParticleDefinition d, Texture2D* texture, const std::string& sourceName) {
    TextureCache& cache = TextureCache::instance();
    if (texture) {
        texture_ = texture;
    } else if (d.embeddedTexture) {
        // Keyed by file and data: embedded pictures often share a placeholder name.
        texture_ = cache.addImage(std::move(*d.embeddedTexture), d.embeddedTextureKey);
        d.embeddedTexture.reset();
    } else if (!d.texturePath.empty()) {
        texture_ = cache.addImage(d.texturePath); // notes a missing file itself
    }
    if (!texture_) {
        // Only a definition that names no texture is noted here, since a named file that fails has
        // been noted already.
        if (d.texturePath.empty() && !sourceName.empty())
            FileUtils::instance().noteMissing(sourceName, "no particle texture");
        texture_ = defaultTexture();
    }
    // The additive flag wins over the definition's own source and destination factors.
    blend_ = d.blendAdditive ? BlendFunc::ADDITIVE : BlendFunc{d.blendSource, d.blendDestination};
    positionType_ = d.positionType;
    // Must stay last: the move empties d, which the lines above still read.
    emitter_ = std::make_unique<ParticleEmitter>(std::move(d));
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::resetSystem() {
    if (emitter_) emitter_->reset();
}

void ParticleSystem::stopSystem() {
    if (emitter_) emitter_->stop();
}

void ParticleSystem::setPositionType(ParticlePositionType type) {
    if (type == positionType_) return;
    positionType_ = type;
    // Particles born in the old space would jump; start clean.
    if (emitter_ && !emitter_->particles().empty()) emitter_->reset();
}

// The node's origin expressed in the space the particles are simulated in: world for Free, the
// parent's for Relative, the node's own for Grouped.
Vec2 ParticleSystem::emitterPosition() const {
    switch (positionType_) {
    case ParticlePositionType::Free:
        return getNodeToWorldTransform().apply({0, 0});
    case ParticlePositionType::Relative:
        return getNodeToParentTransform().apply({0, 0});
    case ParticlePositionType::Grouped:
        break;
    }
    return {0, 0};
}

AffineTransform ParticleSystem::simulationToWorld(const AffineTransform& nodeToWorld) const {
    switch (positionType_) {
    case ParticlePositionType::Free:
        return AffineTransform::identity();
    case ParticlePositionType::Relative:
        // Undoing the node's own transform leaves the parent's. With the parent at x = 100 and the
        // node at x = 10, 110 - 10 = 100, so a particle born at x = 10 is drawn at 110.
        return nodeToWorld * getNodeToParentTransform().inverse();
    case ParticlePositionType::Grouped:
        break;
    }
    return nodeToWorld;
}

void ParticleSystem::update(float dt) {
    if (!emitter_) return;
    // Set before the step so that particles born in it start from where the node is now.
    emitter_->setEmitterPosition(emitterPosition());
    emitter_->update(dt, Random::instance());
    // Removal waits for the emitter to finish, and a node without a parent has nothing to be
    // removed from.
    if (autoRemove_ && emitter_->isFinished() && getParent()) {
        RefPtr<ParticleSystem> keepAlive(this); // the parent may hold the last reference
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!emitter_ || !texture_ || emitter_->particles().empty()) return;
    const bool free = positionType_ == ParticlePositionType::Free;
    const AffineTransform toWorld = simulationToWorld(nodeToWorld);
    // Free particles live in world space; their size still follows the node's scale.
    float sizeScale = 1;
    // The square root of the area scale: scales of 2 and 8 give 4. The absolute value covers a
    // mirrored node, whose determinant is negative.
    if (free) sizeScale = std::sqrt(std::fabs(nodeToWorld.a * nodeToWorld.d - nodeToWorld.b * nodeToWorld.c));
    const float aspect = texture_->getPixelsWide() > 0 ? static_cast<float>(texture_->getPixelsHigh()) /
                                                             static_cast<float>(texture_->getPixelsWide())
                                                       : 1.0f;
    const Color3B tint = getDisplayedColor();
    const float opacity = getDisplayedOpacity() / 255.0f;
    const BlendFunc blend = effectiveBlendForPremultiplied(blend_);
    constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
    // Texture corners bl, br, tr, tl (v runs down from the top).
    static constexpr float kU[4] = {0, 1, 1, 0}, kV[4] = {1, 1, 0, 0};
    // Corner signs in the same order as kU and kV, so index i names the same corner in all four
    // tables.
    static constexpr float kX[4] = {-1, 1, 1, -1}, kY[4] = {-1, -1, 1, 1};
    for (const ParticleEmitter::Particle& p : emitter_->particles()) {
        if (p.size <= 0) continue;
        // Colour is multiplied by alpha here to suit the premultiplied blend: full red at alpha
        // 0.5 with a white tint and full opacity becomes red 128, alpha 128.
        const float a = p.colour.a * opacity;
        const Color4B colour{toByte(p.colour.r * tint.r / 255.0f * a),
                             toByte(p.colour.g * tint.g / 255.0f * a),
                             toByte(p.colour.b * tint.b / 255.0f * a), toByte(a)};
        // Size is the quad's width, and the height follows the texture: size 20 with a 64 x 32
        // picture gives half extents 10 and 5.
        const float hw = p.size * sizeScale / 2, hh = hw * aspect;
        // Spin is clockwise in a y-up space.
        const float c = std::cos(p.spin * kDegToRad), s = std::sin(p.spin * kDegToRad);
        Quad quad;
        for (int i = 0; i < 4; ++i) {
            const float x = kX[i] * hw, y = kY[i] * hh;
            // At spin 90, c is 0 and s is 1, so a corner offset of (1, 0) turns to (0, -1), a
            // clockwise quarter turn.
            const Vec2 offset{x * c + y * s, -x * s + y * c};
            // Free particles are in world space already. For the others the rotated offset goes
            // through the transform too, so the quad follows the scale and rotation it carries.
            const Vec2 corner = free ? p.position + offset : toWorld.apply(p.position + offset);
            quad.v[i] = QuadVertex{corner.x, corner.y, colour, kU[i], kV[i]};
        }
        renderer.addQuad(quad, texture_.get(), blend, getGlobalZOrder());
    }
}

} // namespace engine
