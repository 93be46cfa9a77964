/*
 * Builds particle property lists in memory, parses them into definitions and checks the fields,
 * fallbacks and warnings, then steps emitters built from such definitions and compares their
 * particles with worked-out motion. The parsing tests go from particleFile through parseOk, which
 * reports a failed parse and still hands back a usable value. The emitter tests start from plain,
 * change a few fields, construct the emitter and move it forward with run in equal frames. Tests
 * share no state: a random source, where one is needed, belongs to the test or to a single case.
 * An emitter with capacity 1 gives its first birth after one whole lifespan, which is why many
 * runs begin with a long wait.
 */
#include "Fixtures.h"
#include "engine/resources/ParticleDefinition.h"
#include "engine/resources/ParticleEmitter.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <map>

using engine::EmitterMode;
using engine::ParticleDefinition;
using engine::ParticleEmitter;
using engine::ParticlePositionType;
using engine::Vec2;

namespace {

// A particle file from entries "key" -> "<element>value</element>" text.
std::string particleFile(const std::map<std::string, std::string>& entries) {
    // The map sorts its keys, so entries reach the file in byte order and not in the order a test
    // lists them, and a key listed twice keeps its first value. Values go in as raw XML, which
    // lets a test choose the element type or write an odd number.
    std::string body = "<dict>\n";
    for (const auto& [key, value] : entries)
        body += "\t<key>" + key + "</key>\n\t" + value + "\n";
    return fixtures::plistDocument(body + "</dict>");
}

// std::to_string prints six decimals, so 0.25 becomes 0.250000 and anything under half a millionth
// becomes zero. Longer decimals, nan and inf have to be written by hand as element text.
std::string real(double v) {
    return "<real>" + std::to_string(v) + "</real>";
}
std::string integer(long v) {
    return "<integer>" + std::to_string(v) + "</integer>";
}
// Nothing is escaped, so the text must hold no & or < characters. Base64 and plain file names meet
// that.
std::string text(const std::string& s) {
    return "<string>" + s + "</string>";
}

// Uses EXPECT because gtest's ASSERT macros return without a value and cannot be used in a
// function that returns one. After a failed parse the test goes on with a default definition, and
// the reason is printed with the failure.
ParticleDefinition parseOk(const std::string& file, std::string_view path = "fx/burst.plist") {
    std::string error;
    auto def = ParticleDefinition::parse(file, path, &error);
    EXPECT_TRUE(def) << error;
    return def ? *def : ParticleDefinition{};
}

// Gives nearly every field its own non-default value, so that a key wired to the wrong field shows
// up. Whole numbers come both as real and as integer elements, and both must be accepted.
TEST(ParticleDefinition, GravityModeFileWithMixedNumberElements) {
    ParticleDefinition d = parseOk(particleFile({
        {"emitterType", "<real>0</real>"},
        {"maxParticles", "<real>100</real>"},
        {"duration", "<real>0.600000023841858</real>"},
        {"particleLifespan", real(1.5)},
        {"particleLifespanVariance", real(0.25)},
        {"angle", integer(90)},
        {"angleVariance", real(-10)},
        {"sourcePositionx", real(160)},
        {"sourcePositiony", real(240)},
        {"sourcePositionVariancex", real(5)},
        {"sourcePositionVariancey", real(6)},
        {"startParticleSize", real(32)},
        {"startParticleSizeVariance", real(4)},
        {"FinishParticleSize", real(8)}, // odd capitalisation found in real files
        {"finishParticleSizeVariance", real(2)},
        {"rotationStart", real(10)},
        {"rotationStartVariance", real(1)},
        {"rotationEnd", real(20)},
        {"rotationEndVariance", real(2)},
        {"startColorRed", real(1)},
        {"startColorGreen", real(0.5)},
        {"startColorBlue", real(0.25)},
        {"startColorAlpha", real(1)},
        {"startColorVarianceAlpha", real(0.1)},
        {"finishColorRed", real(0)},
        {"finishColorAlpha", real(0)},
        {"finishColorVarianceBlue", real(0.3)},
        {"blendFuncSource", integer(770)},
        {"blendFuncDestination", integer(1)},
        {"speed", real(200)},
        {"speedVariance", real(30)},
        {"gravityx", real(0)},
        {"gravityy", real(-300)},
        {"radialAcceleration", real(-5)},
        {"radialAccelVariance", real(1)},
        {"tangentialAcceleration", real(7)},
        {"tangentialAccelVariance", real(2)},
        {"rotationIsDir", "<true/>"},
        {"positionType", integer(2)},
        {"emissionRate", real(66)},
        {"textureFileName", text("spark.png")},
        {"textureImageData", "<string></string>"},
    }));
    EXPECT_EQ(d.mode, EmitterMode::Gravity);
    EXPECT_EQ(d.maxParticles, 100);
    // The file spells out the decimal form of the float nearest to 0.6. EXPECT_FLOAT_EQ allows
    // four units in the last place, so the route from text to float need not be exact to the bit.
    EXPECT_FLOAT_EQ(d.duration, 0.6f);
    EXPECT_FALSE(d.isEndless());
    EXPECT_FLOAT_EQ(d.life, 1.5f);
    EXPECT_FLOAT_EQ(d.lifeVar, 0.25f);
    EXPECT_FLOAT_EQ(d.angle, 90);
    // A negative variance is kept as written; parsing does not take its absolute value.
    EXPECT_FLOAT_EQ(d.angleVar, -10);
    EXPECT_EQ(d.sourcePosition, Vec2(160, 240));
    EXPECT_EQ(d.sourcePositionVar, Vec2(5, 6));
    EXPECT_FLOAT_EQ(d.startSize, 32);
    EXPECT_FLOAT_EQ(d.startSizeVar, 4);
    // The 8 can come only from the capitalised key, since the file has no other spelling of it.
    EXPECT_FLOAT_EQ(d.endSize, 8);
    EXPECT_FLOAT_EQ(d.endSizeVar, 2);
    EXPECT_FLOAT_EQ(d.startSpin, 10);
    EXPECT_FLOAT_EQ(d.startSpinVar, 1);
    EXPECT_FLOAT_EQ(d.endSpin, 20);
    EXPECT_FLOAT_EQ(d.endSpinVar, 2);
    EXPECT_EQ(d.startColor, (engine::Color4F{1, 0.5f, 0.25f, 1}));
    // Channels the file leaves out read as 0, here red, green and blue of the variance.
    EXPECT_EQ(d.startColorVar, (engine::Color4F{0, 0, 0, 0.1f}));
    EXPECT_EQ(d.endColor, (engine::Color4F{0, 0, 0, 0}));
    EXPECT_EQ(d.endColorVar, (engine::Color4F{0, 0, 0.3f, 0}));
    EXPECT_EQ(d.blendSource, 770u);
    EXPECT_EQ(d.blendDestination, 1u);
    EXPECT_FLOAT_EQ(d.speed, 200);
    EXPECT_FLOAT_EQ(d.speedVar, 30);
    EXPECT_EQ(d.gravity, Vec2(0, -300));
    EXPECT_FLOAT_EQ(d.radialAccel, -5);
    EXPECT_FLOAT_EQ(d.radialAccelVar, 1);
    EXPECT_FLOAT_EQ(d.tangentialAccel, 7);
    EXPECT_FLOAT_EQ(d.tangentialAccelVar, 2);
    EXPECT_TRUE(d.rotationIsDir);
    EXPECT_EQ(d.positionType, ParticlePositionType::Grouped);
    // The file's own rate is stored but does not drive emission. The rate in use is capacity over
    // lifespan, 100 / 1.5 or about 66.67 per second, not 66.
    EXPECT_FLOAT_EQ(d.fileEmissionRate, 66);
    EXPECT_FLOAT_EQ(d.emissionRate(), 100 / 1.5f);
    // The texture name is resolved against the folder of the particle file, which parseOk sets to
    // fx/burst.plist unless told otherwise.
    EXPECT_EQ(d.texturePath, "fx/spark.png");
    EXPECT_FALSE(d.embeddedTexture);
    EXPECT_FLOAT_EQ(d.yCoordFlipped, 1);
    EXPECT_TRUE(d.warnings.empty());
}

// Leaves most keys out, to pin the defaults beside the radius fields.
TEST(ParticleDefinition, RadiusModeAndDefaults) {
    ParticleDefinition d = parseOk(particleFile({
        {"emitterType", integer(1)},
        {"maxParticles", integer(75)},
        {"maxRadius", real(100)},
        {"maxRadiusVariance", real(10)},
        {"minRadius", real(5)}, // older files have no minRadiusVariance
        {"rotatePerSecond", real(180)},
        {"rotatePerSecondVariance", real(15)},
        {"yCoordFlipped", integer(-1)},
        {"blendFuncSource", integer(12345)},
        {"blendFuncDestination", integer(771)},
    }));
    EXPECT_EQ(d.mode, EmitterMode::Radius);
    EXPECT_EQ(d.maxParticles, 75);
    EXPECT_FLOAT_EQ(d.maxRadius, 100);
    EXPECT_FLOAT_EQ(d.maxRadiusVar, 10);
    EXPECT_FLOAT_EQ(d.minRadius, 5);
    EXPECT_FLOAT_EQ(d.minRadiusVar, 0);
    EXPECT_FLOAT_EQ(d.rotatePerSecond, 180);
    EXPECT_FLOAT_EQ(d.rotatePerSecondVar, 15);
    EXPECT_FLOAT_EQ(d.yCoordFlipped, -1);
    // Missing keys take their defaults; a bad blend pair falls back to normal blending.
    EXPECT_TRUE(d.isEndless());
    // The stored lifespan stays 0. The floor of 0.01 s applies where the rate is worked out: 75 /
    // 0.01 = 7500 births per second.
    EXPECT_FLOAT_EQ(d.life, 0);
    EXPECT_FLOAT_EQ(d.emissionRate(), 7500); // lifespan clamped to 0.01 s
    EXPECT_EQ(d.blendSource, 770u);
    EXPECT_EQ(d.blendDestination, 771u);
    EXPECT_EQ(d.positionType, ParticlePositionType::Free);
    EXPECT_TRUE(d.texturePath.empty());
    // Many keys are absent and still there is a single warning, so a missing key is not reported
    // one by one.
    EXPECT_EQ(d.warnings.size(), 1u);
}

// Each case wraps the same small picture in another container or damages it. A texture that cannot
// be decoded must cost a warning and not the whole definition.
TEST(ParticleDefinition, EmbeddedTextureVariants) {
    engine::Image picture = fixtures::patternImage(8, 4);
    const fixtures::Bytes tiffBig = fixtures::writeTiff(picture, {true, 4, 8, false, COMPRESSION_NONE, 0});
    const fixtures::Bytes tiffPre = fixtures::writeTiff(picture, {false, 4, 8, true, COMPRESSION_NONE, 2});
    const fixtures::Bytes png = *engine::encodePng(picture);
    // Kept in a variable because the truncated case takes two iterators from it. Calling gzip
    // twice there would give iterators into two different temporaries.
    const fixtures::Bytes gzTiff = fixtures::gzip(tiffBig);
    struct Case {
        const char* name;
        std::string data;
        bool decodes;
        bool premultiplied;
    };
    // The expected flags follow the data: decodes, then premultiplied. The 64 in the first case
    // wraps the Base64 text, so line breaks inside the string must be tolerated. The truncated
    // case keeps 40 bytes, past the 10-byte gzip header, so it fails inside the stream and not on
    // the signature.
    const Case cases[] = {
        {"gzip TIFF, big-endian, wrapped lines", fixtures::base64(fixtures::gzip(tiffBig), 64), true, false},
        {"gzip TIFF, associated alpha", fixtures::base64(fixtures::gzip(tiffPre)), true, true},
        {"zlib PNG", fixtures::base64(fixtures::zlibCompress(png)), true, false},
        {"plain PNG", fixtures::base64(png), true, false},
        {"not Base64", "@@@@", false, false},
        {"truncated gzip", fixtures::base64(fixtures::Bytes(gzTiff.begin(), gzTiff.begin() + 40)), false,
         false},
        {"gzip of garbage", fixtures::base64(fixtures::gzip(fixtures::bytesOf("no picture here"))), false,
         false},
        {"LZW TIFF",
         fixtures::base64(
             fixtures::gzip(fixtures::writeTiff(picture, {true, 4, 8, false, COMPRESSION_LZW, 0}))),
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // parseOk expects success for the broken data too.
        ParticleDefinition d = parseOk(particleFile({{"maxParticles", integer(10)},
                                                     {"textureFileName", text("shared_placeholder.png")},
                                                     {"textureImageData", text(c.data)}}),
                                       "fx/a.plist");
        // The external path is filled in whether or not the embedded picture decodes.
        EXPECT_EQ(d.texturePath, "fx/shared_placeholder.png");
        // Has to be an ASSERT, because the lines below dereference the optional.
        ASSERT_EQ(d.embeddedTexture.has_value(), c.decodes);
        if (c.decodes) {
            // The associated-alpha case is held to the same pixel bytes as the others; what
            // differs is the premultiplied flag.
            EXPECT_EQ(d.embeddedTexture->pixels, picture.pixels);
            EXPECT_EQ(d.embeddedTexture->premultiplied, c.premultiplied);
            // The key carries the path of the particle file, not just the texture's name, which
            // other particle files may share.
            EXPECT_NE(d.embeddedTextureKey.find("fx/a.plist"), std::string::npos);
            EXPECT_TRUE(d.warnings.empty());
        } else {
            EXPECT_TRUE(d.embeddedTextureKey.empty());
            ASSERT_EQ(d.warnings.size(), 1u);
            EXPECT_NE(d.warnings[0].find("fx/shared_placeholder.png"), std::string::npos);
        }
    }
}

// The key must depend on the picture data as well as on the names.
TEST(ParticleDefinition, SameFileNameDifferentDataGetsDifferentKeys) {
    const fixtures::Bytes a = *engine::encodePng(fixtures::patternImage(2, 2));
    const fixtures::Bytes b = *engine::encodePng(fixtures::patternImage(3, 2));
    // File path and texture name are the same in each call, so a difference between keys can come
    // only from the PNG bytes.
    auto keyOf = [&](const fixtures::Bytes& png) {
        return parseOk(particleFile({{"textureFileName", text("p.png")},
                                     {"textureImageData", text(fixtures::base64(png))}}),
                       "x.plist")
            .embeddedTextureKey;
    };
    EXPECT_NE(keyOf(a), keyOf(b));
    // Parsing the same bytes twice gives the same key, so it may hold nothing random or counted
    // per parse.
    EXPECT_EQ(keyOf(a), keyOf(a));
}

TEST(ParticleDefinition, UnreadableFilesFail) {
    // Three ways to fail: text that is no property list, a well-formed document whose root is an
    // array and not a dictionary, and a binary property list that ends right after its signature.
    for (const std::string& bad :
         {std::string("garbage"), fixtures::plistDocument("<array/>"), std::string("bplist00")}) {
        std::string error;
        EXPECT_FALSE(ParticleDefinition::parse(bad, "p.plist", &error));
        EXPECT_FALSE(error.empty());
    }
    // 1e12 is finite but does not fit a 32-bit int, so it has to be clamped before the conversion.
    // Finite counts are pulled into the range from 0 to the engine's maximum, unlike nan, which
    // falls back to the default.
    ParticleDefinition huge = parseOk(particleFile({{"maxParticles", real(1e12)}}));
    EXPECT_EQ(huge.maxParticles, engine::kMaxParticlesPerEmitter);
    EXPECT_EQ(parseOk(particleFile({{"maxParticles", real(-5)}})).maxParticles, 0);
}

// Seven entries are bad and two are good. Each bad one leaves its field at the default without
// failing the file, and all seven share one warning.
TEST(ParticleDefinition, NonFiniteOrOutOfRangeValuesKeepTheirDefaultsWithOneWarning) {
    ParticleDefinition d = parseOk(particleFile({
        {"duration", "<real>nan</real>"},
        {"maxParticles", "<real>NaN</real>"},
        {"speed", "<real>inf</real>"},
        {"gravityx", "<real>-infinity</real>"},
        {"startParticleSize", "<real>1e39</real>"}, // past a float's range
        {"particleLifespan", text("nan")},
        {"blendFuncSource", "<real>nan</real>"},
        {"angle", real(45)},
        {"gravityy", real(-1e38)}, // the largest floats are fine
    }));
    EXPECT_TRUE(d.isEndless());
    EXPECT_EQ(d.maxParticles, 0);
    EXPECT_EQ(d.speed, 0);
    EXPECT_EQ(d.gravity.x, 0);
    EXPECT_EQ(d.startSize, 0);
    EXPECT_EQ(d.life, 0);
    // 0x302 is 770 in decimal, the same source factor that the fallback in the radius test gives.
    EXPECT_EQ(d.blendSource, 0x302u);
    EXPECT_EQ(d.angle, 45);
    // A float reaches about 3.4e38, so -1e38 is kept while 1e39 above is rejected.
    EXPECT_FLOAT_EQ(d.gravity.y, -1e38f);
    ASSERT_EQ(d.warnings.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests a prefix. The count of
    // seven includes blendFuncSource, which the loop below does not look for by name.
    EXPECT_EQ(d.warnings[0].rfind("7 values not finite or out of range (", 0), 0u) << d.warnings[0];
    for (const char* key :
         {"duration", "maxParticles", "speed", "gravityx", "startParticleSize", "particleLifespan"})
        EXPECT_NE(d.warnings[0].find(key), std::string::npos) << key;
    EXPECT_TRUE(parseOk(particleFile({{"speed", real(3)}})).warnings.empty());
}

// Small inputs that would unpack to large buffers must be turned down with a reason.
TEST(ParticleDefinition, EmbeddedTexturesThatWouldCostTensOfMiBAreRefused) {
    // 40 MiB of zeros gzip to about 40 KiB; a PNG header claiming 4000 x 4000
    // pixels (61 MiB) is a few dozen bytes.
    const fixtures::Bytes bomb = fixtures::gzip(fixtures::Bytes(std::size_t{40} << 20, 0));
    fixtures::Bytes bigPng = *engine::encodePng(fixtures::patternImage(2, 2));
    // Width and height are big-endian words at offsets 16 and 20, after the 8-byte signature and
    // the chunk's length and type. 0x0FA0 is 4000, and 4000 x 4000 x 4 bytes is 64,000,000. The
    // header's CRC is not recomputed, so the expected message needs the size to be judged before a
    // CRC error is reported.
    for (int at : {16, 20}) {
        bigPng[at] = 0, bigPng[at + 1] = 0, bigPng[at + 2] = 0x0F, bigPng[at + 3] = 0xA0; // 4000
    }
    struct Case {
        const char* name;
        std::string data;
        const char* said;
    };
    const Case cases[] = {
        {"inflating past the cap", fixtures::base64(bomb), "at most 32 MiB inflated"},
        {"a picture past the cap", fixtures::base64(bigPng), "a 4000x4000 picture is larger than 32 MiB"},
        {"the same inside zlib", fixtures::base64(fixtures::zlibCompress(bigPng)), "4000x4000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(engine::decodeEmbeddedTexture(c.data, &error));
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        EXPECT_NE(error.find("refused"), std::string::npos) << error;
    }
}

// A definition with no randomness unless a test adds it.
ParticleDefinition plain(int maxParticles, float life) {
    // Fields not set here keep the definition's defaults, which the tests rely on for endless
    // emission and gravity mode.
    ParticleDefinition d;
    d.maxParticles = maxParticles;
    d.life = life;
    d.startColor = d.endColor = {1, 1, 1, 1};
    return d;
}

void run(ParticleEmitter& e, double seconds, double fps, engine::Random& random) {
    // Rounds to whole frames, so a product just under an integer does not lose one. For example 10
    // + 1/60 seconds at 60 fps is 601 frames. A remainder below half a frame is dropped.
    const int frames = static_cast<int>(std::lround(seconds * fps));
    for (int i = 0; i < frames; ++i)
        e.update(static_cast<float>(1.0 / fps), random);
}

// The expected count is maxParticles / life * seconds: 100 over 2 s for 3 s gives 150. The frame
// rate must not matter, even at 7 fps where births do not line up with frames.
TEST(ParticleEmitter, EmitsCapacityOverLifespanPerSecond) {
    struct Case {
        int maxParticles;
        float life;
        double seconds, fps;
        long expected;
    };
    const Case cases[] = {
        {10, 1, 1, 60, 10},   {10, 1, 1, 10, 10},  {10, 1, 1, 7, 10},    {100, 2, 1, 60, 50},
        {100, 2, 3, 30, 150}, {5, 0.5, 2, 60, 20}, {30, 1, 0.5, 60, 15},
    };
    for (const Case& c : cases) {
        engine::Random random;
        ParticleEmitter e(plain(c.maxParticles, c.life));
        run(e, c.seconds, c.fps, random);
        // One birth of slack, since the summed float steps can end slightly before or after the
        // moment a particle is due.
        EXPECT_NEAR(e.emittedCount(), c.expected, 1)
            << c.maxParticles << " over " << c.life << " s, " << c.seconds << " s at " << c.fps << " fps";
        // Emitted and living counts differ: the 150-birth case may still have at most 100 alive.
        EXPECT_LE(e.particles().size(), static_cast<std::size_t>(c.maxParticles));
    }
}

// The rate stays at 20 per second, so particles that outlive the mean of 1 s would push the count
// past 20 unless births were held back.
TEST(ParticleEmitter, NeverMoreThanCapacityAlive) {
    engine::Random random;
    ParticleDefinition d = plain(20, 1);
    d.lifeVar = 0.9f; // some live long, some die quickly
    ParticleEmitter e(d);
    for (int i = 0; i < 600; ++i) {
        e.update(1 / 60.0f, random);
        ASSERT_LE(e.particles().size(), 20u);
    }
    // A long frame after a pause does not burst beyond capacity either.
    e.update(30, random);
    EXPECT_LE(e.particles().size(), 20u);
}

// The rate is 10 / 0.5 = 20 per second, so a duration of 1 s gives about 20 births. At 1.2 s
// emission is over but the last particles, born near 1 s, live until about 1.5 s. At 1.8 s they
// are gone, and only then is the emitter finished.
TEST(ParticleEmitter, DurationStopResetAndFinish) {
    engine::Random random;
    ParticleDefinition d = plain(10, 0.5f);
    d.duration = 1;
    ParticleEmitter e(d);
    run(e, 1.2, 60, random);
    EXPECT_FALSE(e.isEmitting());
    EXPECT_FALSE(e.isFinished());
    EXPECT_NEAR(e.emittedCount(), 20, 1);
    const long emitted = e.emittedCount();
    run(e, 0.6, 60, random);
    EXPECT_EQ(e.emittedCount(), emitted);
    EXPECT_TRUE(e.isFinished());

    // A finished emitter starts over: the count and clock return to 0, and half a second brings
    // about 10 births again.
    e.reset();
    EXPECT_TRUE(e.isEmitting());
    EXPECT_EQ(e.emittedCount(), 0);
    EXPECT_EQ(e.elapsed(), 0);
    run(e, 0.5, 60, random);
    EXPECT_NEAR(e.emittedCount(), 10, 1);

    // Stops halfway through the duration. The 0.6 s that follow outlast any remaining life, which
    // is at most 0.5 s.
    e.stop();
    EXPECT_FALSE(e.particles().empty()); // living particles finish their lives
    run(e, 0.6, 60, random);
    EXPECT_TRUE(e.isFinished());

    ParticleEmitter endless(plain(10, 0.5f));
    run(endless, 100, 10, random);
    EXPECT_TRUE(endless.isEmitting());
}

TEST(ParticleEmitter, ZeroLifeParticlesAreNeverAliveAndLongFramesStayBounded) {
    engine::Random random;
    ParticleEmitter e(plain(1000, 0));
    // At that rate a 1000 s frame would be due 100 million births; the cap holds them to the
    // capacity of 1000.
    e.update(1000, random); // rate 100000/s: births are capped per frame
    EXPECT_TRUE(e.particles().empty());
    EXPECT_LE(e.emittedCount(), 1000);
    e.update(-1, random);
    e.update(std::nanf(""), random);
    EXPECT_TRUE(e.particles().empty());
}

TEST(ParticleEmitter, GravityModeFollowsSpeedAngleAndGravity) {
    engine::Random random;
    ParticleDefinition d = plain(1, 10);
    d.speed = 100;
    d.angle = 90; // straight up
    d.gravity = {20, -100};
    ParticleEmitter e(d);
    e.setEmitterPosition({50, 60});
    // Capacity 1 over a 10 s life: the one particle is born after 10 s.
    run(e, 10.0 + 1 / 60.0, 60, random);
    ASSERT_EQ(e.particles().size(), 1u);
    const auto& p = e.particles()[0];
    EXPECT_EQ(p.origin, Vec2(50, 60));
    run(e, 1, 60, random);
    // Fetched again after the run, because stepping may move or replace what the earlier reference
    // pointed to.
    const auto& q = e.particles()[0];
    // Uses the particle's own age, since its birth need not fall exactly on a frame.
    const float t = q.age;
    // Semi-implicit Euler at 60 Hz stays within a point of the exact path.
    EXPECT_NEAR(q.position.x, 50 + 0.5f * 20 * t * t, 1.0f);
    // The stepping error after t seconds is about a * t * dt / 2, here 100 * 1 / 120 or 0.83, so
    // the tolerance of 1 is fairly tight. At 30 Hz it would be about 1.7 and this check would
    // fail.
    EXPECT_NEAR(q.position.y, 60 + 100 * t - 0.5f * 100 * t * t, 1.0f);
    EXPECT_GT(q.velocity.x, 0);
}

TEST(ParticleEmitter, RadialAndTangentialAccelerations) {
    // Capacity 1 over a 100 s life puts the birth near 100 s, which leaves about one second of
    // flight. The position is returned by value because the emitter ends with the call.
    auto finalPosition = [](float radial, float tangential) {
        engine::Random random;
        ParticleDefinition d = plain(1, 100);
        d.speed = 50;
        d.angle = 0; // +x
        d.radialAccel = radial;
        d.tangentialAccel = tangential;
        ParticleEmitter e(d);
        run(e, 100.0 + 1.0, 60, random);
        return e.particles().at(0).position;
    };
    const Vec2 free = finalPosition(0, 0);
    const Vec2 pushed = finalPosition(100, 0);
    const Vec2 turned = finalPosition(0, 100);
    EXPECT_NEAR(free.y, 0, 1e-3f);
    EXPECT_GT(pushed.x, free.x + 10); // positive radial pushes away from the emitter
    EXPECT_GT(turned.y, 5);           // positive tangential turns counter-clockwise
}

// Born near 2 s and then followed for 1 s of its 2 s life, so t is about 0.5 and the radius about
// 100 - 80 * 0.5 = 60.
TEST(ParticleEmitter, RadiusModeOrbitsCounterClockwiseAndInterpolatesRadius) {
    engine::Random random;
    ParticleDefinition d = plain(1, 2);
    d.mode = EmitterMode::Radius;
    d.maxRadius = 100;
    d.minRadius = 20;
    d.angle = 0;
    d.rotatePerSecond = 90;
    ParticleEmitter e(d);
    e.setEmitterPosition({10, 10});
    run(e, 2.0 + 0.001, 1000, random);
    ASSERT_EQ(e.particles().size(), 1u);
    // Age and position are copied out before the next run changes the particle.
    const float age0 = e.particles()[0].age;
    const Vec2 start = e.particles()[0].position;
    run(e, 1.0, 1000, random);
    const auto& p = e.particles()[0];
    const float t = p.age / p.life;
    EXPECT_NEAR((p.position - p.origin).length(), 100 + (20 - 100) * t, 0.01f);
    // Born on the -x side (origin - r(cos 0, sin 0)); a quarter turn counter-
    // clockwise of theta moves the particle down to the -y side.
    EXPECT_LT(start.x, 10);
    const float turned = (p.age - age0) * 90;
    EXPECT_NEAR(turned, 90, 1);
    // With a radius near 60 the particle sits at about y = 10 - 60 = -50, below the limit of -40.
    EXPECT_LT(p.position.y, 10 - 50);
    EXPECT_NEAR(p.position.x, 10, 1);
}

// At half life the values are easy to check: size 20, spin 180, green 0.4.
TEST(ParticleEmitter, SizeSpinColourOverLifeAndClamping) {
    engine::Random random;
    ParticleDefinition d = plain(1, 4);
    d.startSize = 10;
    d.endSize = 30;
    d.startSpin = 0;
    d.endSpin = 360;
    d.startColor = {1.5f, 0.2f, -0.5f, 1};
    d.endColor = {0, 0.6f, 1, 0};
    ParticleEmitter e(d);
    run(e, 4.0 + 2, 100, random); // born after 4 s, then 2 s old: half its life

    const auto& p = e.particles().at(0);
    const float t = p.age / p.life;
    EXPECT_NEAR(t, 0.5f, 0.02f);
    EXPECT_NEAR(p.size, 10 + 20 * t, 1e-3f);
    EXPECT_NEAR(p.spin, 360 * t, 1e-2f);
    // Clamping comes before interpolation. Unclamped, red would run from 1.5 to 0 and be 0.75 at
    // half life instead of 0.5.
    EXPECT_NEAR(p.colour.r, 1 - t, 1e-3f); // start red clamped to 1
    EXPECT_NEAR(p.colour.b, t, 1e-3f);     // start blue clamped to 0
    EXPECT_NEAR(p.colour.g, 0.2f + 0.4f * t, 1e-3f);
    EXPECT_NEAR(p.colour.a, 1 - t, 1e-3f);

    d.endSize = -1; // "same as start"
    d.startSizeVar = 5;
    ParticleEmitter same(d);
    run(same, 4.0 + 2, 100, random);
    const auto& s = same.particles().at(0);
    // The start size is now random, so the end size is compared with the size this particle drew
    // and not with 10.
    EXPECT_EQ(s.size, s.size0);
    EXPECT_EQ(s.size1, s.size0);

    d.startSize = -20; // negative sizes clamp to 0
    d.startSizeVar = 0;
    d.endSize = -3;
    ParticleEmitter clamped(d);
    run(clamped, 4.0 + 2, 100, random);
    EXPECT_EQ(clamped.particles().at(0).size, 0);
}

// Mirroring is applied to the output position and not to the simulation: simulated.y goes up while
// position.y is its negative. The spin is the negated flight angle, -45 for a flight at 45
// degrees.
TEST(ParticleEmitter, MirroredFilesAndRotationFollowingDirection) {
    engine::Random random;
    ParticleDefinition d = plain(1, 10);
    d.speed = 100;
    d.angle = 45;
    d.rotationIsDir = true;
    d.yCoordFlipped = -1;
    ParticleEmitter e(d);
    run(e, 10.0 + 0.5, 60, random);
    const auto& p = e.particles().at(0);
    EXPECT_GT(p.simulated.y, 0);
    EXPECT_NEAR(p.position.y, -p.simulated.y, 1e-4f);
    EXPECT_NEAR(p.position.x, p.simulated.x, 1e-4f);
    EXPECT_NEAR(p.spin, -45, 1e-3f);
}

TEST(ParticleEmitter, SameSeedSameParticles) {
    ParticleDefinition d = plain(50, 1);
    d.lifeVar = 0.5f;
    d.speed = 80;
    d.speedVar = 40;
    d.angleVar = 180;
    d.sourcePositionVar = {10, 10};
    d.startColorVar = {0.5f, 0.5f, 0.5f, 0.5f};
    // Each call seeds a new random source before anything is drawn and builds a new emitter, so
    // the seed is the sole difference between snapshots. Exact float comparison is fair because
    // equal seeds repeat the same arithmetic.
    auto snapshot = [&](std::uint64_t seed) {
        engine::Random random;
        random.seed(seed);
        ParticleEmitter e(d);
        run(e, 2, 60, random);
        std::vector<float> out;
        for (const auto& p : e.particles())
            out.insert(out.end(), {p.position.x, p.position.y, p.colour.g, p.life});
        return out;
    };
    EXPECT_EQ(snapshot(7), snapshot(7));
    EXPECT_NE(snapshot(7), snapshot(8));
}

} // namespace
