// Reads the colour of a framebuffer object into a picture (needs a current
// GL context). GL's first row is the bottom one; bottomUp says the content was
// drawn that way up, and the rows are turned so the picture starts at the top.
#pragma once

#include "engine/resources/Image.h"

#include <optional>

namespace engine {

[[nodiscard]] std::optional<Image> readGlFramebuffer(unsigned framebuffer, int width, int height,
                                                     bool bottomUp);

} // namespace engine
