/*
 * Reads the renderer's framebuffer back, makes it opaque, encodes it as PNG in memory and then
 * writes it to the path. The file is opened only after the encoding worked, so an earlier failure
 * leaves an existing file untouched.
 */
#include "platform/headless/Screenshot.h"

#include "engine/render/Renderer.h"
#include "engine/resources/Image.h"

#include <filesystem>
#include <fstream>

namespace salon::headless {

bool Screenshot::save(engine::Renderer& renderer, const std::string& path, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    std::optional<engine::Image> image = renderer.readFramebuffer();
    if (!image || image->empty()) return fail("cannot read the frame back");
    // What was drawn over the opaque clear colour, as the screen shows it.
    for (std::size_t i = 3; i < image->pixels.size(); i += 4)
        image->pixels[i] = 255;
    // With alpha at 255, premultiplied and plain colour are the same numbers, so only the flag
    // changes.
    image->premultiplied = false;
    std::string why;
    auto png = engine::encodePng(*image, &why);
    if (!png) return fail("cannot encode " + path + ": " + why);
    std::filesystem::path file(path);
    std::error_code ec;
    // An error here is not reported at once: the file then fails to open, which the test after the
    // write catches.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    if (!out) return fail("cannot write " + path);
    return true;
}

} // namespace salon::headless
