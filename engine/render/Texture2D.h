// A picture the renderer can draw from: its size in pixels, its premultiplied
// RGBA pixels kept on the CPU side, and whatever the backend made of it on the
// GPU (uploaded lazily on first draw, so textures work without any GL context
// and survive a context change).
//
// A render-target texture has no CPU pixels: the backend creates its storage
// when it is first drawn into. Texture coordinates run from (0,0) at the top
// left of the picture to (1,1) at the bottom right, for render targets too.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/resources/Image.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Texture2D : public Ref {
public:
    // What a backend keeps for a texture (GL names); destroyed with it.
    class DeviceData {
    public:
        virtual ~DeviceData() = default;
    };

    // The image's pixels, premultiplied if they are not yet; null for an empty
    // image.
    [[nodiscard]] static RefPtr<Texture2D> createWithImage(Image image);
    // A target to render into, of the given pixel size (at least 1 x 1);
    // depthStencil adds a depth and stencil buffer. Null for a size <= 0.
    [[nodiscard]] static RefPtr<Texture2D> createRenderTarget(int width, int height, bool depthStencil);

    [[nodiscard]] int getPixelsWide() const { return width_; }
    [[nodiscard]] int getPixelsHigh() const { return height_; }
    [[nodiscard]] Size getContentSize() const {
        return {static_cast<float>(width_), static_cast<float>(height_)};
    }
    // Always true: images are premultiplied when the texture is made and
    // render targets are drawn with premultiplied blending.
    [[nodiscard]] bool hasPremultipliedAlpha() const { return true; }

    [[nodiscard]] bool isRenderTarget() const { return renderTarget_; }
    [[nodiscard]] bool hasDepthStencil() const { return depthStencil_; }
    // The CPU copy (premultiplied); null for render targets. Pixels let go
    // after upload are read from their file again here, and then kept: the
    // caller reads them back.
    [[nodiscard]] const Image* image() const;

    // The picture file the pixels came from (the texture cache sets it), and
    // whether its colour is already premultiplied. Only such a texture lets
    // its CPU copy go once a backend has uploaded it: it can read it again.
    void setSourceFile(std::string path, bool premultiplied);
    // A backend calls this once the pixels are on the GPU.
    void pixelsUploaded() const;
    [[nodiscard]] bool holdsPixels() const { return !image_.pixels.empty(); }
    // Bytes a backend holds for this texture (colour and depth/stencil storage).
    void setDeviceBytes(std::int64_t bytes) const;

    // Linear filtering when true (the default), nearest when false.
    void setAntiAliased(bool on) { antiAliased_ = on; }
    [[nodiscard]] bool isAntiAliased() const { return antiAliased_; }

    // The key the texture cache holds it under ("" when not cached).
    [[nodiscard]] const std::string& getKey() const { return key_; }
    void setKey(std::string key) { key_ = std::move(key); }

    // Backend bookkeeping; a backend may attach its data to a texture it
    // only reads from.
    [[nodiscard]] DeviceData* deviceData() const { return device_.get(); }
    void setDeviceData(std::unique_ptr<DeviceData> data) const { device_ = std::move(data); }

    // Number of textures alive (tests check that caches let go).
    [[nodiscard]] static std::int64_t liveCount();
    // Bytes of every texture alive: CPU pixels, and what backends hold.
    [[nodiscard]] static std::int64_t livePixelBytes();
    [[nodiscard]] static std::int64_t liveDeviceBytes();

protected:
    Texture2D();
    ~Texture2D() override;

private:
    void accountPixels() const;

    mutable Image image_;
    mutable std::int64_t pixelBytes_ = 0;  // counted in livePixelBytes()
    mutable std::int64_t deviceBytes_ = 0; // counted in liveDeviceBytes()
    std::string sourceFile_;
    bool sourcePremultiplied_ = false;
    mutable bool keepPixels_ = false; // read back once: kept from then on
    int width_ = 0, height_ = 0;
    bool renderTarget_ = false;
    bool depthStencil_ = false;
    bool antiAliased_ = true;
    std::string key_;
    mutable std::unique_ptr<DeviceData> device_;
};

} // namespace engine
