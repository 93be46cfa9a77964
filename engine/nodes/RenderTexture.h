// A picture that nodes are drawn into: a render target of a pixel size, its
// texture shown by a sprite child centred on this node's position.
//
//   target->begin();          // or beginWithClear(r, g, b, a)
//   target->render(someNode); // drawn now, with the node's current transform
//   target->end();
//   target->saveToFile("HairPhoto.png");
//
// Inside the target one world unit is one pixel, origin at its bottom left;
// render() places a node as it stands in the scene (its parent's transform to
// the world applies). Drawing goes through the director's renderer unless one
// is given.
#pragma once

#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

#include <optional>
#include <string>

namespace engine {

class Renderer;

enum class PixelFormat { RGBA8888 };

class RenderTexture : public Node {
public:
    // Null for a size <= 0.
    [[nodiscard]] static RefPtr<RenderTexture>
    create(int width, int height, PixelFormat format = PixelFormat::RGBA8888, bool depthStencil = false);

    // Sets every pixel at once (colour components 0..1, straight alpha).
    void clear(float r, float g, float b, float a);
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    // Draws the node and its children into the target (between begin and end).
    void render(Node* node);
    // Same, with the transform from the node's parent to the world given.
    void render(Node* node, const AffineTransform& parentToWorld);
    void end();
    [[nodiscard]] bool isDrawing() const { return drawing_; }

    // Writes the picture as PNG with alpha into the writable folder, replacing
    // an earlier file in one step (a reader never sees half a file). isRGBA
    // false writes it opaque. The pixels are taken now; encoding and writing
    // run on FileUtils' writer thread, and a load of the file through the
    // engine waits for them. False when the pixels could not be read; a
    // write that fails later keeps the earlier file and is reported in the
    // trace as "file.error".
    bool saveToFile(const std::string& fileName, bool isRGBA = true);
    // The pixels, top row first, straight alpha.
    [[nodiscard]] std::optional<Image> newImage();

    [[nodiscard]] Sprite* getSprite() const { return sprite_.get(); }
    [[nodiscard]] Texture2D* getTexture() const { return texture_.get(); }

    // Draws through this renderer instead of the director's.
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }

    RenderTexture();

protected:
    ~RenderTexture() override;

private:
    bool initWithSize(int width, int height, bool depthStencil);
    Renderer& renderer() const;

    RefPtr<Texture2D> texture_;
    RefPtr<Sprite> sprite_;
    Renderer* renderer_ = nullptr;
    bool drawing_ = false;
};

} // namespace engine
