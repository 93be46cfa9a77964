/*
 * Simulates the particles of one emitter step by step. update() moves the living particles, drops
 * the expired, emits new ones from the time owed in the accumulator and then checks the duration.
 * spawn() draws a particle's random parameters once and stores them in it; advance() works from
 * these stored values without further randomness. The order of the draws is therefore part of the
 * result: reordering them changes the simulation for a given random engine.
 */
#include "engine/resources/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

Color4F lerp(const Color4F& a, const Color4F& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

} // namespace

ParticleEmitter::ParticleEmitter(ParticleDefinition definition) : def_(std::move(definition)) {
    // Caps only the memory taken up front; the vector still grows when a larger definition fills
    // up.
    particles_.reserve(static_cast<std::size_t>(std::min(def_.maxParticles, 4096)));
}

// The emitter position is kept, and the caller's random engine is not rewound, so a second run
// differs unless that is reseeded too.
void ParticleEmitter::reset() {
    particles_.clear();
    accumulator_ = 0;
    elapsed_ = 0;
    emitted_ = 0;
    emitting_ = true;
}

void ParticleEmitter::stop() {
    emitting_ = false;
}

void ParticleEmitter::update(float dt, Random& random) {
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0)) return;
    // Runs before the births, because spawn() already brings a newborn up to the end of this step;
    // moving it again would count that time twice.
    for (Particle& p : particles_)
        advance(p, dt);
    // Expired particles go first so that their places can be refilled in the same step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });

    if (emitting_ && def_.maxParticles > 0) {
        // With 100 particles and a life of 2 s the interval is 0.02 s. From an empty accumulator,
        // a step of 0.05 s yields two births, aged 0.03 and 0.01 s, and carries 0.01 s over.
        const double interval = 1.0 / def_.emissionRate();
        accumulator_ += dt;
        // A frame can use at most a full system's worth of births; the cap keeps
        // a long frame with a tiny lifespan from spinning here.
        for (int births = 0;
             births < def_.maxParticles && particles_.size() < static_cast<std::size_t>(def_.maxParticles) &&
             accumulator_ > interval;
             ++births) {
            accumulator_ -= interval;
            // Born `accumulator_` seconds ago, inside this frame.
            spawn(random, static_cast<float>(accumulator_));
        }
        // Time owed while at capacity is not saved up into a later burst.
        accumulator_ = std::min(accumulator_, interval);
    }
    // Advanced after the births, so the step that crosses the duration still emits.
    elapsed_ += dt;
    if (emitting_ && !def_.isEndless() && elapsed_ > def_.duration) emitting_ = false;
}

void ParticleEmitter::spawn(Random& random, float age) {
    auto vary = [&](float base, float var) { return base + var * random.minusOneToOne(); };
    ++emitted_;
    Particle p;
    p.life = std::max(0.0f, vary(def_.life, def_.lifeVar));
    p.origin = emitterPosition_;
    p.simulated = {p.origin.x + def_.sourcePositionVar.x * random.minusOneToOne(),
                   p.origin.y + def_.sourcePositionVar.y * random.minusOneToOne()};
    const float a = vary(def_.angle, def_.angleVar) * kDegToRad;
    if (def_.mode == EmitterMode::Gravity) {
        const float speed = vary(def_.speed, def_.speedVar);
        p.velocity = {speed * std::cos(a), speed * std::sin(a)};
        p.radialAccel = vary(def_.radialAccel, def_.radialAccelVar);
        p.tangentialAccel = vary(def_.tangentialAccel, def_.tangentialAccelVar);
    } else {
        p.radius0 = vary(def_.maxRadius, def_.maxRadiusVar);
        p.radius1 = vary(def_.minRadius, def_.minRadiusVar);
        p.theta = vary(def_.angle, def_.angleVar) * kDegToRad;
        p.omega = vary(def_.rotatePerSecond, def_.rotatePerSecondVar) * kDegToRad;
        // Replaces the position scattered above: in this mode the particle starts on a circle
        // around the origin. The minus sign puts angle 0 on the negative x side.
        p.simulated = p.origin - Vec2{std::cos(p.theta), std::sin(p.theta)} * p.radius0;
    }
    p.size0 = std::max(0.0f, vary(def_.startSize, def_.startSizeVar));
    // The -1 is tested before any variance, and the particle then keeps its own varied start size
    // for life.
    p.size1 = def_.endSize == -1 ? p.size0 : std::max(0.0f, vary(def_.endSize, def_.endSizeVar));
    p.spin0 = vary(def_.startSpin, def_.startSpinVar);
    p.spin1 = vary(def_.endSpin, def_.endSpinVar);
    // Variance can push a channel outside 0 to 1, so each end colour is clamped; blends between
    // the two then stay in range.
    auto channel = [&](float base, float var) { return clamp01(vary(base, var)); };
    const Color4F &c0 = def_.startColor, &v0 = def_.startColorVar, &c1 = def_.endColor,
                  &v1 = def_.endColorVar;
    p.colour0 = {channel(c0.r, v0.r), channel(c0.g, v0.g), channel(c0.b, v0.b), channel(c0.a, v0.a)};
    p.colour1 = {channel(c1.r, v1.r), channel(c1.g, v1.g), channel(c1.b, v1.b), channel(c1.a, v1.a)};
    if (p.life <= 0) return; // dead at birth: counted, never drawn
    p.size = p.size0;
    p.spin = p.spin0;
    p.colour = p.colour0;
    p.position = p.simulated;
    // Catches up on the part of the step since birth. A particle whose life is shorter than that
    // is not stored.
    if (age > 0) advance(p, age);
    if (p.age < p.life) particles_.push_back(p);
}

void ParticleEmitter::advance(Particle& p, float dt) const {
    p.age += dt;
    // Leaves an expired particle half updated, so callers must discard it. It also keeps the
    // division below away from a zero life.
    if (p.age >= p.life) return;
    const float t = p.age / p.life;
    if (def_.mode == EmitterMode::Gravity) {
        const Vec2 d = p.simulated - p.origin;
        const float len = d.length();
        // Too close to the origin there is no usable direction, so radial and tangential
        // acceleration are zero and only gravity acts.
        const Vec2 u = len > 1e-4f ? d / len : Vec2{};
        // The tangent is the direction turned by a quarter: (1, 0) becomes (0, 1).
        const Vec2 acc = def_.gravity + u * p.radialAccel + Vec2{-u.y, u.x} * p.tangentialAccel;
        // Velocity is updated before position, so the new speed already counts in this step; the
        // path depends on the step size.
        p.velocity += acc * dt;
        p.simulated += p.velocity * dt;
    } else {
        p.theta += p.omega * dt;
        const float radius = p.radius0 + (p.radius1 - p.radius0) * t;
        p.simulated = p.origin - Vec2{std::cos(p.theta), std::sin(p.theta)} * radius;
    }
    p.size = p.size0 + (p.size1 - p.size0) * t;
    p.colour = lerp(p.colour0, p.colour1, t);
    // atan2 is positive counterclockwise while spin is positive clockwise, hence the minus:
    // velocity (0, 1) gives -90. A particle at rest has no direction and uses the interpolated
    // spin.
    if (def_.mode == EmitterMode::Gravity && def_.rotationIsDir && p.velocity.lengthSquared() > 0)
        p.spin = -std::atan2(p.velocity.y, p.velocity.x) / kDegToRad;
    else
        p.spin = p.spin0 + (p.spin1 - p.spin0) * t;
    // Only the drawn position is mirrored; `simulated` stays as it was, so the next step's forces
    // are unaffected. With -1, an offset of (3, 4) is drawn at (3, -4).
    const Vec2 offset = p.simulated - p.origin;
    p.position = p.origin + Vec2{offset.x, offset.y * def_.yCoordFlipped};
}

} // namespace engine
