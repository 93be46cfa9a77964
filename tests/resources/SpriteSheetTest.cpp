/*
 * Checks how sprite sheet plists become SpriteSheet objects and how their frames map to atlas
 * pixels. Text goes through SpriteSheet::parse, which normalises several layouts of frame keys
 * into one form, with sizes stored upright even for rotated frames. A fault in one frame is
 * repaired or costs that frame or its mesh and leaves a warning, whereas a document without a
 * usable frames dict is an error. The later tests build SpriteSheetFrame by hand to check its
 * geometry and the pixel copy in extractFrame, then compare parsed frames with a real texture
 * size.
 */
#include "engine/resources/SpriteSheet.h"
#include "Fixtures.h"

#include <gtest/gtest.h>

#include <cstring>

using engine::Rect;
using engine::Size;
using engine::SpriteSheet;
using engine::SpriteSheetFrame;
using engine::Vec2;

namespace {

// Supplies the root dict, so the bodies passed in are bare key and value pairs.
std::string plist(const std::string& body) {
    return fixtures::plistDocument("<dict>" + body + "</dict>");
}

// The rect combines the frame's position in the atlas with its upright size, so for a rotated
// frame the width and height are not those of the area covered in the atlas.
struct FrameExpectation {
    Rect rect;
    bool rotated;
    Vec2 offset;
    Size original;
};

struct SheetCase {
    const char* name;
    std::string text;
    // Expected to be -1 when the document has no format key, as in the first case.
    int format;
    // When the sheet names no texture, the expected name is that of the plist with a png
    // extension: ui/sheet.plist gives sheet.png.
    std::string texture;
    FrameExpectation frame; // of "hero.png"
};

// Rows fill SheetCase by position, so field order matters. In the first, an original size of -34
// by 0 becomes 34 by 40: the sign is dropped and the zero falls back to the frame's height. In
// format 3 the textureRect is 40 by 30 as it lies in the atlas, yet the expected size is the
// upright 30 by 40. The last row declares format 3 but uses the older frame keys: the keys decide
// how the frame is read, while the declared number is still reported.
std::vector<SheetCase> sheetCases() {
    return {
        {"format 0 (numbers, root texture dict, negative original)",
         plist("<key>texture</key><dict><key>width</key><integer>256</integer><key>height</key><integer>128</"
               "integer>"
               "</dict><key>frames</key><dict><key>hero.png</key><dict>"
               "<key>x</key><integer>10</integer><key>y</key><integer>20</integer>"
               "<key>width</key><integer>30</integer><key>height</key><integer>40</integer>"
               "<key>offsetX</key><real>1.5</real><key>offsetY</key><real>-2</real>"
               "<key>originalWidth</key><integer>-34</integer><key>originalHeight</key><integer>0</integer>"
               "</dict></dict>"),
         -1,
         "sheet.png",
         {{10, 20, 30, 40}, false, {1.5f, -2}, {34, 40}}},
        {"format 1 (strings, no rotation)",
         plist("<key>frames</key><dict><key>hero.png</key><dict>"
               "<key>frame</key><string>{{10,20},{30,40}}</string><key>offset</key><string>{1.5,-2}</string>"
               "<key>sourceSize</key><string>{34,44}</string></dict></dict>"
               "<key>metadata</key><dict><key>format</key><integer>1</integer>"
               "<key>textureFileName</key><string>atlas.png</string></dict>"),
         1,
         "atlas.png",
         {{10, 20, 30, 40}, false, {1.5f, -2}, {34, 44}}},
        {"format 2 (rotated, spaces in geometry, real texture name only)",
         plist("<key>frames</key><dict><key>hero.png</key><dict>"
               "<key>frame</key><string>{{252, 1},{ 30, 40 }}</string><key>offset</key><string>{ 0.5, -37.5 "
               "}</string>"
               "<key>rotated</key><true/><key>sourceColorRect</key><string>{{2,-35},{30,40}}</string>"
               "<key>sourceSize</key><string>{ 31, 105 }</string></dict></dict>"
               "<key>metadata</key><dict><key>format</key><integer>2</integer>"
               "<key>realTextureFileName</key><string>real.png</string><key>size</key><string>{512,256}</"
               "string>"
               "</dict>"),
         2,
         "real.png",
         {{252, 1, 30, 40}, true, {0.5f, -37.5f}, {31, 105}}},
        {"format 2 without offset: derived from sourceColorRect",
         plist("<key>frames</key><dict><key>hero.png</key><dict>"
               "<key>frame</key><string>{{0,0},{30,40}}</string><key>rotated</key><false/>"
               "<key>sourceColorRect</key><string>{{5,3},{30,40}}</string>"
               "<key>sourceSize</key><string>{50,60}</string></dict></dict>"
               "<key>metadata</key><dict><key>format</key><integer>2</integer></dict>"),
         2,
         "sheet.png",
         // ox = 5 + 15 - 25, oy = 30 - (3 + 20)
         {{0, 0, 30, 40}, false, {-5, 7}, {50, 60}}},
        {"format 3 (textureRect, spriteSize, rotated)",
         plist("<key>frames</key><dict><key>hero.png</key><dict>"
               "<key>aliases</key><array><string>alias.png</string></array>"
               "<key>spriteOffset</key><string>{1,2}</string><key>spriteSize</key><string>{30,40}</string>"
               "<key>spriteSourceSize</key><string>{32,46}</string>"
               "<key>textureRect</key><string>{{7,9},{40,30}}</string><key>textureRotated</key><true/>"
               "</dict></dict><key>metadata</key><dict><key>format</key><integer>3</integer>"
               "<key>pixelFormat</key><string>RGBA8888</string><key>premultiplyAlpha</key><true/>"
               "<key>textureFileName</key><string>three.png</string><key>size</key><string>{128,128}</string>"
               "<key>smartupdate</key><string>$TexturePacker:SmartUpdate:abc$</string></dict>"),
         3,
         "three.png",
         {{7, 9, 30, 40}, true, {1, 2}, {32, 46}}},
        {"format key disagreeing with the frame keys",
         plist("<key>frames</key><dict><key>hero.png</key><dict>"
               "<key>frame</key><string>{{1,2},{3,4}}</string><key>offset</key><string>{0,0}</string>"
               "<key>sourceSize</key><string>{3,4}</string></dict></dict>"
               "<key>metadata</key><dict><key>format</key><integer>3</integer></dict>"),
         3,
         "sheet.png",
         {{1, 2, 3, 4}, false, {0, 0}, {3, 4}}},
    };
}

TEST(SpriteSheet, EveryFormatVersion) {
    for (const SheetCase& c : sheetCases()) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto sheet = SpriteSheet::parse(c.text, "ui/sheet.plist", &error);
        ASSERT_TRUE(sheet) << error;
        EXPECT_EQ(sheet->format, c.format);
        EXPECT_EQ(sheet->textureFileName, c.texture);
        // The texture is looked for beside the plist, so the plist's directory is put in front of
        // the name.
        EXPECT_EQ(sheet->texturePath, "ui/" + c.texture);
        // One frame is expected even in the format 3 case, whose alias is a second name and not a
        // second frame.
        ASSERT_EQ(sheet->frames.size(), 1u);
        const SpriteSheetFrame& f = sheet->frames[0];
        EXPECT_EQ(f.name, "hero.png");
        EXPECT_EQ(f.rect, c.frame.rect);
        EXPECT_EQ(f.rotated, c.frame.rotated);
        EXPECT_EQ(f.offset, c.frame.offset);
        EXPECT_EQ(f.originalSize, c.frame.original);
    }
}

TEST(SpriteSheet, Format3MetadataAliasesAnchorAndMesh) {
    // Frame "a" claims the alias "b", which is also the name of a real frame, and the mesh of "b"
    // has two vertices but an index of 5. Both faults are meant to leave the sheet usable.
    auto sheet = SpriteSheet::parse(
        plist("<key>frames</key><dict>"
              "<key>a</key><dict><key>aliases</key><array><string>a2</string><string>b</string></array>"
              "<key>anchor</key><string>{0.25,0.75}</string>"
              "<key>spriteOffset</key><string>{0,0}</string><key>spriteSize</key><string>{4,4}</string>"
              "<key>spriteSourceSize</key><string>{4,4}</string><key>textureRect</key><string>{{0,0},{4,4}}</"
              "string>"
              "<key>textureRotated</key><false/>"
              "<key>vertices</key><string>0 0 4 0 4 4 0 4</string>"
              "<key>verticesUV</key><string>10 10 14 10 14 14 10 14</string>"
              "<key>triangles</key><string>0 1 2 0 2 3</string></dict>"
              "<key>b</key><dict><key>spriteSize</key><string>{2,2}</string>"
              "<key>spriteSourceSize</key><string>{2,2}</string><key>textureRect</key><string>{{8,0},{2,2}}</"
              "string>"
              "<key>vertices</key><string>0 0 1 1</string><key>verticesUV</key><string>0 0 1 1</string>"
              "<key>triangles</key><string>0 1 5</string></dict>"
              "</dict><key>metadata</key><dict><key>format</key><integer>3</integer>"
              "<key>premultiplyAlpha</key><true/><key>pixelFormat</key><string>RGBA4444</string></dict>"),
        "sheet.plist");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->premultipliedAlpha);
    EXPECT_EQ(sheet->pixelFormat, "RGBA4444");
    // A plist path without a directory gives a bare texture name, with no slash in front.
    EXPECT_EQ(sheet->texturePath, "sheet.png");
    // An alias leads to the frame that lists it, so the frame found carries its own name and not
    // the one asked for.
    const SpriteSheetFrame* a = sheet->find("a2");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name, "a");
    ASSERT_TRUE(a->anchor);
    EXPECT_EQ(*a->anchor, Vec2(0.25f, 0.75f));
    // The mesh strings are flat lists of numbers read in pairs: eight numbers make four points,
    // and the third UV pair is 14 14.
    EXPECT_EQ(a->vertices.size(), 4u);
    EXPECT_EQ(a->verticesUV[2], Vec2(14, 14));
    EXPECT_EQ(a->triangles, (std::vector<int>{0, 1, 2, 0, 2, 3}));
    // "b" is a frame of its own: the alias does not take it over.
    EXPECT_EQ(sheet->find("b")->name, "b");
    EXPECT_EQ(sheet->find("a")->aliases, std::vector<std::string>{"a2"});
    // b's triangle index 5 is out of range: mesh dropped, quad kept.
    EXPECT_TRUE(sheet->find("b")->vertices.empty());
    // Exactly the two faults above are reported: the bad mesh and the taken alias.
    ASSERT_EQ(sheet->warnings.size(), 2u);
    // The order is fixed as well: the mesh warning of the second frame comes before the alias
    // warning of the first, as a clash can only be judged once the other frame names are known.
    EXPECT_NE(sheet->warnings[0].find("mesh"), std::string::npos) << sheet->warnings[0];
    EXPECT_NE(sheet->warnings[1].find("alias 'b'"), std::string::npos) << sheet->warnings[1];
}

TEST(SpriteSheet, LookupAddsOrRemovesPngExtension) {
    auto sheet = SpriteSheet::parse(
        plist("<key>frames</key><dict>"
              "<key>ui/button.png</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>"
              "<key>icon</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict></dict>"),
        "s.plist");
    ASSERT_TRUE(sheet);
    // Only the extension is flexible. The folder is part of the name, so button.png does not find
    // ui/button.png, and an empty query finds nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"ui/button.png", "ui/button.png"},
        {"ui/button", "ui/button.png"},
        {"icon", "icon"},
        {"icon.png", "icon"},
        {"button.png", nullptr},
        {"", nullptr},
    };
    for (auto [query, found] : cases) {
        const SpriteSheetFrame* f = sheet->find(query);
        if (!found)
            EXPECT_EQ(f, nullptr) << query;
        else
            EXPECT_TRUE(f && f->name == found) << query;
    }
}

TEST(SpriteSheet, RepairsLooseWritersAndSkipsBrokenFrames) {
    // Two frames can be repaired and five cannot: a rect with too few numbers, one with letters, a
    // dict with no known keys, an entry that is not a dict, and a negative width.
    auto sheet = SpriteSheet::parse(
        plist("<key>frames</key><dict>"
              "<key>swapped</key><dict><key>spriteSize</key><string>{40,50}</string>"
              "<key>spriteSourceSize</key><string>{30,40}</string>"
              "<key>textureRect</key><string>{{0,0},{30,40}}</string></dict>"
              "<key>bigger</key><dict><key>frame</key><string>{{0,0},{10,50}}</string>"
              "<key>sourceSize</key><string>{20,20}</string></dict>"
              "<key>badRect</key><dict><key>frame</key><string>{{0,0},{10}}</string></dict>"
              "<key>garbage</key><dict><key>frame</key><string>{{a,b},{c,d}}</string></dict>"
              "<key>noKeys</key><dict><key>something</key><string>x</string></dict>"
              "<key>notDict</key><string>x</string>"
              "<key>negative</key><dict><key>frame</key><string>{{0,0},{-4,4}}</string></dict>"
              "</dict>"),
        "s.plist");
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->frames.size(), 2u);
    const SpriteSheetFrame* swapped = sheet->find("swapped");
    ASSERT_NE(swapped, nullptr);
    // The file gives a sprite size of 40 by 50 inside a source of 30 by 40, which cannot hold it.
    // The textureRect is 30 by 40 too, so the two sizes are taken as exchanged and swapped back.
    EXPECT_EQ(swapped->rect.size, Size(30, 40));
    EXPECT_EQ(swapped->originalSize, Size(40, 50));
    // The original size grows on each axis until the frame fits: width stays 20 against 10, height
    // goes from 20 to 50.
    EXPECT_EQ(sheet->find("bigger")->originalSize, Size(20, 50));
    // Seven entries, seven warnings: repaired frames are reported as well as skipped ones.
    EXPECT_EQ(sheet->warnings.size(), 7u);
}

TEST(SpriteSheet, NotASheetIsAnError) {
    // Unlike a broken frame, these leave no sheet to return, so the result must be empty and the
    // error text filled in.
    const std::pair<const char*, std::string> cases[] = {
        {"not a plist", "hello"},
        {"no frames", plist("<key>metadata</key><dict/>")},
        {"frames not a dict", plist("<key>frames</key><array/>")},
        {"binary", "bplist00"},
    };
    for (const auto& [name, text] : cases) {
        std::string error;
        EXPECT_FALSE(SpriteSheet::parse(text, "s.plist", &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

TEST(SpriteSheet, GeometryStrings) {
    EXPECT_EQ(engine::parseSheetRect("{{252, 1},{251, 181}}"), Rect(252, 1, 251, 181));
    EXPECT_EQ(engine::parseSheetPoint("{ 3, 4 }"), Vec2(3, 4));
    EXPECT_EQ(engine::parseSheetPoint("{0.5,-37.5}"), Vec2(0.5f, -37.5f));
    EXPECT_EQ(engine::parseSheetPoint("{+1,2}"), Vec2(1, 2));
    // Spaces and a leading plus are accepted above, but the shape is strict: a point is exactly
    // two finite numbers in one pair of braces, with no empty or trailing item.
    for (const char* bad :
         {"", "{}", "{1}", "{1,2,3}", "{{1,2},{3,4}}", "{1,,2}", "{1,x}", "{1,2,}", "{nan,1}"})
        EXPECT_FALSE(engine::parseSheetPoint(bad)) << bad;
    // A rect is exactly two complete pairs, so a lone point, a third pair or a pair with one
    // number is refused.
    for (const char* bad : {"{1,2}", "{{1,2},{3,4},{5,6}}", "{{1,2},{3}}"})
        EXPECT_FALSE(engine::parseSheetRect(bad));
}

TEST(SpriteSheetFrame, TrimmedQuadAndCornersFollowTheLayout) {
    SpriteSheetFrame f;
    f.rect = {100, 50, 30, 40};
    f.originalSize = {50, 60};
    f.offset = {-5, 7}; // trimmed rectangle at (5,3) from the top left of the original
    // The offset runs from the centre of the original to the centre of the trimmed rectangle, with
    // y upwards. The centre is (25 - 5, 30 + 7) = (20, 37); taking off half of 30 by 40 gives (5,
    // 17), measured from the bottom left. The top edge is then at 57, which is 3 below the top of
    // 60.
    EXPECT_EQ(f.trimmedQuad(), Rect(5, 17, 30, 40));

    using C = SpriteSheetFrame::Corner;
    // Atlas coordinates have y downwards, unlike trimmedQuad, so the bottom corners have the
    // larger y.
    const std::pair<C, Vec2> upright[] = {{C::TopLeft, {100, 50}},
                                          {C::TopRight, {130, 50}},
                                          {C::BottomRight, {130, 90}},
                                          {C::BottomLeft, {100, 90}}};
    for (auto [corner, at] : upright)
        EXPECT_EQ(f.atlasCorner(corner), at);
    EXPECT_EQ(f.atlasRegion(), Rect(100, 50, 30, 40));
    f.rotated = true;
    // A clockwise turn moves the picture's top left to the top right of its atlas area, and its
    // top edge then runs down the right side from (140, 50) to (140, 80).
    const std::pair<C, Vec2> turned[] = {{C::TopLeft, {140, 50}},
                                         {C::TopRight, {140, 80}},
                                         {C::BottomRight, {100, 80}},
                                         {C::BottomLeft, {100, 50}}};
    for (auto [corner, at] : turned)
        EXPECT_EQ(f.atlasCorner(corner), at);
    // The origin stays put and only width and height trade places; rect itself still holds the
    // upright 30 by 40.
    EXPECT_EQ(f.atlasRegion(), Rect(100, 50, 40, 30));
}

TEST(SpriteSheetFrame, RotatedFrameExtractsUpright) {
    // A 3 x 2 picture packed turned clockwise at (4, 1) in a 10 x 8 atlas.
    engine::Image picture = fixtures::patternImage(3, 2);
    engine::Image atlas;
    atlas.width = 10;
    atlas.height = 8;
    // Allocates the buffer at four bytes a pixel before row is used to write into it; the zeros
    // leave the rest of the atlas transparent.
    atlas.pixels.assign(10 * 8 * 4, 0);
    // Copies one pixel at a time because neighbours in a picture row land in different atlas rows.
    // With the area at (4, 1), pixel (0, 0) goes to (5, 1) and pixel (2, 1) goes to (4, 3).
    for (int v = 0; v < 2; ++v)
        for (int u = 0; u < 3; ++u) {
            // Clockwise turn of a w x h image: (u, v) -> (h - 1 - v, u).
            std::memcpy(atlas.row(1 + u) + (4 + 1 - v) * 4, picture.row(v) + u * 4, 4);
        }
    SpriteSheetFrame f;
    // The size is the upright 3 by 2, although the pixels written above fill an area 2 wide and 3
    // high.
    f.rect = {4, 1, 3, 2};
    f.rotated = true;
    f.originalSize = {3, 2};
    EXPECT_EQ(engine::extractFrame(atlas, f).pixels, picture.pixels);

    // The same picture packed upright.
    for (int v = 0; v < 2; ++v)
        std::memcpy(atlas.row(5 + v), picture.row(v), 3 * 4);
    f.rect = {0, 5, 3, 2};
    f.rotated = false;
    EXPECT_EQ(engine::extractFrame(atlas, f).pixels, picture.pixels);

    // Partly outside the atlas: what is outside comes out transparent.
    f.rect = {9, 7, 2, 2};
    engine::Image edge = engine::extractFrame(atlas, f);
    // 16 bytes is 2 by 2 pixels, so the output is sized by rect and not by originalSize, which is
    // still 3 by 2. Being fatal, this also guards the index below.
    ASSERT_EQ(edge.pixels.size(), 16u);
    // Byte 7 is the alpha of the second pixel in the top row, which would come from x = 10, just
    // past the right edge.
    EXPECT_EQ(edge.pixels[1 * 4 + 3], 0);
}

TEST(SpriteSheet, ChecksFramesAgainstTheRealTexture) {
    auto sheet = SpriteSheet::parse(
        plist("<key>frames</key><dict>"
              "<key>in</key><dict><key>frame</key><string>{{0,0},{64,32}}</string></dict>"
              "<key>rotatedOut</key><dict><key>frame</key><string>{{40,0},{10,30}}</string>"
              "<key>rotated</key><true/></dict>"
              "<key>out</key><dict><key>frame</key><string>{{60,0},{10,10}}</string></dict>"
              "</dict><key>metadata</key><dict><key>size</key><string>{128,64}</string></dict>"),
        "s.plist");
    ASSERT_TRUE(sheet);
    // At the declared size everything fits: both right-hand frames end at x = 70, well within 128.
    EXPECT_TRUE(sheet->checkAgainstTexture(128, 64).empty());
    // 64 x 32: "rotatedOut" covers 30 x 10 from x = 40, "out" reaches x = 70; and the size disagrees.
    EXPECT_EQ(sheet->checkAgainstTexture(64, 32).size(), 3u);
}

} // namespace
