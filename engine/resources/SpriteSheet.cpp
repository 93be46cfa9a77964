/*
 * Turns a sprite-sheet property list into frames with uniform geometry, then answers questions
 * about them. Parsing reads the list, takes texture details from its metadata, and converts each
 * frame dict from one of several layouts; a frame that can't be read becomes a warning and does
 * not fail the sheet. Afterwards names and aliases are made unique, which the lookup by name
 * relies on. Frame sizes are stored upright, so whatever touches the atlas has to apply the
 * rotation itself.
 */
#include "engine/resources/SpriteSheet.h"

#include "engine/base/Chars.h"

#include "engine/resources/PropertyList.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>

namespace engine {
namespace {

// Braces are simply dropped, so "{{1,2},{3,4}}" and "1,2,3,4" read alike; the nesting is not
// checked. An empty part fails the whole text, which covers "", "1,,2" and a trailing comma.
std::optional<std::vector<float>> parseNumbers(std::string_view text) {
    std::vector<float> out;
    std::string cleaned;
    for (char c : text)
        if (c != '{' && c != '}') cleaned += c;
    std::string_view rest = cleaned;
    for (;;) {
        std::size_t comma = rest.find(',');
        std::string_view part = rest.substr(0, comma);
        while (!part.empty() && std::isspace(static_cast<unsigned char>(part.front())))
            part.remove_prefix(1);
        while (!part.empty() && std::isspace(static_cast<unsigned char>(part.back())))
            part.remove_suffix(1);
        if (!part.empty() && part.front() == '+') part.remove_prefix(1);
        float v = 0;
        auto [end, ec] = fromChars(part.data(), part.data() + part.size(), v);
        if (part.empty() || ec != std::errc() || end != part.data() + part.size() || !std::isfinite(v))
            return std::nullopt;
        out.push_back(v);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
        // Callers want two or four numbers, so a long list is given up once a fifth has been read
        // and more follow. Exactly five are returned, and the callers' size checks refuse them.
        if (out.size() > 4) return std::nullopt;
    }
    return out;
}

std::optional<Vec2> pointOf(const PlistValue& dict, std::string_view key) {
    // A missing key, a value that is not a string and a malformed point all come out as nullopt;
    // the caller can't tell them apart.
    auto s = dict.find(key) ? dict.find(key)->asString() : std::nullopt;
    return s ? parseSheetPoint(*s) : std::nullopt;
}

std::optional<Rect> rectOf(const PlistValue& dict, std::string_view key) {
    auto s = dict.find(key) ? dict.find(key)->asString() : std::nullopt;
    return s ? parseSheetRect(*s) : std::nullopt;
}

std::optional<std::vector<float>> numberListOf(const PlistValue& dict, std::string_view key) {
    // Reads numbers separated by whitespace, without commas or braces. An empty string gives an
    // empty list, while one bad number discards the whole list.
    auto s = dict.find(key) ? dict.find(key)->asString() : std::nullopt;
    if (!s) return std::nullopt;
    std::vector<float> out;
    std::string_view rest = *s;
    while (!rest.empty()) {
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
            rest.remove_prefix(1);
        // Trailing spaces end the list here instead of being read as a broken number.
        if (rest.empty()) break;
        if (rest.front() == '+') rest.remove_prefix(1);
        float v = 0;
        auto [end, ec] = fromChars(rest.data(), rest.data() + rest.size(), v);
        if (ec != std::errc() || !std::isfinite(v)) return std::nullopt;
        out.push_back(v);
        rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
    }
    return out;
}

// Keeps the slash, so a file name can be appended directly: "art/hero.plist" gives "art/", and a
// bare file name gives "".
std::string folderOf(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string withPngExtension(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    // A dot counts as an extension only after the last slash: "v1.2/hero" becomes "v1.2/hero.png",
    // not "v1.png".
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
        path = path.substr(0, dot);
    return std::string(path) + ".png";
}

// Reads one frame dict, choosing the layout by the keys it has.
bool readFrame(const std::string& name, const PlistValue& f, SpriteSheetFrame& out,
               std::vector<std::string>& notes) {
    out.name = name;
    // Returns false for readFrame to pass on, so the caller drops the partly filled frame and only
    // the note remains.
    auto skip = [&](const std::string& why) {
        notes.push_back("frame '" + name + "' skipped: " + why);
        return false;
    };
    if (!f.isDict()) return skip("not a dict");

    // The layouts are tried in a fixed order, and the first whose marker key exists is final: an
    // unreadable rectangle skips the frame rather than trying the next layout.
    if (f.find("textureRect")) {
        auto rect = rectOf(f, "textureRect");
        if (!rect) return skip("unreadable textureRect");
        auto size = pointOf(f, "spriteSize");
        // spriteSize takes precedence over the size inside textureRect, which is used only when
        // spriteSize is missing or unreadable.
        out.rect = {rect->origin, size ? Size{size->x, size->y} : rect->size};
        auto source = pointOf(f, "spriteSourceSize");
        out.originalSize = source ? Size{source->x, source->y} : out.rect.size;
        out.offset = pointOf(f, "spriteOffset").value_or(Vec2{});
        out.rotated = f.flag("textureRotated");
        if (const PlistValue* aliases = f.find("aliases"))
            for (const PlistValue& a : aliases->items())
                if (auto s = a.asString(); s && !s->empty()) out.aliases.emplace_back(*s);
        out.anchor = pointOf(f, "anchor");

        auto vertices = numberListOf(f, "vertices"), uv = numberListOf(f, "verticesUV");
        auto triangles = numberListOf(f, "triangles");
        // A mesh needs all three lists; if one is missing, the frame stays a quad without a note.
        if (vertices && uv && triangles && !vertices->empty()) {
            const std::size_t count = vertices->size() / 2;
            bool valid =
                vertices->size() % 2 == 0 && uv->size() == vertices->size() && triangles->size() % 3 == 0;
            // Indices must be whole numbers below the vertex count: eight coordinates make four
            // vertices, so 3 is valid and 4 rejects the mesh. Testing for t >= 0 first keeps
            // negative values out of the unsigned cast.
            for (float t : *triangles)
                valid = valid && t >= 0 && t == std::floor(t) && static_cast<std::size_t>(t) < count;
            if (valid) {
                for (std::size_t i = 0; i < count; ++i) {
                    out.vertices.push_back({(*vertices)[2 * i], (*vertices)[2 * i + 1]});
                    out.verticesUV.push_back({(*uv)[2 * i], (*uv)[2 * i + 1]});
                }
                for (float t : *triangles)
                    out.triangles.push_back(static_cast<int>(t));
            } else {
                notes.push_back("frame '" + name + "': inconsistent polygon mesh ignored, drawn as a quad");
            }
        }
    } else if (f.find("frame")) {
        auto rect = rectOf(f, "frame");
        if (!rect) return skip("unreadable frame rectangle");
        out.rect = *rect;
        auto source = pointOf(f, "sourceSize");
        out.originalSize = source ? Size{source->x, source->y} : out.rect.size;
        out.rotated = f.flag("rotated");
        if (auto offset = pointOf(f, "offset")) {
            out.offset = *offset;
        } else if (auto colour = rectOf(f, "sourceColorRect")) {
            // Offset from where the trimmed rectangle sits in the original.
            const Size& W = out.originalSize;
            // Compares the two centres, flipping y because the rectangle counts down from the top.
            // For a 40x20 trim at (10, 5) in a 100x80 original: x = 10 + 20 - 50 = -20, y = 40 -
            // (5 + 10) = 25.
            out.offset = {colour->origin.x + out.rect.size.width / 2 - W.width / 2,
                          W.height / 2 - (colour->origin.y + out.rect.size.height / 2)};
        }
    } else if (f.find("x") && f.find("width")) {
        out.rect = {static_cast<float>(f.number("x")), static_cast<float>(f.number("y")),
                    static_cast<float>(f.number("width")), static_cast<float>(f.number("height"))};
        out.offset = {static_cast<float>(f.number("offsetX")), static_cast<float>(f.number("offsetY"))};
        // The sign of an original size is ignored, and a zero falls back to the trimmed size.
        float W = std::fabs(static_cast<float>(f.number("originalWidth")));
        float H = std::fabs(static_cast<float>(f.number("originalHeight")));
        out.originalSize = {W == 0 ? out.rect.size.width : W, H == 0 ? out.rect.size.height : H};
    } else {
        return skip("no textureRect, frame or x/width keys");
    }

    // These are references into the frame, so the swap and the enlargement below change it
    // directly.
    Size& trimmed = out.rect.size;
    Size& original = out.originalSize;
    if (trimmed.width < 0 || trimmed.height < 0 || original.width < 0 || original.height < 0)
        return skip("negative size");
    if (trimmed.width > original.width || trimmed.height > original.height) {
        // From here on the trimmed size must fit in the original. Trimmed 100x80 with original
        // 60x50 is taken as swapped; trimmed 100x20 with original 60x50 is mixed, so the original
        // grows to 100x50.
        if (original.width <= trimmed.width && original.height <= trimmed.height) {
            std::swap(trimmed, original);
            notes.push_back("frame '" + name + "': trimmed and original sizes were swapped; swapped back");
        } else {
            original = {std::max(original.width, trimmed.width), std::max(original.height, trimmed.height)};
            notes.push_back("frame '" + name + "': trimmed size exceeds the original; original enlarged");
        }
    }
    return true;
}

} // namespace

std::optional<Vec2> parseSheetPoint(std::string_view text) {
    auto n = parseNumbers(text);
    // Exactly two numbers are required; a rectangle's four are not cut down to a point.
    if (!n || n->size() != 2) return std::nullopt;
    return Vec2{(*n)[0], (*n)[1]};
}

std::optional<Rect> parseSheetRect(std::string_view text) {
    auto n = parseNumbers(text);
    if (!n || n->size() != 4) return std::nullopt;
    return Rect{(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
}

// Maps a corner of the upright image to its place in the atlas, with y growing downwards. A
// rotated 30x50 frame at (10, 20) covers 50x30 there: its top left is at (60, 20), top right (60,
// 50), bottom right (10, 50) and bottom left (10, 20).
Vec2 SpriteSheetFrame::atlasCorner(Corner corner) const {
    const float x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    if (!rotated) {
        switch (corner) {
        case Corner::TopLeft:
            return {x, y};
        case Corner::TopRight:
            return {x + w, y};
        case Corner::BottomRight:
            return {x + w, y + h};
        case Corner::BottomLeft:
            return {x, y + h};
        }
    }
    switch (corner) {
    case Corner::TopLeft:
        return {x + h, y};
    case Corner::TopRight:
        return {x + h, y + w};
    case Corner::BottomRight:
        return {x, y + w};
    case Corner::BottomLeft:
        return {x, y};
    }
    // Reached only for a Corner value with no case above, rotated or not.
    return {x, y};
}

// Sizes are stored upright, so a rotated frame covers height by width in the atlas.
Rect SpriteSheetFrame::atlasRegion() const {
    return rotated ? Rect{rect.origin, {rect.size.height, rect.size.width}} : rect;
}

Rect SpriteSheetFrame::trimmedQuad() const {
    // Puts the trimmed centre at the original's centre plus the offset. With original 100x80, trim
    // 40x20 and offset (-20, 25), the origin is (50 - 20 - 20, 40 + 25 - 10) = (10, 55).
    const Size& t = rect.size;
    return {originalSize.width / 2 + offset.x - t.width / 2,
            originalSize.height / 2 + offset.y - t.height / 2, t.width, t.height};
}

std::optional<SpriteSheet> SpriteSheet::parse(std::string_view plistText, std::string_view sheetPath,
                                              std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    auto parsed = PropertyList::parse(plistText);
    if (!parsed.value) return fail("sprite sheet is not a readable property list: " + parsed.error);
    // The root and the pointers found through it refer into parsed, which therefore has to live
    // until the frames are read.
    const PlistValue& root = *parsed.value;
    const PlistValue* frames = root.find("frames");
    if (!frames || !frames->isDict()) return fail("sprite sheet has no 'frames' dict");

    SpriteSheet sheet;
    sheet.warnings = std::move(parsed.notes);
    if (const PlistValue* meta = root.find("metadata")) {
        if (auto f = meta->find("format") ? meta->find("format")->asInteger() : std::nullopt)
            sheet.format = static_cast<int>(*f);
        sheet.textureFileName = meta->text("textureFileName");
        if (sheet.textureFileName.empty()) sheet.textureFileName = meta->text("realTextureFileName");
        if (auto size = pointOf(*meta, "size")) sheet.textureSize = Size{size->x, size->y};
        sheet.premultipliedAlpha = meta->flag("premultiplyAlpha");
        sheet.pixelFormat = meta->text("pixelFormat");
    } else if (const PlistValue* texture = root.find("texture")) {
        if (texture->find("width") && texture->find("height"))
            sheet.textureSize = Size{static_cast<float>(texture->number("width")),
                                     static_cast<float>(texture->number("height"))};
    }
    const std::string folder = folderOf(sheetPath);
    // Without a name in the sheet, the texture is assumed to lie beside it under the same base
    // name: "art/hero.plist" gives "hero.png" and the path "art/hero.png". This also ensures the
    // name is not empty for front() below.
    if (sheet.textureFileName.empty())
        sheet.textureFileName = withPngExtension(sheetPath.substr(folder.size()));
    sheet.texturePath =
        sheet.textureFileName.front() == '/' ? sheet.textureFileName : folder + sheet.textureFileName;

    for (const auto& [name, value] : frames->entries()) {
        SpriteSheetFrame frame;
        if (readFrame(name, value, frame, sheet.warnings)) sheet.frames.push_back(std::move(frame));
    }
    // Frame names win over aliases; among aliases the first registration wins.
    std::set<std::string, std::less<>> names;
    // All frame names are entered before any alias is looked at, so an alias can't take the name
    // of a frame that comes later.
    for (const SpriteSheetFrame& f : sheet.frames)
        names.insert(f.name);
    for (SpriteSheetFrame& f : sheet.frames)
        std::erase_if(f.aliases, [&](const std::string& alias) {
            // The insert both tests and claims the name, so an alias is also dropped when it
            // repeats one of the same frame or equals the frame's own name.
            if (names.insert(alias).second) return false;
            sheet.warnings.push_back("alias '" + alias + "' of frame '" + f.name +
                                     "' is taken; the alias is ignored");
            return true;
        });
    return sheet;
}

const SpriteSheetFrame* SpriteSheet::find(std::string_view name) const {
    auto lookup = [&](std::string_view n) -> const SpriteSheetFrame* {
        for (const SpriteSheetFrame& f : frames) {
            if (f.name == n) return &f;
            for (const std::string& a : f.aliases)
                if (a == n) return &f;
        }
        return nullptr;
    };
    // An exact match comes first; only then is the extension taken off or added, so "hero.png" can
    // find "hero" and the reverse.
    if (auto* f = lookup(name)) return f;
    constexpr std::string_view kPng = ".png";
    // The strict comparison keeps a bare ".png" from being looked up as an empty name.
    if (name.size() > kPng.size() && name.substr(name.size() - kPng.size()) == kPng)
        return lookup(name.substr(0, name.size() - kPng.size()));
    return lookup(std::string(name) + ".png");
}

std::vector<std::string> SpriteSheet::checkAgainstTexture(int width, int height) const {
    std::vector<std::string> notes;
    // Sizes are rounded before comparing, and a sheet that states no size gets no note about it.
    // The findings are only reported; no frame is changed.
    if (textureSize &&
        (std::lround(textureSize->width) != width || std::lround(textureSize->height) != height))
        notes.push_back("sheet says the texture is " + std::to_string(std::lround(textureSize->width)) + "x" +
                        std::to_string(std::lround(textureSize->height)) + " but it is " +
                        std::to_string(width) + "x" + std::to_string(height) +
                        "; frame rectangles may not match");
    for (const SpriteSheetFrame& f : frames) {
        // Uses the region as packed, since a rotated frame's upright rectangle could wrongly
        // appear to cross an edge.
        Rect r = f.atlasRegion();
        // Half a pixel of slack for exporters that round differently.
        if (r.getMinX() < -0.5f || r.getMinY() < -0.5f || r.getMaxX() > width + 0.5f ||
            r.getMaxY() > height + 0.5f)
            notes.push_back("frame '" + f.name + "' lies outside the " + std::to_string(width) + "x" +
                            std::to_string(height) + " texture");
    }
    return notes;
}

Image extractFrame(const Image& atlas, const SpriteSheetFrame& frame) {
    Image out;
    // The output has the upright trimmed size. One that rounds to zero or exceeds the side limit
    // gives an empty image.
    out.width = static_cast<int>(std::lround(frame.rect.size.width));
    out.height = static_cast<int>(std::lround(frame.rect.size.height));
    if (out.width <= 0 || out.height <= 0 || out.width > kMaxImageSide || out.height > kMaxImageSide)
        return {};
    out.premultiplied = atlas.premultiplied;
    // The cast comes first so that the product is computed in size_t, not int. Zero filling leaves
    // pixels outside the atlas fully transparent.
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
    const long x0 = std::lround(frame.rect.origin.x), y0 = std::lround(frame.rect.origin.y);
    for (int v = 0; v < out.height; ++v)
        for (int u = 0; u < out.width; ++u) {
            // A rotated frame was turned clockwise: upright (u, v) sits at
            // column h-1-v, row u of the packed region.
            const long ax = frame.rotated ? x0 + (out.height - 1 - v) : x0 + u;
            // For a rotated frame 3 wide and 2 high, upright (0, 0) is read from column x0 + 1,
            // row y0, and upright (2, 1) from column x0, row y0 + 2.
            const long ay = frame.rotated ? y0 + u : y0 + v;
            // A frame reaching past the atlas is still extracted; the part outside keeps its
            // zeros.
            if (ax < 0 || ay < 0 || ax >= atlas.width || ay >= atlas.height) continue;
            std::memcpy(out.row(v) + u * 4, atlas.row(static_cast<int>(ay)) + ax * 4, 4);
        }
    return out;
}

} // namespace engine
