// The one process-wide instance of a node type that never joins a scene
// (the bridges): created on first use, kept without a static destructor so
// it outlives the director at exit, dropped explicitly only by tests.
#pragma once

#include "engine/scene/Node.h"

#include <utility>

namespace salon {

template <class T> class ProcessNode {
public:
    [[nodiscard]] static T* get() {
        if (!instance_) instance_ = engine::createNode<T>().leak();
        return instance_;
    }
    [[nodiscard]] static bool exists() { return instance_ != nullptr; }
    static void destroy() {
        if (instance_) std::exchange(instance_, nullptr)->release();
    }

private:
    static inline T* instance_ = nullptr;
};

} // namespace salon
