/*
 * Holds a picture's premultiplied pixels on the CPU and keeps process-wide totals of live
 * textures, pixel bytes and device bytes. A texture starts with pixels from createWithImage() or
 * without them from createRenderTarget(). Once a source file is set, pixelsUploaded() may free the
 * pixels and image() decodes the file again on demand. Both call accountPixels() after changing
 * the buffer, which keeps the totals in step.
 */
#include "engine/render/Texture2D.h"

#include "engine/base/FileUtils.h"

namespace engine {

namespace {
std::int64_t g_liveTextures = 0;
std::int64_t g_pixelBytes = 0;
std::int64_t g_deviceBytes = 0;
} // namespace

Texture2D::Texture2D() {
    ++g_liveTextures;
}

Texture2D::~Texture2D() {
    // The device data may call into the backend; drop it while the rest of
    // the texture is still whole.
    device_.reset();
    g_pixelBytes -= pixelBytes_;
    g_deviceBytes -= deviceBytes_;
    --g_liveTextures;
}

std::int64_t Texture2D::liveCount() {
    return g_liveTextures;
}

std::int64_t Texture2D::livePixelBytes() {
    return g_pixelBytes;
}

std::int64_t Texture2D::liveDeviceBytes() {
    return g_deviceBytes;
}

// Adds only the difference from what this texture last counted: a buffer going from 4096 bytes to
// none adds -4096. Capacity is the memory really held, and the destructor takes the remembered
// figure off again.
void Texture2D::accountPixels() const {
    const auto bytes = static_cast<std::int64_t>(image_.pixels.capacity());
    g_pixelBytes += bytes - pixelBytes_;
    pixelBytes_ = bytes;
}

// Takes the new total, not an increment: 100 and then 300 raise the global count by 100 and then
// by 200.
void Texture2D::setDeviceBytes(std::int64_t bytes) const {
    g_deviceBytes += bytes - deviceBytes_;
    deviceBytes_ = bytes;
}

RefPtr<Texture2D> Texture2D::createWithImage(Image image) {
    if (image.empty() || image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * 4)
        return nullptr;
    premultiplyAlpha(image);
    RefPtr<Texture2D> texture(new Texture2D(), adoptRef);
    texture->width_ = image.width;
    texture->height_ = image.height;
    texture->image_ = std::move(image);
    texture->accountPixels();
    return texture;
}

RefPtr<Texture2D> Texture2D::createRenderTarget(int width, int height, bool depthStencil) {
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return nullptr;
    RefPtr<Texture2D> texture(new Texture2D(), adoptRef);
    texture->width_ = width;
    texture->height_ = height;
    texture->renderTarget_ = true;
    texture->depthStencil_ = depthStencil;
    return texture;
}

void Texture2D::setSourceFile(std::string path, bool premultiplied) {
    sourceFile_ = std::move(path);
    sourcePremultiplied_ = premultiplied;
}

void Texture2D::pixelsUploaded() const {
    // Pixels stay when no file could restore them, or once image() has had to read them back.
    if (renderTarget_ || keepPixels_ || sourceFile_.empty()) return;
    std::vector<std::uint8_t>().swap(image_.pixels); // gives the memory back, not only the size
    accountPixels();
}

// A call that finds the pixels still held does not set keepPixels_, so a later pixelsUploaded()
// can still empty the buffer behind the returned pointer.
const Image* Texture2D::image() const {
    if (renderTarget_) return nullptr;
    if (image_.pixels.empty() && !sourceFile_.empty()) {
        keepPixels_ = true;
        std::string error;
        auto data = FileUtils::instance().getStringFromFile(sourceFile_);
        auto decoded =
            data ? decodeImage({reinterpret_cast<const std::uint8_t*>(data->data()), data->size()}, &error)
                 : std::nullopt;
        data.reset();
        // The file may have changed since: only a picture of the same size
        // stands in for the pixels.
        if (decoded && decoded->width == width_ && decoded->height == height_) {
            // Must be set before premultiplyAlpha(), or colour already multiplied in the file
            // would be darkened a second time.
            if (sourcePremultiplied_) decoded->premultiplied = true;
            premultiplyAlpha(*decoded);
            image_ = std::move(*decoded);
        } else {
            FileUtils::instance().noteMissing(sourceFile_,
                                              error.empty() ? "changed since it was loaded" : error);
            // Transparent black of the full size keeps indexing by width and height valid and,
            // being non-empty, stops the failed read from being repeated.
            image_.pixels.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
        }
        accountPixels();
    }
    return &image_;
}

} // namespace engine
