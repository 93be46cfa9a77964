// Pictures of a scene saved into the writable folder and read back: the hair
// photo the styling scene takes and the dress-up scene shows, the girl's photo
// at the end of the chain.
//
//   Snapshot shot{"HairPhoto.png", {900, 1400}};
//   shot.layers = {{hairLayer, {hair, overlay, pin1}}};  // parts of the layer, in order
//   shot.hidden = {panel};                               // none here, for the example
//   if (!takeSnapshot(shot)) ...                         // already reported
//
// Each photographed layer is drawn as if it stood at the origin at scale 1
// with no parent: one layer unit is one pixel of the picture, origin bottom
// left, whatever the layer's place on a long window, its layout scale and the
// banner squeeze of its scene or of any ancestor. Its own rotation, anchor
// and children stay as they are.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"

#include <string>
#include <vector>

namespace engine {
class Node;
class Scene;
} // namespace engine

namespace salon {

struct SnapshotLayer {
    engine::Node* layer = nullptr;
    // Descendants of the layer drawn in this order, each with its place in the
    // layer; empty draws the whole layer.
    std::vector<engine::Node*> parts;
};

struct Snapshot {
    std::string file;  // a plain name, written into the writable folder
    engine::Size size; // of the picture in pixels
    std::vector<SnapshotLayer> layers;
    // Hidden while the picture is drawn; each gets its visibility back after.
    std::vector<engine::Node*> hidden;
};

// Draws the layers in order into a transparent picture of the size (PNG with
// alpha) and writes it into the writable folder in one step, replacing an
// earlier file; the texture cached from an earlier file is dropped, so the
// next load shows the new picture. Before drawing, textures no node holds are
// released from the cache.
//
// The picture's render target is never part of the scene, so it is never
// drawn into itself. The layers keep their positions and scales; the scene of
// the first layer stands unsqueezed while the picture is drawn and afterwards
// takes the banner factor "AdScale" when that is below 1 (else its earlier
// vertical scale).
//
// False when nothing was written (no layer, a size <= 0, the picture cannot
// be read back or encoded, the folder refuses the file): said once on stderr
// and traced as "snapshot.error" (file, reason); an earlier file is kept.
bool takeSnapshot(const Snapshot& shot);

// The full path of a file in the writable folder (joined with exactly one
// '/'; a plain name in the current folder when the writable path is empty),
// or "" when no such file exists.
[[nodiscard]] std::string writableFile(const std::string& file);

// The texture of a picture saved in the writable folder, or null when the
// file is missing or does not decode. A file that exists but does not decode
// is traced once as a "note" and said on stderr; a missing one is silent
// (its absence is a normal state).
[[nodiscard]] engine::RefPtr<engine::Texture2D> loadSnapshot(const std::string& file);

} // namespace salon
