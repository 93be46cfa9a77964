#include "engine/base/Random.h"

namespace engine {

Random& Random::instance() {
    static Random r;
    return r;
}

// Draws are computed by hand rather than with std:: distributions, whose
// output differs between standard libraries; a seed must give the same game
// everywhere.
int Random::uniformInt(int lo, int hi) {
    if (hi <= lo) return lo;
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t v;
    do
        v = engine_();
    while (v >= limit);
    return static_cast<int>(lo + static_cast<std::int64_t>(v % span));
}

double Random::uniform01() {
    return static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0);
}

float Random::minusOneToOne() {
    return static_cast<float>(uniform01() * 2.0 - 1.0);
}

} // namespace engine
