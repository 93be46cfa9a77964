/*
 * Draws chosen layers or parts of them into an off-screen target, stores the result as a PNG in
 * the writable folder and loads such pictures back as textures. takeSnapshot checks the request,
 * evens out the scene's vertical scale, lets drawPicture render, and restores the scene before it
 * encodes and writes. Layers and hidden nodes are changed only for the drawing and put back
 * afterwards. Saving and loading share the texture cache under the file's full path, so a save has
 * to drop the old entry.
 */
#include "frame/Snapshot.h"

#include "app/SettingsKeys.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Trace.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/render/TextureCache.h"
#include "engine/resources/Image.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/store/UserDefault.h"

#include <cmath>
#include <iostream>
#include <set>
#include <span>
#include <utility>

namespace salon {

namespace {

// Returns false in every case, so a caller can report and leave in one statement.
bool fail(const std::string& file, const std::string& reason) {
    std::cerr << "salon: cannot save " << file << " in the writable folder (" << reason
              << "); an earlier picture stays as it was\n";
    engine::Trace::line("snapshot.error").str("file", file).str("reason", reason);
    return false;
}

// The transform from the layer's own space to the part's parent, walking up
// from the part; nullopt when the part does not lie under the layer.
std::optional<engine::AffineTransform> placeInLayer(const engine::Node* layer, const engine::Node* part) {
    engine::AffineTransform toLayer = engine::AffineTransform::identity();
    for (const engine::Node* node = part->getParent(); node; node = node->getParent()) {
        if (node == layer) return toLayer;
        // Each ancestor is multiplied on the left, so the outermost one applies last: for layer >
        // A > B > part the result is A * B. A direct child of the layer gets the identity. The
        // part's own transform is not included.
        toLayer = node->getNodeToParentTransform() * toLayer;
    }
    return std::nullopt;
}

// A layer placed at the origin at scale 1 for the picture, back where it was
// when this goes out of scope.
class AtOrigin {
public:
    explicit AtOrigin(engine::Node* layer)
        : layer_(layer), position_(layer->getPosition()), scaleX_(layer->getScaleX()),
          scaleY_(layer->getScaleY()) {
        layer_->setPosition(0, 0);
        layer_->setScale(1);
    }
    // Runs at the end of each loop pass in drawPicture, also when the pass is cut short by
    // `continue`.
    ~AtOrigin() {
        layer_->setPosition(position_);
        layer_->setScaleX(scaleX_);
        layer_->setScaleY(scaleY_);
    }
    AtOrigin(const AtOrigin&) = delete;
    AtOrigin& operator=(const AtOrigin&) = delete;

private:
    engine::Node* layer_;
    engine::Vec2 position_;
    float scaleX_, scaleY_;
};

std::optional<engine::Image> drawPicture(const Snapshot& shot, std::string* why) {
    const int width = static_cast<int>(std::lround(shot.size.width));
    const int height = static_cast<int>(std::lround(shot.size.height));
    // Clipping nodes in the photographed layers need a stencil.
    auto target = engine::RenderTexture::create(width, height, engine::PixelFormat::RGBA8888, true);
    // Tested before any node is hidden, so this early return has nothing to put back.
    if (!target) {
        *why = "no render target of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        return std::nullopt;
    }

    // Stores each node's own visibility, so one that was hidden before the picture stays hidden
    // after it.
    std::vector<std::pair<engine::Node*, bool>> shown;
    shown.reserve(shot.hidden.size());
    for (engine::Node* node : shot.hidden) {
        if (!node) continue;
        shown.emplace_back(node, node->isVisible());
        node->setVisible(false);
    }

    target->beginWithClear(0, 0, 0, 0);
    for (const SnapshotLayer& entry : shot.layers) {
        if (!entry.layer) continue;
        AtOrigin placed(entry.layer);
        if (entry.parts.empty()) {
            target->render(entry.layer, engine::AffineTransform::identity());
            continue;
        }
        // Read while `placed` holds the layer at the origin with scale 1; taken earlier, it would
        // carry the layer's on-screen offset into the picture.
        const engine::AffineTransform layerToPicture = entry.layer->getNodeToParentTransform();
        for (engine::Node* part : entry.parts) {
            if (!part) continue;
            // A part that does not lie under its layer is left out without an error.
            if (auto place = placeInLayer(entry.layer, part)) target->render(part, layerToPicture * *place);
        }
    }
    target->end();

    // Visibility comes back before the picture is read, so a failed read leaves no node hidden.
    for (auto& [node, visible] : shown)
        node->setVisible(visible);

    auto image = target->newImage();
    if (!image) *why = "the picture cannot be read back";
    return image;
}

} // namespace

bool takeSnapshot(const Snapshot& shot) {
    const std::string& file = shot.file;
    if (file.empty()) return fail("(no name)", "the picture has no file name");
    const engine::Node* first = nullptr;
    for (const SnapshotLayer& entry : shot.layers)
        if (entry.layer && !first) first = entry.layer;
    if (!first) return fail(file, "nothing to photograph");
    // The negated form also turns away NaN sizes.
    if (!(shot.size.width >= 1 && shot.size.height >= 1)) return fail(file, "the picture has no size");

    engine::TextureCache::instance().removeUnusedTextures();
    engine::Scene* scene = first->getScene();
    const float squeeze = scene ? scene->getScaleY() : 1.0f;
    if (scene) scene->setScaleY(1);

    std::string why;
    auto image = drawPicture(shot, &why);

    // Done before the checks on the image, so the scene gets its scale back even when drawing
    // failed. A stored factor of 0.9 is applied as 0.9; with 0, or with 1 and above, the scale
    // found before the picture returns.
    if (scene) {
        const float adScale = engine::UserDefault::instance().getFloatForKey(keys::AdScale);
        // An absent or broken factor (0 or less) would flatten the scene.
        scene->setScaleY(adScale > 0 && adScale < 1 ? adScale : squeeze);
    }

    if (!image) return fail(file, why);
    auto png = engine::encodePng(*image, &why);
    if (!png) return fail(file, "the picture does not encode: " + why);
    engine::FileUtils& files = engine::FileUtils::instance();
    if (!files.writeFile(file, std::span<const std::uint8_t>(*png)))
        return fail(file, "the file cannot be written at " + files.writablePathFor(file));
    // loadSnapshot asks the cache first and would go on returning the previous picture if this
    // entry stayed.
    engine::TextureCache::instance().removeTextureForKey(files.writablePathFor(file));
    return true;
}

// Gives the full path of an existing file, or an empty string when the name is empty or no such
// file is there.
std::string writableFile(const std::string& file) {
    engine::FileUtils& files = engine::FileUtils::instance();
    if (file.empty()) return {};
    const std::string path = files.writablePathFor(file);
    return files.fileSystem().isFile(path) ? path : std::string();
}

engine::RefPtr<engine::Texture2D> loadSnapshot(const std::string& file) {
    const std::string path = writableFile(file);
    if (path.empty()) return nullptr;
    engine::TextureCache& cache = engine::TextureCache::instance();
    if (auto cached = cache.getTextureForKey(path)) return cached;

    engine::FileUtils& files = engine::FileUtils::instance();
    auto read = files.fileSystem().readFile(path, engine::FileUtils::kMaxAssetBytes);
    // This reason stands when reading fails; decodePng receives the string to put its own in.
    std::string why = "it cannot be read";
    if (read.status == engine::FileSystem::ReadStatus::ok) {
        auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(read.data.data()), read.data.size());
        if (auto image = engine::decodePng(bytes, &why)) return cache.addImage(std::move(*image), path);
    }
    // Said once per file and run: a scene that asks again gets the same answer.
    static std::set<std::string> said;
    if (said.insert(path).second) {
        const std::string text =
            file + " in the writable folder does not decode (" + why + "); drawn pictures are shown instead";
        std::cerr << "salon: " << text << "\n";
        engine::Trace::line("note").str("text", text);
    }
    return nullptr;
}

} // namespace salon
