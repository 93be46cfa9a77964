// Saves what the last frame left in the default framebuffer as an opaque PNG
// (the screen shows colour only), creating the folder when needed.
#pragma once

#include <string>

namespace engine {
class Renderer;
}

namespace salon::headless {

class Screenshot {
public:
    // False, with the reason in `error`, when nothing can be read or written.
    [[nodiscard]] static bool save(engine::Renderer& renderer, const std::string& path, std::string* error);
};

} // namespace salon::headless
