// A particle effect in the scene: a ParticleEmitter driven by the frame
// clock and drawn as one textured quad per particle (centred on it, its size
// wide, rotated by its spin, tinted by its colour and the node's colour and
// opacity) with the definition's blend factors.
//
// Position types: Free particles stay where they were born in the world when
// the node moves; Relative ones follow the node's parent; Grouped ones move
// with the node. A missing or unreadable file is noted once as asset.missing
// and gives a node that draws nothing and is never active.
#pragma once

#include "engine/render/BlendFunc.h"
#include "engine/render/Texture2D.h"
#include "engine/resources/ParticleEmitter.h"
#include "engine/scene/Node.h"

#include <memory>
#include <string>

namespace engine {

class ParticleSystem : public Node {
public:
    // From a particle file found through FileUtils; never null for a missing file.
    [[nodiscard]] static RefPtr<ParticleSystem> create(const std::string& plistFile);
    // From a definition already read; `texture` null uses the definition's own.
    [[nodiscard]] static RefPtr<ParticleSystem> createWithDefinition(ParticleDefinition definition,
                                                                     Texture2D* texture = nullptr);

    // Restarts: live particles vanish and emission begins again.
    void resetSystem();
    // Stops emitting; live particles finish their lives.
    void stopSystem();
    // Still emitting.
    [[nodiscard]] bool isActive() const { return emitter_ && emitter_->isEmitting(); }
    [[nodiscard]] bool isFinished() const { return !emitter_ || emitter_->isFinished(); }
    // Removes the node from its parent once it has finished.
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    [[nodiscard]] bool isAutoRemoveOnFinish() const { return autoRemove_; }

    void setPositionType(ParticlePositionType type);
    [[nodiscard]] ParticlePositionType getPositionType() const { return positionType_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    [[nodiscard]] const BlendFunc& getBlendFunc() const { return blend_; }
    void setTexture(Texture2D* texture) { texture_ = texture; }
    [[nodiscard]] Texture2D* getTexture() const { return texture_.get(); }

    [[nodiscard]] std::size_t getParticleCount() const { return emitter_ ? emitter_->particles().size() : 0; }
    // The simulation (null when the file could not be read).
    [[nodiscard]] const ParticleEmitter* emitter() const { return emitter_.get(); }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

    ParticleSystem();

protected:
    ~ParticleSystem() override;

private:
    void adopt(ParticleDefinition definition, Texture2D* texture, const std::string& sourceName);
    // Where the emitter stands in the simulation space of the position type.
    [[nodiscard]] Vec2 emitterPosition() const;
    // From the simulation space to the world.
    [[nodiscard]] AffineTransform simulationToWorld(const AffineTransform& nodeToWorld) const;

    std::unique_ptr<ParticleEmitter> emitter_;
    RefPtr<Texture2D> texture_;
    BlendFunc blend_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    ParticlePositionType positionType_ = ParticlePositionType::Free;
    bool autoRemove_ = false;
};

} // namespace engine
