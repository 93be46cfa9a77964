// The particle simulation of one emitter, on the CPU and independent of any
// node: it emits at capacity / lifespan particles per second and moves,
// sizes, spins and tints each particle over its life. Deterministic for a
// given definition, step sequence and random engine.
//
// Positions are in whatever space the caller chooses: particles are born
// around the emitter position current at their birth and stay in that space.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Random.h"
#include "engine/resources/ParticleDefinition.h"

#include <vector>

namespace engine {

class ParticleEmitter {
public:
    struct Particle {
        Vec2 position; // what to draw: centre of the particle
        Vec2 origin;   // emitter position at birth
        float size = 0;
        float spin = 0; // degrees, positive clockwise
        Color4F colour;
        float age = 0, life = 0;

        // Simulation state.
        Vec2 simulated; // position before any y mirroring
        Vec2 velocity;
        float radialAccel = 0, tangentialAccel = 0;
        float radius0 = 0, radius1 = 0, theta = 0, omega = 0; // radians, radians per second
        float size0 = 0, size1 = 0, spin0 = 0, spin1 = 0;
        Color4F colour0, colour1;
    };

    // Starts emitting at once, as a freshly loaded system does.
    explicit ParticleEmitter(ParticleDefinition definition);

    [[nodiscard]] const ParticleDefinition& definition() const { return def_; }

    // Restarts: clears live particles and the emission clock, and emits again.
    void reset();
    // Stops emitting; live particles finish their lives.
    void stop();

    void setEmitterPosition(Vec2 position) { emitterPosition_ = position; }
    [[nodiscard]] Vec2 emitterPosition() const { return emitterPosition_; }

    // Advances by dt seconds (negative dt counts as 0).
    void update(float dt, Random& random);

    [[nodiscard]] bool isEmitting() const { return emitting_; }
    // Emission has stopped and no particle is alive.
    [[nodiscard]] bool isFinished() const { return !emitting_ && particles_.empty(); }
    [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }
    // Particles emitted since the last reset, including any dead at birth.
    [[nodiscard]] long emittedCount() const { return emitted_; }
    [[nodiscard]] double elapsed() const { return elapsed_; }

private:
    void spawn(Random& random, float age);
    void advance(Particle& p, float dt) const;

    ParticleDefinition def_;
    std::vector<Particle> particles_;
    Vec2 emitterPosition_;
    double accumulator_ = 0, elapsed_ = 0;
    long emitted_ = 0;
    bool emitting_ = true;
};

} // namespace engine
