/*
 * Counts live Ref objects: the constructor adds one, the destructor subtracts it.
 */
#include "engine/base/Ref.h"

namespace engine {

namespace {
std::int64_t g_liveRefs = 0;
}

Ref::Ref() {
    ++g_liveRefs;
}
Ref::~Ref() {
    --g_liveRefs;
}
std::int64_t Ref::liveCount() {
    return g_liveRefs;
}

} // namespace engine
