/*
 * Turns a table of emitter settings into particle property lists, and draws the small textures
 * they refer to. The table is built once as a map from file name to settings; each entry is
 * registered in the catalog with a callback that serialises it through PlistWriter when called.
 * The same drawing routine serves the standalone texture pictures and the textures embedded in a
 * definition, so the two stay alike. An embedded texture goes through drawing, TIFF or PNG
 * encoding, gzip and base64, in that order.
 */
#include "tools/assetgen/ParticleArt.h"

#include "tools/assetgen/PlistWriter.h"

#include <cmath>
#include <functional>
#include <map>

namespace assetgen {
namespace {

// Holds variances as well as colours, so the values need not describe a visible colour. The
// default is opaque white, which is why the variance fields of Emitter are set to zero explicitly.
struct Rgba {
    double r = 1, g = 1, b = 1, a = 1;
};

// One emitter, in the units of the definition files (points, seconds, degrees).
struct Emitter {
    int type = 0; // 0 gravity, 1 radial
    // A duration of -1 means the emitter runs until it is stopped; positive values are seconds of
    // emission.
    double maxParticles = 50, duration = -1;
    double life = 1, lifeVar = 0.2;
    // Variances spread to both sides of their base value: 90 with a variance of 30 covers 60 to
    // 120 degrees.
    double angle = 90, angleVar = 30;
    double posVarX = 0, posVarY = 0;
    double startSize = 32, startSizeVar = 8, finishSize = 16, finishSizeVar = 4;
    double spinStart = 0, spinStartVar = 0, spinEnd = 0, spinEndVar = 0;
    Rgba start{1, 1, 1, 1}, startVar{0, 0, 0, 0}, finish{1, 1, 1, 0}, finishVar{0, 0, 0, 0};
    int blendSrc = 770, blendDst = 1;
    double speed = 100, speedVar = 30, gravityX = 0, gravityY = 0;
    double radialAcc = 0, radialAccVar = 0, tangAcc = 0, tangAccVar = 0;
    double maxRadius = 0, maxRadiusVar = 0, minRadius = 0, minRadiusVar = 0, rotatePerSecond = 0,
           rotatePerSecondVar = 0;
    // With embedding on, this name only selects the shape to draw and is not written to the
    // definition.
    std::string texture = "particle_spark.png";
    enum class Embed { None, Tiff, Png } embed = Embed::None;
};

// The particle textures: small white-ish shapes that the emitters tint.
void drawTexture(const std::string& name, Painter& p) {
    // Both centre coordinates come from the width, so the picture must be square. At 64 pixels c
    // is 32 and r is 31, leaving a one pixel margin for smooth edges.
    const double c = p.width() / 2.0, r = p.width() / 2.0 - 1;
    if (name == "particle_spark.png") {
        p.circle(c, c, r);
        p.fillRadial(palette::white, palette::white.withAlpha(0), c, c, r);
    } else if (name == "particle_star.png") {
        p.star(c, c, r, r * 0.42, 5);
        p.fill(palette::white);
    } else if (name == "particle_bubble.png") {
        p.circle(c, c, r - 2);
        p.fillRadial(palette::white.withAlpha(0.15), palette::white.withAlpha(0.55), c, c, r);
        // The outline is centred on its path: at 64 pixels the radius is 28 and half the stroke
        // 1.5, so it ends at 29.5, inside the picture.
        p.circle(c, c, r - 3);
        p.stroke(palette::white, 3);
        // World y points up, so this highlight sits at the upper left.
        p.circle(c - r * 0.35, c + r * 0.35, r * 0.18);
        p.fill(palette::white);
    } else if (name == "particle_drop.png") {
        // The first point is the tip, at the top because y points up; the lower points make the
        // round belly.
        p.curve({{c, c + r}, {c + r * 0.55, c - r * 0.2}, {c, c - r * 0.85}, {c - r * 0.55, c - r * 0.2}},
                true);
        p.fill(palette::white);
    } else if (name == "particle_smoke.png") {
        p.circle(c, c, r);
        p.fillRadial(palette::white.withAlpha(0.8), palette::white.withAlpha(0), c, c, r);
    } else if (name == "particle_ring.png") {
        // The path is pulled in by 4 to make room for half of the 6 wide stroke: 27 + 3 = 30 of
        // the 32 pixels available.
        p.circle(c, c, r - 4);
        p.stroke(palette::white, 6);
    } else if (name == "particle_heart.png") {
        // Starts at the bottom point and runs round by the right lobe, the notch at the top and
        // the left lobe.
        p.curve({{c, c - r * 0.9},
                 {c + r * 0.9, c + r * 0.1},
                 {c + r * 0.5, c + r * 0.8},
                 {c, c + r * 0.35},
                 {c - r * 0.5, c + r * 0.8},
                 {c - r * 0.9, c + r * 0.1}},
                true);
        p.fill(palette::white);
    } else { // confetti
        // Every name not matched above ends up here, so a misspelt texture name gives a plain
        // rectangle and no error.
        p.rect(c - r * 0.6, c - r * 0.35, r * 1.2, r * 0.7);
        p.fill(palette::white);
    }
}

// Renders the texture at size x size and returns straight-alpha pixels, top row first, the layout
// encodeTiff writes out unchanged. The dimensions come back through w and h.
std::vector<std::uint8_t> textureRgba(const std::string& name, int size, int& w, int& h) {
    Painter p(size, size);
    drawTexture(name, p);
    w = p.width();
    h = p.height();
    return p.rgba();
}

// Writes one emitter as a flat dict. Property list keys are case-sensitive, so irregular spellings
// such as the capital F in FinishParticleSizeVariance have to stay exactly as they are.
std::string definition(const Emitter& e) {
    PlistWriter w;
    auto rgba = [&](const std::string& prefix, const Rgba& c) {
        w.real(prefix + "Red", c.r);
        w.real(prefix + "Green", c.g);
        w.real(prefix + "Blue", c.b);
        w.real(prefix + "Alpha", c.a);
    };
    w.real("angle", e.angle);
    w.real("angleVariance", e.angleVar);
    w.integer("blendFuncDestination", e.blendDst);
    w.integer("blendFuncSource", e.blendSrc);
    w.real("duration", e.duration);
    // The type is an int but goes out as a real, while the blend factors above are written as
    // integers.
    w.real("emitterType", e.type);
    rgba("finishColor", e.finish);
    rgba("finishColorVariance", e.finishVar);
    w.real("finishParticleSize", e.finishSize);
    w.real("FinishParticleSizeVariance", e.finishSizeVar);
    w.real("gravityx", e.gravityX);
    w.real("gravityy", e.gravityY);
    w.real("maxParticles", e.maxParticles);
    w.real("maxRadius", e.maxRadius);
    w.real("maxRadiusVariance", e.maxRadiusVar);
    w.real("minRadius", e.minRadius);
    w.real("minRadiusVariance", e.minRadiusVar);
    w.real("particleLifespan", e.life);
    w.real("particleLifespanVariance", e.lifeVar);
    w.real("radialAccelVariance", e.radialAccVar);
    w.real("radialAcceleration", e.radialAcc);
    w.real("rotatePerSecond", e.rotatePerSecond);
    w.real("rotatePerSecondVariance", e.rotatePerSecondVar);
    w.real("rotationEnd", e.spinEnd);
    w.real("rotationEndVariance", e.spinEndVar);
    w.real("rotationStart", e.spinStart);
    w.real("rotationStartVariance", e.spinStartVar);
    w.real("sourcePositionVariancex", e.posVarX);
    w.real("sourcePositionVariancey", e.posVarY);
    // The source position is the same in every definition; only its variance differs between
    // emitters.
    w.real("sourcePositionx", 160);
    w.real("sourcePositiony", 240);
    w.real("speed", e.speed);
    w.real("speedVariance", e.speedVar);
    rgba("startColor", e.start);
    rgba("startColorVariance", e.startVar);
    w.real("startParticleSize", e.startSize);
    w.real("startParticleSizeVariance", e.startSizeVar);
    w.real("tangentialAccelVariance", e.tangAccVar);
    w.real("tangentialAcceleration", e.tangAcc);
    // Both branches write the same two texture keys, so the set of keys does not depend on
    // embedding.
    if (e.embed == Emitter::Embed::None) {
        w.string("textureFileName", e.texture);
        w.string("textureImageData", "");
    } else {
        int tw = 0, th = 0;
        const auto pixels = textureRgba(e.texture, 64, tw, th);
        // Only the chosen encoder runs: the lambda for PNG is called on the spot, and only when
        // the TIFF test fails.
        const Bytes image = e.embed == Emitter::Embed::Tiff ? ParticleArt::encodeTiff(tw, th, pixels) : [&] {
            Painter p(64, 64);
            drawTexture(e.texture, p);
            return p.png();
        }();
        // The editor writes a shared placeholder name beside embedded data.
        w.string("textureFileName", "particle_texture.png");
        // Compression must come before base64, because gzip output is binary and could not stand
        // in XML text.
        w.string("textureImageData", base64(gzip(image)));
    }
    w.real("yCoordFlipped", 1);
    return w.finish();
}

// The alpha of the palette colour is ignored and replaced by the argument, so a fade-out is
// written as a colour with alpha 0.
Rgba rgbaOf(const Colour& c, double a = 1) {
    return {c.r, c.g, c.b, a};
}

// Each look starts from a copy of a base emitter and overrides what differs. Storing into the map
// copies e, so reusing e afterwards leaves stored entries alone. Anything not overridden is
// inherited, so a change to burst, smoke or ring reaches all looks derived from it.
std::map<std::string, Emitter> emitters() {
    std::map<std::string, Emitter> m;
    Emitter burst; // a one-shot burst of sparkles in every direction
    burst.duration = 0.3;
    burst.maxParticles = 40;
    // 180 degrees to either side of the base angle covers the full circle.
    burst.angleVar = 180;
    burst.speed = 180;
    burst.speedVar = 60;
    burst.life = 0.8;
    burst.lifeVar = 0.3;
    burst.startSize = 36;
    burst.finishSize = 6;
    burst.start = rgbaOf(palette::lemon);
    burst.finish = rgbaOf(palette::pink, 0);
    burst.texture = "particle_star.png";
    burst.spinEnd = 360;
    burst.spinEndVar = 180;

    // Slow drift downwards (270 degrees) from a wide strip. At the base speed of 70 and life of 6
    // seconds a particle travels 420 points. The speed variance of 60 and the spin still come from
    // burst.
    Emitter e = burst;
    e.duration = -1;
    e.maxParticles = 60;
    e.angle = 270;
    e.angleVar = 20;
    e.speed = 70;
    e.posVarX = 360;
    e.life = 6;
    e.lifeVar = 2;
    e.startSize = 28;
    e.finishSize = 18;
    e.start = rgbaOf(palette::pink, 0.9);
    e.startVar = {0.2, 0.2, 0.2, 0};
    e.finish = rgbaOf(palette::sky, 0.2);
    e.blendDst = 771;
    m["PhotoShootPartical_100.plist"] = e;

    // Assigning burst again drops all settings of the previous look; without it they would leak
    // into this one.
    e = burst;
    e.start = rgbaOf(palette::gold);
    e.maxParticles = 50;
    e.texture = "particle_spark.png";
    m["PlayBtnPartical.plist"] = e;

    e = burst;
    e.duration = 0.6;
    e.maxParticles = 90;
    e.speed = 260;
    e.life = 1.1;
    e.startSize = 48;
    e.startVar = {0.3, 0.3, 0.3, 0};
    m["stepdoneparitcle.plist"] = e;

    e = burst;
    e.maxParticles = 30;
    e.speed = 120;
    e.startSize = 26;
    e.embed = Emitter::Embed::Tiff;
    m["stars_click.plist"] = e;

    e = burst;
    e.duration = 0.45;
    e.maxParticles = 6;
    // No speed and no spin: the rings stay at the source and seem to expand because their size
    // grows from 20 to about 220.
    e.angleVar = 0;
    e.speed = 0;
    e.speedVar = 0;
    e.life = 0.9;
    e.lifeVar = 0.1;
    e.startSize = 20;
    e.startSizeVar = 0;
    e.finishSize = 220;
    e.finishSizeVar = 20;
    e.spinEnd = 0;
    e.spinEndVar = 0;
    e.start = rgbaOf(palette::gold);
    e.finish = rgbaOf(palette::pink, 0);
    e.texture = "particle_ring.png";
    m["RingPartical.plist"] = e;

    e = burst;
    e.duration = 1.5;
    e.maxParticles = 160;
    e.angle = 270;
    e.angleVar = 40;
    e.speed = 320;
    // Negative y pulls downwards, in the direction of the 270 degree launch, so the confetti
    // speeds up as it falls.
    e.gravityY = -220;
    e.posVarX = 300;
    e.life = 3;
    e.lifeVar = 1;
    e.startSize = 22;
    e.finishSize = 18;
    e.start = {0.9, 0.5, 0.7, 1};
    // The wide colour variance gives the pieces different hues; alpha variance stays 0 so that
    // they all start opaque.
    e.startVar = {0.4, 0.4, 0.4, 0};
    e.finish = {0.9, 0.8, 0.4, 0.6};
    e.finishVar = {0.3, 0.3, 0.3, 0};
    e.blendDst = 771;
    e.texture = "particle_confetti.png";
    e.spinEnd = 720;
    e.spinEndVar = 360;
    m["complete_particle_1.plist"] = e;

    e = burst;
    e.duration = 0.4;
    e.maxParticles = 60;
    e.speed = 210;
    e.start = rgbaOf(palette::lemon);
    e.startVar = {0.1, 0.3, 0.5, 0};
    m["birthdaySuccesTool.plist"] = e;

    // Starting from a default Emitter instead of burst brings back continuous emission, no spin
    // and the spark texture.
    e = Emitter{};
    e.maxParticles = 30;
    e.angle = 90;
    e.angleVar = 70;
    e.speed = 45;
    e.speedVar = 20;
    // Positive y acts upwards, so the bubbles keep gaining height after a launch between 20 and
    // 160 degrees.
    e.gravityY = 20;
    e.posVarX = 30;
    e.posVarY = 20;
    e.life = 1.6;
    e.lifeVar = 0.5;
    e.startSize = 26;
    e.startSizeVar = 12;
    e.finishSize = 40;
    e.start = {1, 1, 1, 0.9};
    e.finish = {0.8, 0.95, 1, 0};
    e.blendDst = 771;
    e.texture = "particle_bubble.png";
    m["soapBubbles.plist"] = e;

    e = Emitter{};
    e.maxParticles = 120;
    // A narrow jet, 255 to 275 degrees. With base values a drop covers 380 * 0.6 = 228 points by
    // speed and 0.5 * 300 * 0.36 = 54 by gravity, 282 in all.
    e.angle = 265;
    e.angleVar = 10;
    e.speed = 380;
    e.speedVar = 60;
    e.gravityY = -300;
    e.posVarX = 18;
    e.life = 0.6;
    e.lifeVar = 0.15;
    e.startSize = 14;
    e.startSizeVar = 5;
    e.finishSize = 20;
    e.start = rgbaOf(palette::sky.lighter(0.3), 0.95);
    e.finish = rgbaOf(palette::blue, 0.3);
    e.blendDst = 771;
    e.texture = "particle_drop.png";
    m["shower_view1_particle 2.plist"] = e;

    e = burst;
    e.maxParticles = 20;
    e.speed = 90;
    e.start = rgbaOf(palette::gold);
    e.finish = rgbaOf(palette::orange, 0);
    e.texture = "particle_spark.png";
    m["CoinFollow.plist"] = e;

    e = Emitter{};
    e.maxParticles = 40;
    e.angleVar = 180;
    e.speed = 60;
    e.life = 0.8;
    e.startSize = 18;
    e.finishSize = 30;
    e.start = {1, 1, 1, 0.9};
    e.finish = {0.9, 1, 0.9, 0};
    e.blendDst = 771;
    e.texture = "particle_bubble.png";
    m["SpaTool13Partical.plist"] = e;

    // Base for the steam, dryer and hair smoke looks: puffs that grow while their alpha falls to
    // 0, so they thin out instead of vanishing abruptly.
    Emitter smoke;
    smoke.maxParticles = 40;
    smoke.angle = 90;
    smoke.angleVar = 18;
    smoke.speed = 60;
    smoke.speedVar = 20;
    smoke.life = 1.6;
    smoke.lifeVar = 0.4;
    smoke.startSize = 40;
    smoke.startSizeVar = 10;
    smoke.finishSize = 130;
    smoke.finishSizeVar = 30;
    smoke.start = {1, 1, 1, 0.55};
    smoke.finish = {1, 1, 1, 0};
    smoke.blendDst = 771;
    smoke.texture = "particle_smoke.png";
    smoke.spinEnd = 90;
    smoke.spinEndVar = 90;
    m["steamSp.plist"] = smoke;

    e = smoke;
    // Blows to the left; 260 points per second over half a second gives a reach of about 130
    // points.
    e.angle = 180;
    e.angleVar = 12;
    e.speed = 260;
    e.life = 0.5;
    e.lifeVar = 0.1;
    e.startSize = 20;
    e.finishSize = 70;
    e.start = {1, 0.9, 0.7, 0.5};
    m["DryerParticle.plist"] = e;

    e = smoke;
    e.maxParticles = 60;
    e.angle = 270;
    e.angleVar = 30;
    e.speed = 80;
    e.life = 2.5;
    e.startSize = 60;
    e.finishSize = 170;
    e.start = rgbaOf(palette::lavender, 0.6);
    e.finish = rgbaOf(palette::grey, 0);
    m["HairSmoklePartical.plist"] = e;

    e = Emitter{};
    e.maxParticles = 60;
    // Sprays up and to the left, between 106 and 134 degrees.
    e.angle = 120;
    e.angleVar = 14;
    e.speed = 220;
    e.speedVar = 50;
    e.life = 0.5;
    e.lifeVar = 0.1;
    e.startSize = 10;
    e.finishSize = 26;
    e.start = {1, 1, 1, 0.9};
    e.finish = {1, 1, 1, 0};
    e.blendDst = 771;
    e.texture = "particle_spark.png";
    m["SprayPartical.plist"] = e;

    e = burst;
    e.maxParticles = 25;
    e.speed = 110;
    e.start = rgbaOf(palette::pink);
    e.finish = rgbaOf(palette::rose, 0);
    e.texture = "particle_heart.png";
    e.embed = Emitter::Embed::Png;
    m["dec.plist"] = e;

    e = burst;
    e.duration = 0.5;
    e.maxParticles = 20;
    e.speed = 40;
    e.posVarX = 40;
    e.posVarY = 20;
    e.startSize = 10;
    e.finishSize = 44;
    e.start = rgbaOf(palette::white);
    e.finish = rgbaOf(palette::gold, 0);
    // The star texture inherited from burst is what gets embedded here.
    e.embed = Emitter::Embed::Tiff;
    m["bling.plist"] = e;

    Emitter ring; // radial mode: stars spiralling outwards
    ring.type = 1;
    ring.duration = 0.5;
    ring.maxParticles = 40;
    ring.angleVar = 180;
    ring.life = 0.9;
    ring.lifeVar = 0.1;
    // In radial mode a particle moves from maxRadius to minRadius, despite the names: here from
    // the centre out to about 150. Turning 180 degrees per second for 0.9 seconds, it sweeps about
    // 162 degrees on the way.
    ring.maxRadius = 0;
    ring.minRadius = 150;
    ring.minRadiusVar = 20;
    ring.rotatePerSecond = 180;
    ring.rotatePerSecondVar = 30;
    ring.startSize = 30;
    ring.finishSize = 8;
    ring.start = rgbaOf(palette::mint);
    ring.finish = rgbaOf(palette::lemon, 0);
    ring.texture = "particle_star.png";
    m["toolComplete.plist"] = ring;

    e = ring;
    e.duration = 0.6;
    // Starts on a circle of 60 and ends near 90, sweeping about 324 degrees, so it reads as a
    // spinning ring more than a burst.
    e.maxRadius = 60;
    e.minRadius = 90;
    e.rotatePerSecond = 360;
    e.start = rgbaOf(palette::gold);
    e.texture = "particle_spark.png";
    m["BarstaltePartical.plist"] = e;

    e = burst;
    e.duration = 0.2;
    e.maxParticles = 16;
    e.speed = 150;
    e.blendDst = 1;
    e.start = rgbaOf(palette::white);
    e.finish = rgbaOf(palette::sky, 0);
    m["effect_start_dianji.plist"] = e;

    e = burst;
    e.duration = 1.0;
    e.maxParticles = 120;
    // The variance applies to both sides, so these values scatter the sparkles over an area of 640
    // x 1136 points.
    e.posVarX = 320;
    e.posVarY = 568;
    e.speed = 30;
    e.life = 1.5;
    m["BgPartical.plist"] = e;
    return m;
}

} // namespace

// Lays the file out as header, directory, bits-per-sample table and pixels. The caller must pass
// width * height * 4 bytes: the directory states the size from the dimensions, while the pixels
// are copied from rgba as they come.
Bytes ParticleArt::encodeTiff(int width, int height, const std::vector<std::uint8_t>& rgba) {
    Bytes out;
    // High byte first, matching the MM byte order mark in the header; the casts keep the low 16
    // bits of v.
    auto u16 = [&](unsigned v) {
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        out.push_back(static_cast<std::uint8_t>(v));
    };
    auto u32 = [&](unsigned v) {
        u16(v >> 16);
        u16(v & 0xffff);
    };
    // Must equal the number of entry() calls below, since all later offsets are computed from it.
    const unsigned entries = 11;
    // The directory takes a 2-byte count, 12 bytes per entry and a 4-byte link: bitsAt is 8 + 2 +
    // 132 + 4 = 146 and dataAt is 154. Writing a different number of bytes before the pixels would
    // make these offsets wrong.
    const unsigned ifd = 8, bitsAt = ifd + 2 + entries * 12 + 4, dataAt = bitsAt + 8;
    const unsigned bytes = static_cast<unsigned>(width * height * 4);
    out.reserve(dataAt + rgba.size());
    for (std::uint8_t b : {std::uint8_t{'M'}, std::uint8_t{'M'}, std::uint8_t{0}, std::uint8_t{42}})
        out.push_back(b);
    u32(ifd);
    u16(entries);
    auto entry = [&](unsigned tag, unsigned type, unsigned count, unsigned value) {
        u16(tag);
        u16(type);
        u32(count);
        // A single 16-bit value sits at the start of the 4-byte field, so a width of 64 becomes 00
        // 40 00 00. Writing it with u32 would put it in the wrong half.
        if (type == 3 && count == 1) {
            u16(value);
            u16(0);
        } else {
            u32(value);
        }
    };
    // TIFF requires directory entries in ascending tag order; insert new ones by number.
    entry(256, 3, 1, static_cast<unsigned>(width));
    entry(257, 3, 1, static_cast<unsigned>(height));
    // Four 16-bit values need 8 bytes and do not fit in the entry, so this holds the offset of the
    // table instead.
    entry(258, 3, 4, bitsAt);
    entry(259, 3, 1, 1); // no compression
    entry(262, 3, 1, 2); // RGB
    // The whole picture is one strip: it starts at dataAt, and the rows per strip below equal the
    // height.
    entry(273, 4, 1, dataAt);
    entry(277, 3, 1, 4);
    entry(278, 3, 1, static_cast<unsigned>(height));
    entry(279, 4, 1, bytes);
    entry(284, 3, 1, 1); // chunky
    entry(338, 3, 1, 2); // unassociated alpha
    // A zero link ends the directory chain; these are the 4 bytes counted into bitsAt.
    u32(0);
    // The table at bitsAt: 8 bits for each of the four channels.
    for (int i = 0; i < 4; ++i)
        u16(8);
    for (std::uint8_t b : rgba)
        out.push_back(b);
    return out;
}

void ParticleArt::add(AssetCatalog& catalog) {
    catalog.scene("Particles");
    for (const char* texture :
         {"particle_spark.png", "particle_star.png", "particle_bubble.png", "particle_drop.png",
          "particle_smoke.png", "particle_ring.png", "particle_heart.png", "particle_confetti.png"}) {
        const std::string name = texture;
        // The name is captured by copy, so the callback does not depend on this loop's local
        // variable.
        catalog.picture(
            name, 64, 64, [name](Painter& p) { drawTexture(name, p); }, kNoLabel);
    }
    for (const auto& entry : emitters()) {
        const std::string name = entry.first;
        const Emitter emitter = entry.second;
        // The emitter is copied into the callback because the map returned by emitters() ends with
        // the loop. The definition text is built only when the callback is called.
        catalog.add(name, AssetKind::Particle, [name, emitter] {
            const std::string text = definition(emitter);
            return std::vector<AssetFile>{{name, Bytes(text.begin(), text.end())}};
        });
    }
}

} // namespace assetgen
