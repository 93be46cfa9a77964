/*
 * Draws the frames of each sprite sheet from a table, packs them into an atlas and returns the
 * encoded atlas together with the plist that describes it. SheetArt::add() registers one builder
 * per SheetSpec; when a builder runs, buildSheet() paints every frame with drawFrame(), finds its
 * trimmed rectangle, gives it a place in the atlas, copies the pixels there and writes the plist
 * from the same Packed records. The order of these steps matters, because each fills fields that
 * the next one reads. Each builder owns a copy of its spec and keeps its working data local.
 */
#include "tools/assetgen/SheetArt.h"

#include "tools/assetgen/PlistWriter.h"
#include "tools/assetgen/PngWriter.h"

#include <algorithm>
#include <cstdio>

namespace assetgen {
namespace {

enum class Look { Panel, Button, Coin, Title, Icon, Ribbon };

// One row of the sheets() table. Width and height are the untrimmed size in pixels, which the
// plist reports as the source size. Setting rotate stores the trimmed region on its side in the
// atlas, while the frame itself is still drawn upright.
struct FrameSpec {
    std::string name;
    int w, h;
    Look look;
    bool rotate = false;
};

struct SheetSpec {
    std::string plist;
    int format;
    std::vector<FrameSpec> frames;
};

// Frames are drawn with uneven transparent margins so that trimming moves them.
void drawFrame(const FrameSpec& f, Painter& p, int index) {
    // Position and name length choose the colour, so reordering or renaming a frame repaints it:
    // "BillPopup_Bg.png" at index 0 asks for colour 0 * 5 + 16 = 16.
    const Colour c = familyColour(index * 5 + static_cast<int>(f.name.size()));
    const double mx = 6 + (index % 3) * 5, my = 4 + (index % 2) * 9;
    // For a 420x300 frame at index 0 the margins are 6 and 4, so w = 402, h = 289 and the centre
    // is (210, 148.5). The shape stays centred across the width but sits 1.5 pixels off centre in
    // y, because the extra 3 pixels come off one side only.
    const double w = f.w - 2 * mx - 6, h = f.h - 2 * my - 3;
    const double cx = mx + 3 + w / 2, cy = my + h / 2;
    switch (f.look) {
    case Look::Panel:
        p.roundRect(cx, cy, w, h, 30);
        p.fillOutlined(palette::cream, 6, c.darker(0.3));
        p.roundRect(cx, cy + h / 2 - 30, w - 40, 40, 20);
        p.fill(c);
        break;
    case Look::Button:
        p.roundRect(cx, cy, w, h, h / 2);
        p.fillOutlined(c, 5);
        p.roundRect(cx, cy + h * 0.18, w - 24, h * 0.3, h * 0.15);
        p.fill(palette::white.withAlpha(0.35));
        break;
    case Look::Coin:
        // Taking the smaller side keeps the disc inside a frame that is not square, such as the
        // 70x160 pile.
        p.circle(cx, cy, std::min(w, h) / 2);
        p.fillOutlined(palette::gold, 5, palette::orange.darker(0.3));
        p.star(cx, cy, std::min(w, h) / 4, std::min(w, h) / 9, 5);
        p.fill(palette::orange);
        break;
    case Look::Title:
        p.roundRect(cx, cy, w, h, 20);
        p.fillOutlined(c, 5);
        break;
    case Look::Icon:
        p.roundRect(cx, cy, w, h, 18);
        p.fillOutlined(palette::white, 4, c.darker(0.2));
        p.star(cx, cy, std::min(w, h) * 0.3, std::min(w, h) * 0.13, 5);
        p.fill(c);
        break;
    case Look::Ribbon:
        p.polygon({{cx - w / 2, cy - h / 2},
                   {cx - w / 2 + 20, cy},
                   {cx - w / 2, cy + h / 2},
                   {cx + w / 2, cy + h / 2},
                   {cx + w / 2 - 20, cy},
                   {cx + w / 2, cy - h / 2}});
        p.fillOutlined(c, 4);
        break;
    }
    // The label is painted before trimming, so text reaching beyond the shape widens the trimmed
    // rectangle.
    p.label(shortName(f.name));
}

// Working record of one frame, filled in stages by buildSheet(): pixels first, then the trimmed
// rectangle, then the atlas position. tw and th stay in the upright orientation even for a rotated
// frame, so code that needs the occupied atlas area must swap them.
struct Packed {
    FrameSpec shape;
    std::vector<std::uint8_t> rgba;     // the whole untrimmed frame
    int tx = 0, ty = 0, tw = 0, th = 0; // trimmed rectangle inside the frame, y down
    int ax = 0, ay = 0;                 // atlas position of the packed region
};

// %g drops trailing zeros, so whole sizes print as {420,300} and half-pixel offsets as {0,-1.5}.
std::string fmtPoint(double a, double b) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "{%g,%g}", a, b);
    return buf;
}

std::string fmtRect(int x, int y, int w, int h) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "{{%d,%d},{%d,%d}}", x, y, w, h);
    return buf;
}

std::vector<AssetFile> buildSheet(const SheetSpec& sheet) {
    std::vector<Packed> frames;
    int index = 0;
    for (const auto& f : sheet.frames) {
        Painter p(f.w, f.h);
        drawFrame(f, p, index++);
        Packed k{f, p.rgba()};
        // The box starts inside out, so the first pixel with any alpha sets all four edges. If x1
        // is still -1 after the scan, no such pixel was found.
        int x0 = f.w, y0 = f.h, x1 = -1, y1 = -1;
        for (int y = 0; y < f.h; ++y) {
            for (int x = 0; x < f.w; ++x) {
                if (k.rgba[(static_cast<std::size_t>(y) * f.w + x) * 4 + 3] == 0) continue;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
        // A fully transparent frame becomes a 1x1 region at its top left corner, which keeps tw
        // and th positive for the packing and the plist.
        if (x1 < 0) x0 = y0 = x1 = y1 = 0;
        k.tx = x0;
        k.ty = y0;
        // Both edges are inclusive, hence the + 1: columns 9 to 410 make 402.
        k.tw = x1 - x0 + 1;
        k.th = y1 - y0 + 1;
        frames.push_back(std::move(k));
    }
    // Shelf packing, tallest regions first, 2-pixel gaps.
    std::vector<std::size_t> order(frames.size());
    // Only this index list gets sorted. The frames vector keeps the table order, and the plist
    // entries follow it.
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto regionW = [&](const Packed& k) { return k.shape.rotate ? k.th : k.tw; };
    auto regionH = [&](const Packed& k) { return k.shape.rotate ? k.tw : k.th; };
    // A stable sort leaves regions of equal height in table order, so the layout is the same on
    // every run.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return regionH(frames[a]) > regionH(frames[b]); });
    const int maxWidth = 1024;
    int x = 2, y = 2, shelf = 0, usedW = 0;
    for (std::size_t i : order) {
        Packed& k = frames[i];
        // A region 420 wide at x = 650 would need 650 + 420 + 2 = 1072, so it opens a new shelf.
        // Since heights never increase along the order, the first region on a shelf fixes its
        // height and no later one reaches into the shelf below.
        if (x + regionW(k) + 2 > maxWidth) {
            x = 2;
            y += shelf + 2;
            shelf = 0;
        }
        k.ax = x;
        k.ay = y;
        x += regionW(k) + 2;
        shelf = std::max(shelf, regionH(k));
        // x already includes the gap after the region, so usedW covers the right margin too.
        usedW = std::max(usedW, x);
    }
    // Both sides double from 64 until everything fits: a used width of 700 gives 1024. The height
    // test adds the margin under the last shelf, which the placement loop has not counted.
    int atlasW = 64, atlasH = 64;
    while (atlasW < usedW)
        atlasW *= 2;
    while (atlasH < y + shelf + 2)
        atlasH *= 2;
    std::vector<std::uint8_t> atlas(static_cast<std::size_t>(atlasW) * atlasH * 4, 0);
    for (const Packed& k : frames) {
        for (int sy = 0; sy < k.th; ++sy) {
            for (int sx = 0; sx < k.tw; ++sx) {
                // A rotated frame is turned 90 degrees clockwise: source (sx, sy) lands at (th-1-sy, sx).
                const int dx = k.shape.rotate ? k.th - 1 - sy : sx;
                // With tw = 80 and th = 250 the region covers 250x80 in the atlas: source (0, 0)
                // goes to (249, 0) and source (79, 249) to (0, 79).
                const int dy = k.shape.rotate ? sx : sy;
                const std::size_t from = (static_cast<std::size_t>(k.ty + sy) * k.shape.w + (k.tx + sx)) * 4;
                const std::size_t to = (static_cast<std::size_t>(k.ay + dy) * atlasW + (k.ax + dx)) * 4;
                std::copy_n(k.rgba.begin() + static_cast<std::ptrdiff_t>(from), 4,
                            atlas.begin() + static_cast<std::ptrdiff_t>(to));
            }
        }
    }
    // The same string names the PNG file and fills both texture entries of the plist, so the two
    // cannot drift apart.
    const std::string png = shortName(sheet.plist) + ".png";
    PlistWriter w(sheet.format == 2);
    w.beginDict("frames");
    for (const Packed& k : frames) {
        // Distance from the frame's centre to the centre of the trimmed rectangle, with y turned
        // to point up. For h = 300, ty = 7 and th = 289, oy is 150 - 151.5 = -1.5.
        const double ox = k.tx + k.tw / 2.0 - k.shape.w / 2.0;
        const double oy = k.shape.h / 2.0 - (k.ty + k.th / 2.0);
        w.beginDict(k.shape.name);
        if (sheet.format == 3) {
            w.beginArray("aliases");
            w.end();
            w.string("spriteOffset", fmtPoint(ox, oy));
            w.string("spriteSize", fmtPoint(k.tw, k.th));
            w.string("spriteSourceSize", fmtPoint(k.shape.w, k.shape.h));
            // The size is given upright even for a rotated frame; a reader has to swap it when the
            // rotated flag is set to find the area in the atlas.
            w.string("textureRect", fmtRect(k.ax, k.ay, k.tw, k.th));
            w.boolean("textureRotated", k.shape.rotate);
        } else {
            w.string("frame", fmtRect(k.ax, k.ay, k.tw, k.th));
            w.string("offset", fmtPoint(ox, oy));
            w.boolean("rotated", k.shape.rotate);
            w.string("sourceColorRect", fmtRect(k.tx, k.ty, k.tw, k.th));
            w.string("sourceSize", fmtPoint(k.shape.w, k.shape.h));
        }
        w.end();
    }
    w.end();
    w.beginDict("metadata");
    w.integer("format", sheet.format);
    if (sheet.format == 3) {
        w.string("pixelFormat", "RGBA8888");
        w.boolean("premultiplyAlpha", false);
    }
    w.string("realTextureFileName", png);
    w.string("size", fmtPoint(atlasW, atlasH));
    w.string("smartupdate", "$TexturePacker:SmartUpdate:placeholder$");
    w.string("textureFileName", png);
    w.end();
    const std::string text = w.finish();
    return {{sheet.plist, Bytes(text.begin(), text.end())}, {png, encodePng(atlasW, atlasH, atlas)}};
}

// Frame sizes must stay above what drawFrame() takes off for margins, which is up to 38 pixels in
// width and 29 in height depending on the frame's position in its list.
std::vector<SheetSpec> sheets() {
    using L = Look;
    return {
        {"BillPopupS.plist",
         2,
         {{"BillPopup_Bg.png", 420, 300, L::Panel},
          {"BillPopup_Pay.png", 180, 70, L::Button},
          {"BillPopup_Close.png", 64, 64, L::Coin},
          {"BillPopup_Ribbon.png", 90, 260, L::Ribbon, true}}},
        {"LevelComplateS.plist",
         2,
         {{"LevelComplate_Bg.png", 440, 320, L::Panel},
          {"LevelComplate_Star.png", 96, 96, L::Coin},
          {"LevelComplate_Title.png", 320, 80, L::Title},
          {"LevelComplate_Next.png", 70, 190, L::Button, true}}},
        {"DailyMissonPopupS.plist",
         3,
         {{"DailyMisson_Bg.png", 400, 340, L::Panel},
          {"DailyMisson_Claim.png", 170, 66, L::Button},
          {"DailyMisson_Tick.png", 60, 60, L::Icon},
          {"DailyMisson_Banner.png", 80, 240, L::Ribbon, true}}},
        {"SuperCoinTitleS.plist",
         2,
         {{"SuperCoin_Title.png", 360, 90, L::Title},
          {"SuperCoin_Glow.png", 120, 120, L::Coin},
          {"SuperCoin_Side.png", 60, 180, L::Ribbon, true}}},
        {"SuperCoinBtnS.plist",
         2,
         {{"SuperCoin_Btn.png", 200, 76, L::Button},
          {"SuperCoin_BtnPressed.png", 200, 76, L::Button},
          {"SuperCoin_BtnTall.png", 76, 200, L::Button, true}}},
        {"SuparCoinPopupS.plist",
         3,
         {{"SuparCoinPopup_Bg.png", 420, 360, L::Panel},
          {"SuparCoinPopup_Coin.png", 90, 90, L::Coin},
          {"SuparCoinPopup_Pile.png", 70, 160, L::Coin, true}}},
        {"DailyMissonPenalS1.plist",
         2,
         {{"DailyMissonPenal1_Row.png", 380, 90, L::Title},
          {"DailyMissonPenal1_Icon.png", 72, 72, L::Icon},
          {"DailyMissonPenal1_Bar.png", 40, 200, L::Ribbon, true}}},
        {"DailyMissonPenalS2.plist",
         2,
         {{"DailyMissonPenal2_Row.png", 380, 90, L::Title},
          {"DailyMissonPenal2_Icon.png", 72, 72, L::Icon},
          {"DailyMissonPenal2_Bar.png", 40, 200, L::Ribbon, true}}},
        {"DailyMissonPenalS3.plist",
         2,
         {{"DailyMissonPenal3_Row.png", 380, 90, L::Title},
          {"DailyMissonPenal3_Icon.png", 72, 72, L::Icon},
          {"DailyMissonPenal3_Bar.png", 40, 200, L::Ribbon, true}}},
        {"DailyMissonPenalS4.plist",
         3,
         {{"DailyMissonPenal4_Row.png", 380, 90, L::Title},
          {"DailyMissonPenal4_Icon.png", 72, 72, L::Icon},
          {"DailyMissonPenal4_Bar.png", 40, 200, L::Ribbon, true}}},
        {"OtherBtns.plist",
         2,
         {{"OtherBtn_Play.png", 160, 90, L::Button},
          {"OtherBtn_Home.png", 90, 90, L::Icon},
          {"OtherBtn_Sound.png", 90, 90, L::Icon},
          {"OtherBtn_Long.png", 80, 220, L::Button, true}}},
        {"OtherBtns1.plist",
         3,
         {{"OtherBtn1_Ok.png", 150, 80, L::Button},
          {"OtherBtn1_Info.png", 80, 80, L::Icon},
          {"OtherBtn1_Tall.png", 70, 200, L::Button, true}}},
    };
}

} // namespace

void SheetArt::add(AssetCatalog& catalog) {
    catalog.scene("Sheets");
    for (const SheetSpec& sheet : sheets()) {
        // The builder captures the spec by value, because the vector returned by sheets() is gone
        // once this loop ends.
        catalog.add(sheet.plist, AssetKind::SpriteSheet, [sheet] { return buildSheet(sheet); });
    }
}

} // namespace assetgen
