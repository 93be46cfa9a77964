// The random engine, injected: runners seed it from the machine, tests and
// scripts with a fixed number. Every random draw of the game goes through it.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    // The process-wide engine (seed 1 until reseeded).
    [[nodiscard]] static Random& instance();

    void seed(std::uint64_t seed) { engine_.seed(seed); }
    // Uniform integer in [lo, hi], both included; lo when hi < lo.
    [[nodiscard]] int uniformInt(int lo, int hi);
    // Uniform real in [0, 1).
    [[nodiscard]] double uniform01();
    // Uniform real in [-1, 1].
    [[nodiscard]] float minusOneToOne();

    std::mt19937_64& engine() { return engine_; }

private:
    std::mt19937_64 engine_{1};
};

} // namespace engine
