/*
 * Lays out UTF-8 text and paints it into a straight-alpha RGBA image. The text becomes code
 * points, then line ranges, then pen positions at the layout size; only after that is the face
 * resized to the image's density and its glyphs drawn into coverage layers, which are composited
 * as shadow, outline, fill. Faces stay cached by path and keep the last size set on them, so a
 * render sets the size before it measures and finishes measuring before it resizes.
 */
#include "engine/resources/FontRasterizer.h"

#include "engine/resources/Utf8.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace engine {

namespace {

std::string encodeUtf8(const std::vector<char32_t>& cps, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i)
        appendUtf8(out, cps[i]);
    return out;
}

// Line breaks happen only at these two characters, so a no-break space keeps its neighbours
// together; newlines have already split the text by then.
bool isSpace(char32_t c) {
    return c == ' ' || c == '\t';
}

// One greyscale layer of the picture.
struct Coverage {
    int width = 0, height = 0;
    // Row-major, 0 for untouched and 1 for fully covered.
    std::vector<float> v;
    Coverage(int w, int h) : width(w), height(h), v(static_cast<std::size_t>(w) * h, 0.0f) {}
    float& at(int x, int y) { return v[static_cast<std::size_t>(y) * width + x]; }

    // `left` and `top` place the bitmap's corner in the layer; whatever falls outside is dropped,
    // so glyphs may hang over the edges.
    void blit(const FontFace::Bitmap& bitmap, int left, int top) {
        for (int row = 0; row < bitmap.rows; ++row) {
            const int y = top + row;
            if (y < 0 || y >= height) continue;
            const std::uint8_t* src = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
            for (int col = 0; col < bitmap.width; ++col) {
                const int x = left + col;
                if (x < 0 || x >= width) continue;
                float& dst = at(x, y);
                // The larger value wins instead of the sum, so overlapping neighbours neither pass
                // 1 nor darken where they meet.
                dst = std::max(dst, src[col] / 255.0f);
            }
        }
    }
};

// Three box passes per axis approximate a Gaussian of about `radius`.
void blur(Coverage& c, float radius) {
    // A radius of 4 gives r = 2, a window of 5 pixels; zero or negative leaves the layer
    // untouched.
    const int r = static_cast<int>(std::ceil(radius / 2));
    if (r <= 0) return;
    std::vector<float> line;
    // `index` maps (line, position) to an offset in the layer, which lets one routine run along
    // rows and columns.
    auto pass = [&](int count, int length, auto index) {
        line.resize(static_cast<std::size_t>(length));
        for (int n = 0; n < count; ++n) {
            // The results overwrite the layer in place, while the running sum must still drop
            // original values, hence the copy.
            for (int i = 0; i < length; ++i)
                line[static_cast<std::size_t>(i)] = c.v[index(n, i)];
            float sum = 0;
            // The window starts centred on pixel 0. Positions outside count as empty, so coverage
            // fades at the borders.
            for (int i = -r; i <= r; ++i)
                sum += (i >= 0 && i < length) ? line[static_cast<std::size_t>(i)] : 0;
            for (int i = 0; i < length; ++i) {
                c.v[index(n, i)] = sum / static_cast<float>(2 * r + 1);
                // Slides the window by one: with r = 2 and i = 3 it covered 1 to 5, so 6 enters
                // and 1 leaves.
                const int add = i + r + 1, drop = i - r;
                if (add < length) sum += line[static_cast<std::size_t>(add)];
                if (drop >= 0) sum -= line[static_cast<std::size_t>(drop)];
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(c.height, c.width, [&](int y, int x) { return static_cast<std::size_t>(y) * c.width + x; });
        pass(c.width, c.height, [&](int x, int y) { return static_cast<std::size_t>(y) * c.width + x; });
    }
}

struct Rgbaf {
    float r = 0, g = 0, b = 0, a = 0;
};

// Straight-alpha "over": src on top of dst.
void over(Rgbaf& dst, const Color4B& colour, float coverage) {
    const float sa = coverage * colour.a / 255.0f;
    // Also keeps the divisions below from meeting a zero alpha.
    if (sa <= 0) return;
    const float da = dst.a * (1 - sa);
    const float a = sa + da;
    // Colours are weighted by alpha and divided by the result. White at coverage 0.5 over an empty
    // pixel stays full white with alpha 0.5; over opaque black it gives 0.5 grey with alpha 1.
    dst.r = (colour.r / 255.0f * sa + dst.r * da) / a;
    dst.g = (colour.g / 255.0f * sa + dst.g * da) / a;
    dst.b = (colour.b / 255.0f * sa + dst.b * da) / a;
    dst.a = a;
}

// Clamped first, since the blur's running sum can drift slightly out of range.
std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

} // namespace

FontRasterizer::~FontRasterizer() = default;

FontRasterizer& FontRasterizer::instance() {
    static FontRasterizer rasterizer;
    return rasterizer;
}

const std::vector<std::string>& FontRasterizer::fallbackFontPaths() {
    static const std::vector<std::string> paths = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/TTF/DejaVuSans.ttf",
        "/usr/share/fonts/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf",
        "/usr/local/share/fonts/DejaVuSans.ttf",
        "/system/fonts/DroidSans.ttf",
        "/system/fonts/Roboto-Regular.ttf",
    };
    return paths;
}

// The cache owns the face and never drops an entry, so the pointer lives as long as the
// rasterizer. Failures are not remembered: a missing file is tried again on the next call. A cache
// hit leaves `error` untouched.
FontFace* FontRasterizer::face(const std::string& path, std::string* error) {
    if (auto it = faces_.find(path); it != faces_.end()) return it->second.get();
    auto f = backend_.load(path, error);
    if (!f) return nullptr;
    return faces_.emplace(path, std::move(f)).first->second.get();
}

// A successful check leaves the face in the cache, so a later render does not load it again.
bool FontRasterizer::canLoad(const std::string& fontFile) {
    return face(fontFile, nullptr) != nullptr;
}

// Gives nullopt when no face loads, a size is refused or a side would pass kMaxImageSide; lesser
// problems are corrected and reported in `warnings`.
std::optional<RenderedText> FontRasterizer::render(std::string_view utf8, const TextStyle& style) {
    RenderedText out;
    std::string why;
    FontFace* f = face(style.fontFile, &why);
    if (!f) {
        // Fallbacks are tried without an error string, so `why` keeps the reason the requested
        // font failed.
        for (const std::string& fallback : fallbackFontPaths())
            if ((f = face(fallback, nullptr))) {
                out.warnings.push_back(why + "; using " + fallback);
                out.fontUsed = fallback;
                break;
            }
        if (!f) return std::nullopt;
    } else {
        out.fontUsed = style.fontFile;
    }

    float size = style.fontSize;
    // Written as a negated range so that NaN fails it too.
    if (!(size >= 1 && size <= 1024)) {
        out.warnings.push_back("font size " + std::to_string(size) + " out of range; 24 used");
        size = 24;
    }
    // Needed even for a cached face, which may still have the size of an earlier render.
    if (!f->setSize(size)) return std::nullopt;
    const FontFace::Metrics metrics = f->metrics();
    const float ascender = metrics.ascender;
    const float descender = metrics.descender;
    float lineHeight = metrics.lineHeight;
    if (lineHeight <= 0) lineHeight = ascender - descender;
    out.lineHeight = lineHeight;

    // Advances by glyph, measured once per render.
    std::unordered_map<char32_t, std::pair<unsigned, float>> glyphs;
    // Entries hold advances at the layout size, so this must not be used once the face is resized
    // for drawing.
    auto glyphOf = [&](char32_t cp) {
        auto it = glyphs.find(cp);
        if (it != glyphs.end()) return it->second;
        const unsigned index = f->glyphIndex(cp);
        const float advance = f->advance(index);
        return glyphs.emplace(cp, std::make_pair(index, advance)).first->second;
    };
    const bool kerning = f->hasKerning();
    auto kern = [&](unsigned a, unsigned b) {
        // Index 0 marks both the start of a line and a glyph the font lacks; neither is kerned.
        if (!kerning || !a || !b) return 0.0f;
        return f->kerning(a, b);
    };
    const std::vector<char32_t> cps = decodeUtf8(utf8);
    // Adds up kerning and advances exactly as the placement loop below does, so the width used for
    // breaking and alignment matches the pen's travel.
    auto measure = [&](std::size_t from, std::size_t to) {
        float w = 0;
        unsigned previous = 0;
        for (std::size_t i = from; i < to; ++i) {
            auto [index, advance] = glyphOf(cps[i]);
            w += kern(previous, index) + advance;
            previous = index;
        }
        return w;
    };

    // Room the outline and shadow need around the glyphs.
    const float outlinePad = style.outline && !style.alphaOnly ? std::max(0.0f, style.outline->width) : 0;
    float padLeft = outlinePad, padRight = outlinePad, padTop = outlinePad, padBottom = outlinePad;
    if (style.shadow && !style.alphaOnly) {
        // Offset y points up, so a negative one needs room at the bottom. Blur 4 with offset (2,
        // -2) adds 4 left, 6 right, 4 top and 6 bottom.
        const float blurPad = std::max(0.0f, style.shadow->blur);
        padLeft += blurPad + std::max(0.0f, -style.shadow->offset.x);
        padRight += blurPad + std::max(0.0f, style.shadow->offset.x);
        padTop += blurPad + std::max(0.0f, style.shadow->offset.y);
        padBottom += blurPad + std::max(0.0f, -style.shadow->offset.y);
    }
    // Zero means no wrapping, so a box narrower than its padding is held at 1 to keep wrapping on.
    const float wrapWidth =
        style.dimensions.width > 0 ? std::max(1.0f, style.dimensions.width - padLeft - padRight) : 0;

    // Lines as [from, to) ranges of code points, trailing spaces excluded.
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    std::size_t paragraph = 0;
    // The `<=` lets text that ends in a newline produce a last, empty line.
    while (paragraph <= cps.size()) {
        std::size_t end = paragraph;
        while (end < cps.size() && cps[end] != '\n')
            ++end;
        std::size_t to = end;
        if (to > paragraph && cps[to - 1] == '\r') --to;
        std::size_t start = paragraph;
        // Each pass takes one line off the front and moves `start` forward by at least one
        // character, so the loop ends.
        while (wrapWidth > 0 && start < to && measure(start, to) > wrapWidth) {
            // The longest run from `start` ending before a space that fits.
            std::size_t breakAt = start, i = start;
            while (i < to) {
                std::size_t wordEnd = i;
                while (wordEnd < to && !isSpace(cps[wordEnd]))
                    ++wordEnd;
                // Measured from the line's start, spaces included. With words of 40, spaces of 10
                // and a limit of 100, the runs are 40, 90 and 140, so the break falls after the
                // second word.
                if (measure(start, wordEnd) > wrapWidth) break;
                breakAt = wordEnd;
                i = wordEnd;
                while (i < to && isSpace(cps[i]))
                    ++i;
            }
            // At least one character is taken even if it is too wide by itself; otherwise `start`
            // would never move.
            if (breakAt == start) {
                // One word wider than the line: break it between characters.
                breakAt = start + 1;
                while (breakAt < to && measure(start, breakAt + 1) <= wrapWidth)
                    ++breakAt;
            }
            std::size_t lineEnd = breakAt;
            while (lineEnd > start && isSpace(cps[lineEnd - 1]))
                --lineEnd;
            lines.emplace_back(start, lineEnd);
            start = breakAt;
            while (start < to && isSpace(cps[start]))
                ++start;
        }
        // The rest of the paragraph; an empty paragraph adds an empty range, which keeps the
        // height of a blank line.
        std::size_t lineEnd = to;
        while (lineEnd > start && isSpace(cps[lineEnd - 1]))
            --lineEnd;
        lines.emplace_back(start, lineEnd);
        if (end >= cps.size()) break;
        paragraph = end + 1;
    }
    if (cps.empty()) lines.clear();

    float widest = 0;
    for (auto [from, to] : lines)
        widest = std::max(widest, measure(from, to));
    // The last line counts only its ascender and descender: three lines of height 20 with 15 and
    // -4 make 2 * 20 + 19 = 59.
    const float blockHeight =
        lines.empty() ? 0 : lineHeight * static_cast<float>(lines.size() - 1) + ascender - descender;
    const float width =
        style.dimensions.width > 0 ? style.dimensions.width : std::ceil(widest + padLeft + padRight);
    const float height =
        style.dimensions.height > 0 ? style.dimensions.height : std::ceil(blockHeight + padTop + padBottom);
    // Without a box to fill, the result has no picture but still carries the font used, the line
    // height and any warnings.
    if (lines.empty() && (width <= 0 || height <= 0)) return out;
    if (width > kMaxImageSide || height > kMaxImageSide) return std::nullopt;
    const int W = std::max(1, static_cast<int>(std::ceil(width)));
    const int H = std::max(1, static_cast<int>(std::ceil(height)));
    out.size = {static_cast<float>(W), static_cast<float>(H)};

    float ppu = style.pixelsPerUnit;
    if (!(ppu > 0 && ppu < 1e4f)) {
        out.warnings.push_back("pixels per unit " + std::to_string(ppu) + " out of range; 1 used");
        ppu = 1;
    }
    // One factor serves both sides, so the proportions hold: with a limit of 1000, a side of 500
    // lowers a density of 3 to 2.
    ppu = std::min({ppu, static_cast<float>(kMaxImageSide) / static_cast<float>(W),
                    static_cast<float>(kMaxImageSide) / static_cast<float>(H)});
    out.pixelsPerUnit = ppu;
    // Float noise in size * density must not add a column of nothing.
    auto pixels = [ppu](int units) {
        // A product of 110.0002 gives 110 pixels, one of 110.3 gives 111.
        return std::max(1, static_cast<int>(std::ceil(static_cast<float>(units) * ppu - 1e-3f)));
    };
    const int PW = pixels(W), PH = pixels(H);

    const float innerWidth = static_cast<float>(W) - padLeft - padRight;
    const float innerHeight = static_cast<float>(H) - padTop - padBottom;
    const float blockTop = padTop + (style.vAlign == TextVAlign::Top      ? 0
                                     : style.vAlign == TextVAlign::Center ? (innerHeight - blockHeight) / 2
                                                                          : innerHeight - blockHeight);

    // Layout first, at the layout size: the pen position of every glyph.
    struct Placed {
        unsigned index;
        float pen;
    };
    // Indexed like `lines` and `out.lines`; the drawing loop relies on the three matching.
    std::vector<std::vector<Placed>> placed(lines.size());
    for (std::size_t n = 0; n < lines.size(); ++n) {
        auto [from, to] = lines[n];
        const float lineWidth = measure(from, to);
        RenderedText::Line line;
        line.text = encodeUtf8(cps, from, to);
        line.width = lineWidth;
        line.left = padLeft + (style.hAlign == TextHAlign::Left     ? 0
                               : style.hAlign == TextHAlign::Center ? (innerWidth - lineWidth) / 2
                                                                    : innerWidth - lineWidth);
        line.baseline = blockTop + ascender + lineHeight * static_cast<float>(n);
        // The descender is negative, so this is the line's lower edge: baseline 55 with -4 reaches
        // 59, clipped at a height of 58 but not at 59.
        if (line.baseline - descender > static_cast<float>(H) + 0.5f) out.clipped = true;

        float pen = line.left;
        unsigned previous = 0;
        for (std::size_t i = from; i < to; ++i) {
            auto [index, advance] = glyphOf(cps[i]);
            // Kerning shifts this glyph, so it comes before the position is stored; the advance
            // moves only the next one.
            pen += kern(previous, index);
            previous = index;
            placed[n].push_back({index, pen});
            pen += advance;
        }
        out.lines.push_back(std::move(line));
    }

    // Then the glyphs at the image's size, where the layout put them.
    if (ppu != 1 && !f->setSize(size * ppu)) return std::nullopt;
    // The face may now be at the drawing size, so from here on only stored pens and baselines are
    // used, scaled by the density.
    Coverage fill(PW, PH), stroke(PW, PH);
    FontFace::Bitmap bitmap;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        // Rounded once per line, so its glyphs all stand on the same pixel row.
        const int baseline = static_cast<int>(std::lround(out.lines[n].baseline * ppu));
        for (const Placed& glyphAt : placed[n]) {
            const int x = static_cast<int>(std::lround(glyphAt.pen * ppu));
            // The stroke must be copied out before the fill is rendered, because both calls reuse
            // `bitmap` and a face may reuse the buffer behind it.
            if (outlinePad > 0 && f->render(glyphAt.index, outlinePad * ppu, bitmap))
                stroke.blit(bitmap, x + bitmap.left, baseline - bitmap.top);
            if (f->render(glyphAt.index, 0, bitmap))
                fill.blit(bitmap, x + bitmap.left, baseline - bitmap.top);
        }
    }

    std::optional<Coverage> shadow;
    if (style.shadow && !style.alphaOnly) {
        // Made after all glyphs are drawn, as it copies the finished fill and stroke layers.
        shadow.emplace(PW, PH);
        const int dx = static_cast<int>(std::lround(style.shadow->offset.x * ppu));
        // The sign flips because offsets point up while rows run down: offset (2, -2) at density 1
        // makes pixel (10, 10) read from (8, 8).
        const int dy = static_cast<int>(std::lround(-style.shadow->offset.y * ppu));
        for (int y = 0; y < PH; ++y)
            for (int x = 0; x < PW; ++x) {
                const int sx = x - dx, sy = y - dy;
                if (sx < 0 || sy < 0 || sx >= PW || sy >= PH) continue;
                shadow->at(x, y) = std::max(fill.at(sx, sy), stroke.at(sx, sy));
            }
        blur(*shadow, style.shadow->blur * ppu);
    }

    Image& image = out.image;
    image.width = PW;
    image.height = PH;
    image.pixels.assign(static_cast<std::size_t>(PW) * PH * 4, 0);
    for (int y = 0; y < PH; ++y) {
        std::uint8_t* row = image.row(y);
        for (int x = 0; x < PW; ++x, row += 4) {
            if (style.alphaOnly) {
                row[0] = row[1] = row[2] = 255;
                row[3] = toByte(fill.at(x, y));
                continue;
            }
            Rgbaf px;
            // Painted back to front; each call lays its colour over what is already there.
            if (shadow) over(px, style.shadow->colour, shadow->at(x, y));
            if (outlinePad > 0) over(px, style.outline->colour, stroke.at(x, y));
            over(px, style.colour, fill.at(x, y));
            row[0] = toByte(px.r);
            row[1] = toByte(px.g);
            row[2] = toByte(px.b);
            row[3] = toByte(px.a);
        }
    }
    return out;
}

} // namespace engine
