/*
 * Exercises particle systems from definition file to drawn quads. Each test writes generated
 * definitions and, where needed, pictures into the writable folder, creates systems from them,
 * lets scene time pass and then looks at state, trace records or a recorded frame. Files must be
 * written before the system is created, and particles appear only as time advances, while drawing
 * alone moves nothing. The default definition has no variance or speed, so counts and positions
 * can be worked out by hand.
 */
#include "tests/nodes/NodeTestSupport.h"

#include "engine/nodes/ParticleSystem.h"
#include "engine/render/TextureCache.h"

#include <map>

namespace engine::test {
namespace {

// Packs three bytes into 24 bits and emits them as four letters of six bits, padding a short last
// group with '='. Empty data gives an empty string.
std::string base64(const std::vector<std::uint8_t>& data) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < data.size(); i += 3) {
        std::uint32_t v = data[i] << 16 | (i + 1 < data.size() ? data[i + 1] << 8 : 0) |
                          (i + 2 < data.size() ? data[i + 2] : 0);
        // With r bytes left in the group, letters 0 to r carry data and the rest are padding. The
        // single byte 0x4D gives the six-bit values 19 and 16, then two pads: "TQ==".
        for (int k = 0; k < 4; ++k)
            out += (i + k <= data.size()) ? abc[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

Image solid(int w, int h, std::uint8_t grey) {
    Image image;
    image.width = w;
    image.height = h;
    // Alpha gets the same value as the colours, so 255 is opaque white and 200 is a partly
    // transparent grey. The cast comes first so that the product is computed as size_t.
    image.pixels.assign(static_cast<std::size_t>(w) * h * 4, grey);
    return image;
}

// A particle file: a steady fountain (20 per second, 1 s lives) unless overridden.
std::string particleFile(std::map<std::string, std::string> overrides = {}) {
    std::map<std::string, std::string> keys = {
        {"maxParticles", "<integer>20</integer>"},
        {"particleLifespan", "<real>1</real>"},
        {"duration", "<real>-1</real>"},
        {"startParticleSize", "<real>10</real>"},
        {"finishParticleSize", "<real>10</real>"},
        {"startColorRed", "<real>1</real>"},
        {"startColorGreen", "<real>1</real>"},
        {"startColorBlue", "<real>1</real>"},
        {"startColorAlpha", "<real>1</real>"},
        {"finishColorRed", "<real>1</real>"},
        {"finishColorGreen", "<real>1</real>"},
        {"finishColorBlue", "<real>1</real>"},
        {"finishColorAlpha", "<real>1</real>"},
        {"blendFuncSource", "<integer>770</integer>"},
        {"blendFuncDestination", "<integer>1</integer>"},
        {"textureFileName", "<string>spark.png</string>"},
    };
    // An override replaces a default or adds a key that has none, such as speed or
    // textureImageData.
    for (auto& [k, v] : overrides)
        keys[k] = v;
    std::string body;
    // An empty value drops the key from the file altogether, which is how a test asks for a
    // definition without a texture name.
    for (auto& [k, v] : keys)
        if (!v.empty()) body += "<key>" + k + "</key>" + v;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
           "</dict></plist>";
}

class ParticleSystemTest : public NodeTest {
protected:
    // The returned pointer does not own the system; the parent's child list keeps it alive. A test
    // that expects the system to leave its parent has to hold its own RefPtr.
    ParticleSystem* add(const std::string& file, Node* parent = nullptr) {
        RefPtr<ParticleSystem> system = ParticleSystem::create(file);
        EXPECT_TRUE(system);
        (parent ? parent : scene_)->addChild(system);
        return system.get();
    }
};

TEST_F(ParticleSystemTest, EmitsAndDrawsOneQuadPerParticleWithItsTextureAndBlend) {
    writePng("spark.png", solid(8, 4, 255));
    writeFile("fountain.plist", particleFile());
    ParticleSystem* fx = add("fountain.plist");
    fx->setPosition({300, 400});
    EXPECT_TRUE(fx->isActive());
    // Half a second at 20 per second gives 10 particles; the tolerance of 1 allows for a birth
    // falling on either side of the last step.
    advance(0.5);
    EXPECT_NEAR(static_cast<double>(fx->getParticleCount()), 10, 1);
    const std::vector<Quad> quads = drawFrame();
    ASSERT_EQ(quads.size(), fx->getParticleCount());
    for (const Quad& q : quads) {
        // Born at the node's position (no variance or speed), 10 wide, half as high as the texture.
        EXPECT_NEAR(centreOf(q).x, 300, 1e-3);
        EXPECT_NEAR(centreOf(q).y, 400, 1e-3);
        EXPECT_NEAR(q.v[1].x - q.v[0].x, 10, 1e-3);
        EXPECT_NEAR(q.v[3].y - q.v[0].y, 5, 1e-3);
        EXPECT_EQ(q.v[0].color, (Color4B{255, 255, 255, 255}));
    }
    EXPECT_EQ(fx->getBlendFunc(), (BlendFunc{blend::SRC_ALPHA, blend::ONE}));
    EXPECT_EQ(fx->getTexture(), TextureCache::instance().getTextureForKey("spark.png").get());
    EXPECT_EQ(countTrace("asset.missing"), 0u);

    // Node colour and opacity tint the premultiplied vertex colour.
    fx->setColor({255, 0, 0});
    fx->setOpacity(128);
    const std::vector<Quad> tinted = drawFrame();
    ASSERT_FALSE(tinted.empty());
    // Opacity 128 scales the red of 255 down to 128 as well as setting alpha, because the colour
    // is premultiplied. Green and blue are already 0.
    EXPECT_EQ(tinted[0].v[0].color, (Color4B{128, 0, 0, 128}));
}

TEST_F(ParticleSystemTest, MissingOrBrokenFilesDrawNothingAndAreNotedOnce) {
    // The plist element is never closed and the key has no value, so the file is found but cannot
    // be parsed.
    writeFile("broken.plist", "<plist><dict><key>x</key></dict>");
    for (const char* file : {"absent.plist", "broken.plist"}) {
        SCOPED_TRACE(file);
        ParticleSystem* a = add(file);
        ParticleSystem* b = add(file);
        advance(0.5);
        EXPECT_FALSE(a->isActive());
        EXPECT_TRUE(b->isFinished());
        // Restarting or stopping a system without a definition must do no harm, and the count
        // below shows that it adds no second record.
        a->resetSystem();
        a->stopSystem();
        EXPECT_EQ(countMissing(file), 1u);
    }
    EXPECT_TRUE(drawFrame().empty());
}

TEST_F(ParticleSystemTest, ADefinitionsWarningsAreNotedOncePerFile) {
    writePng("spark.png", solid(2, 2, 255));
    writeFile("nan.plist",
              particleFile({{"speed", "<real>nan</real>"}, {"startParticleSize", "<real>inf</real>"}}));
    writeFile("fine.plist", particleFile());
    // The second round loads both files again. One line in total means the warning belongs to the
    // file and not to each system, and that the sound definition adds none.
    for (int round = 0; round < 2; ++round) {
        add("nan.plist");
        add("fine.plist");
    }
    std::vector<std::string> lines;
    for (const TraceRecord& r : traceOf("asset.warning"))
        lines.push_back(r.get("file") + ": " + r.get("text"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "nan.plist: 2 values not finite or out of range (startParticleSize, speed); defaults used");
}

TEST_F(ParticleSystemTest, EmbeddedTexturesWinAndAreKeyedByTheirData) {
    // The placeholder really exists, so its absence from the cache at the end shows that it was
    // passed over, not that it could not be loaded.
    writePng("placeholder.png", solid(2, 2, 10));
    // Widths of 4 and 6 tell the pictures apart. Both definitions name the same placeholder, so a
    // texture keyed by that name would be shared between them by mistake.
    const auto pngA = *encodePng(solid(4, 4, 200)), pngB = *encodePng(solid(6, 3, 100));
    writeFile("a.plist", particleFile({{"textureFileName", "<string>placeholder.png</string>"},
                                       {"textureImageData", "<string>" + base64(pngA) + "</string>"}}));
    writeFile("b.plist", particleFile({{"textureFileName", "<string>placeholder.png</string>"},
                                       {"textureImageData", "<string>" + base64(pngB) + "</string>"}}));
    ParticleSystem* a = add("a.plist");
    ParticleSystem* b = add("b.plist");
    ASSERT_TRUE(a->getTexture() && b->getTexture());
    EXPECT_NE(a->getTexture(), b->getTexture());
    EXPECT_EQ(a->getTexture()->getPixelsWide(), 4);
    EXPECT_EQ(b->getTexture()->getPixelsWide(), 6);
    EXPECT_FALSE(TextureCache::instance().getTextureForKey("placeholder.png"));
    // The same file again shares the texture.
    EXPECT_EQ(add("a.plist")->getTexture(), a->getTexture());
}

TEST_F(ParticleSystemTest, NoTextureAtAllFallsBackToWhiteAndIsNoted) {
    writeFile("bare.plist", particleFile({{"textureFileName", ""}}));
    writeFile("lost.plist", particleFile({{"textureFileName", "<string>gone.png</string>"}}));
    ParticleSystem* bare = add("bare.plist");
    ParticleSystem* lost = add("lost.plist");
    ASSERT_TRUE(bare->getTexture());
    EXPECT_EQ(bare->getTexture(), lost->getTexture());
    // With no texture named, the record carries the definition's own name; with a named but absent
    // picture, it carries the picture's name.
    EXPECT_EQ(countMissing("bare.plist"), 1u);
    EXPECT_EQ(countMissing("gone.png"), 1u);
    advance(0.2);
    EXPECT_FALSE(drawFrame().empty());
}

TEST_F(ParticleSystemTest, OneShotFinishesAndRemovesItselfWhenAsked) {
    writePng("spark.png", solid(2, 2, 255));
    writeFile("burst.plist",
              particleFile({{"duration", "<real>0.2</real>"}, {"particleLifespan", "<real>0.3</real>"}}));
    ParticleSystem* kept = add("burst.plist");
    // Holds a reference of its own, because the scene lets go of the system when it removes itself
    // and its parent is still read afterwards.
    RefPtr<ParticleSystem> removed(add("burst.plist"));
    removed->setAutoRemoveOnFinish(true);
    advance(0.25);
    EXPECT_FALSE(kept->isActive());
    EXPECT_FALSE(kept->isFinished());
    EXPECT_EQ(removed->getParent(), scene_);
    advance(0.4);
    EXPECT_TRUE(kept->isFinished());
    EXPECT_EQ(kept->getParent(), scene_);
    EXPECT_EQ(removed->getParent(), nullptr);

    // Restarting a finished burst emits again.
    kept->resetSystem();
    EXPECT_TRUE(kept->isActive());
    advance(0.1);
    EXPECT_GT(kept->getParticleCount(), 0u);
    kept->stopSystem();
    EXPECT_FALSE(kept->isActive());
}

TEST_F(ParticleSystemTest, PositionTypesDecideWhatParticlesFollow) {
    writePng("spark.png", solid(2, 2, 255));
    // Two particles over a life of 10 s make one every 5 s, so after 5.1 s there is exactly one,
    // and it outlives the few steps that follow.
    writeFile("slow.plist", particleFile({{"maxParticles", "<integer>2</integer>"},
                                          {"particleLifespan", "<real>10</real>"}}));
    struct Case {
        ParticlePositionType type;
        Vec2 afterNodeMove;   // where the first particle is drawn after the node moves by (100, 0)
        Vec2 afterParentMove; // ... and then the parent by (0, 50)
    };
    // The particle is born at (200, 300). Free keeps it there, Relative follows the parent but not
    // the node, and Grouped follows both, so it ends at (300, 350).
    const Case cases[] = {
        {ParticlePositionType::Free, {200, 300}, {200, 300}},
        {ParticlePositionType::Relative, {200, 300}, {200, 350}},
        {ParticlePositionType::Grouped, {300, 300}, {300, 350}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Clears the previous case's system, so that the first quad drawn belongs to this case.
        scene_->removeAllChildren();
        RefPtr<Node> parent = Node::create();
        parent->setPosition({100, 100});
        scene_->addChild(parent);
        ParticleSystem* fx = add("slow.plist", parent.get());
        fx->setPositionType(c.type);
        fx->setPosition({100, 200}); // world (200, 300)
        advance(5.1);                // one particle, born at the node
        ASSERT_EQ(fx->getParticleCount(), 1u);
        fx->setPosition({200, 200});
        step();
        // at(0) throws if the frame is empty, so a lost particle fails the test instead of reading
        // past the end.
        EXPECT_LT((centreOf(drawFrame().at(0)) - c.afterNodeMove).length(), 1e-3f);
        parent->setPosition({100, 150});
        step();
        EXPECT_LT((centreOf(drawFrame().at(0)) - c.afterParentMove).length(), 1e-3f);
    }
}

} // namespace
} // namespace engine::test
