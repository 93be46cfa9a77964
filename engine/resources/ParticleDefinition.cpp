/*
 * Turns the property list text of a particle file into a ParticleDefinition and unpacks the
 * picture such a file may embed. Fields are read by key through small lambdas that fall back to a
 * default, so parsing fails only when the text is no readable property list or its root is not a
 * dict; other trouble ends up in the warnings. The embedded texture passes through Base64, an
 * optional decompression and the picture decoder, under size limits. If that fails, the definition
 * still stands and may name a texture file instead.
 */
#include "engine/resources/ParticleDefinition.h"

#include "engine/resources/Base64.h"
#include "engine/resources/Decompress.h"
#include "engine/resources/PropertyList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace engine {
namespace {

// Accepts 0, 1 and the whole numbers 0x300 to 0x308, which are GL blend factors. The floor test
// turns away 770.5, so the cast to an unsigned integer in parse() loses nothing; NaN fails every
// comparison here.
bool isBlendFactor(double v) {
    return v == 0 || v == 1 || (v >= 0x300 && v <= 0x308 && v == std::floor(v));
}

// Keeps the trailing slash so that a file name can be appended directly: "fx/fire.plist" gives
// "fx/", and "fire.plist" gives an empty string.
std::string folderOf(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string hashText(std::string_view text) {
    std::uint64_t h = 1469598103934665603ull; // FNV-1a
    // Reading the bytes as unsigned keeps those above 0x7F from being sign-extended, so the hash
    // is the same whether plain char is signed or not.
    for (unsigned char c : text)
        h = (h ^ c) * 1099511628211ull;
    // Sixteen hex digits and the terminating zero.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

} // namespace

// 100 particles living 2 s give 50 per second. The floor of 0.01 s keeps a zero or negative
// lifespan from dividing by zero or turning the rate negative: 100 particles with life 0 give
// about 10000 per second.
float ParticleDefinition::emissionRate() const {
    return static_cast<float>(maxParticles) / std::max(life, 0.01f);
}

std::optional<Image> decodeEmbeddedTexture(std::string_view base64Text, std::string* error) {
    // An embedded texture is small (a particle sprite of a few KiB); these
    // caps stop hostile data before it costs a phone's memory.
    constexpr std::size_t kMaxEncoded = std::size_t{16} << 20;
    // Receives the reason of whichever step fails. The caller's `error` may be null, so it is
    // written only behind a check.
    std::string why;
    auto bytes = decodeBase64(base64Text, kMaxEncoded, &why);
    if (!bytes) {
        if (error) *error = "embedded texture: " + why;
        return std::nullopt;
    }
    // The wrapping is detected from the decoded bytes themselves; a bare picture skips this step
    // and goes on unchanged.
    if (detectCompression(*bytes) != CompressionKind::None) {
        auto inflated = decompress(*bytes, kMaxEmbeddedTextureBytes, &why);
        if (!inflated) {
            if (error)
                *error = "embedded texture: " + why + " (at most " +
                         std::to_string(kMaxEmbeddedTextureBytes >> 20) + " MiB inflated); refused";
            return std::nullopt;
        }
        bytes = std::move(inflated);
    }
    // A PNG's size is in its header: a small file may still inflate to a
    // huge picture, which is refused before it is decoded.
    static constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes cover the signature (8), the first chunk's length and type (4 each), the width at
    // offset 16 and the height at 20, so be32 stays inside the data.
    if (bytes->size() >= 24 &&
        std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes->begin())) {
        // Each byte is widened to 64 bits before its shift, so a top byte of 0x80 or more cannot
        // overflow an int.
        auto be32 = [&](std::size_t at) {
            return std::uint64_t{(*bytes)[at]} << 24 | std::uint64_t{(*bytes)[at + 1]} << 16 |
                   std::uint64_t{(*bytes)[at + 2]} << 8 | std::uint64_t{(*bytes)[at + 3]};
        };
        const std::uint64_t width = be32(16), height = be32(20);
        // Four bytes per decoded pixel: 4096x2048 comes to exactly 32 MiB and passes, 4096x4096
        // needs 64 MiB and is refused.
        if (width * height * 4 > kMaxEmbeddedTextureBytes) {
            if (error)
                *error = "embedded texture: a " + std::to_string(width) + "x" + std::to_string(height) +
                         " picture is larger than " + std::to_string(kMaxEmbeddedTextureBytes >> 20) +
                         " MiB; refused";
            return std::nullopt;
        }
    }
    auto image = decodeImage(*bytes, &why);
    if (!image && error) *error = "embedded texture: " + why;
    return image;
}

std::optional<ParticleDefinition> ParticleDefinition::parse(std::string_view plistText, std::string_view path,
                                                            std::string* error) {
    auto parsed = PropertyList::parse(plistText);
    if (!parsed.value || !parsed.value->isDict()) {
        if (error)
            *error = parsed.value ? "particle definition root is not a dict"
                                  : "particle definition is not a readable property list: " + parsed.error;
        return std::nullopt;
    }
    const PlistValue& d = *parsed.value;
    ParticleDefinition p;
    // What the property list reader noted comes first in the warnings; parse() appends its own
    // after it.
    p.warnings = std::move(parsed.notes);
    // A value that is NaN, infinite or beyond a float's range would poison
    // every particle it enters: the field keeps its default instead, and the
    // keys are named in one warning.
    std::vector<std::string> unusable;
    // An absent or non-numeric value takes the fallback silently; only a number that cannot be
    // used is recorded. The limit is float's because f() narrows the result, so 1e39 is refused
    // although a double holds it.
    auto number = [&](std::string_view key, double fallback = 0) {
        const PlistValue* v = d.find(key);
        const std::optional<double> n = v ? v->asNumber() : std::nullopt;
        if (!n) return fallback;
        if (!std::isfinite(*n) || std::fabs(*n) > std::numeric_limits<float>::max()) {
            unusable.emplace_back(key);
            return fallback;
        }
        return *n;
    };
    auto f = [&](std::string_view key, double fallback = 0) {
        return static_cast<float>(number(key, fallback));
    };
    // Appends the channel names to the prefix, so "startColor" reads "startColorRed" and so on.
    // These keys are temporaries, which is why `unusable` stores strings and not views.
    auto colour = [&](const char* prefix) {
        std::string k(prefix);
        return Color4F{f(k + "Red"), f(k + "Green"), f(k + "Blue"), f(k + "Alpha")};
    };

    const float type = f("emitterType");
    p.mode = type == 1 ? EmitterMode::Radius : EmitterMode::Gravity;
    if (type != 0 && type != 1)
        p.warnings.push_back("unknown emitterType " + std::to_string(type) + "; gravity mode used");
    // Stays a double until it is clamped, so the cast to int below is in range whatever the file
    // says: -5 becomes 0, 2.5 becomes 3, 1e12 becomes 20000.
    double capacity = std::max(0.0, std::round(number("maxParticles")));
    if (capacity > kMaxParticlesPerEmitter) {
        p.warnings.push_back("maxParticles " + std::to_string(capacity) + " clamped to " +
                             std::to_string(kMaxParticlesPerEmitter));
        capacity = kMaxParticlesPerEmitter;
    }
    p.maxParticles = static_cast<int>(capacity);
    p.duration = f("duration", -1);
    p.life = f("particleLifespan");
    p.lifeVar = f("particleLifespanVariance");
    p.angle = f("angle");
    p.angleVar = f("angleVariance");
    p.sourcePosition = {f("sourcePositionx"), f("sourcePositiony")};
    p.sourcePositionVar = {f("sourcePositionVariancex"), f("sourcePositionVariancey")};
    p.startSize = f("startParticleSize");
    p.startSizeVar = f("startParticleSizeVariance");
    p.endSize = f("finishParticleSize");
    p.endSizeVar = f("finishParticleSizeVariance");
    p.startSpin = f("rotationStart");
    p.startSpinVar = f("rotationStartVariance");
    p.endSpin = f("rotationEnd");
    p.endSpinVar = f("rotationEndVariance");
    p.startColor = colour("startColor");
    p.startColorVar = colour("startColorVariance");
    p.endColor = colour("finishColor");
    p.endColorVar = colour("finishColorVariance");

    // The factors are taken as a pair: if either is unknown, both keep the struct's defaults,
    // 0x302 and 0x303, the 770/771 of the warning.
    const double src = number("blendFuncSource", 0x302), dst = number("blendFuncDestination", 0x303);
    if (isBlendFactor(src) && isBlendFactor(dst)) {
        p.blendSource = static_cast<std::uint32_t>(src);
        p.blendDestination = static_cast<std::uint32_t>(dst);
    } else {
        p.warnings.push_back("unknown blend factors " + std::to_string(src) + "/" + std::to_string(dst) +
                             "; 770/771 used");
    }
    p.blendAdditive = d.flag("blendAdditive");
    // Reduced to a bare sign, because the emitter multiplies the vertical offset by it; 0 counts
    // as not flipped.
    p.yCoordFlipped = f("yCoordFlipped", 1) < 0 ? -1.0f : 1.0f;
    const double positionType = number("positionType");
    p.positionType = positionType == 1   ? ParticlePositionType::Relative
                     : positionType == 2 ? ParticlePositionType::Grouped
                                         : ParticlePositionType::Free;
    p.fileEmissionRate = f("emissionRate");

    p.speed = f("speed");
    p.speedVar = f("speedVariance");
    p.gravity = {f("gravityx"), f("gravityy")};
    p.radialAccel = f("radialAcceleration");
    p.radialAccelVar = f("radialAccelVariance");
    p.tangentialAccel = f("tangentialAcceleration");
    p.tangentialAccelVar = f("tangentialAccelVariance");
    p.rotationIsDir = d.flag("rotationIsDir");

    p.maxRadius = f("maxRadius");
    p.maxRadiusVar = f("maxRadiusVariance");
    p.minRadius = f("minRadius");
    p.minRadiusVar = f("minRadiusVariance");
    p.rotatePerSecond = f("rotatePerSecond");
    p.rotatePerSecondVar = f("rotatePerSecondVariance");

    // Must follow the last number() or f() call, or a bad value read later would be missing from
    // the warning.
    if (!unusable.empty()) {
        std::string keys;
        for (const std::string& key : unusable)
            keys += (keys.empty() ? "" : ", ") + key;
        p.warnings.push_back(std::to_string(unusable.size()) + " value" + (unusable.size() == 1 ? "" : "s") +
                             " not finite or out of range (" + keys + "); defaults used");
    }

    // A name starting with a slash is kept as it is; others are taken from the definition's
    // folder, so "spark.png" in "fx/fire.plist" becomes "fx/spark.png".
    p.textureFileName = d.text("textureFileName");
    if (!p.textureFileName.empty())
        p.texturePath =
            p.textureFileName.front() == '/' ? p.textureFileName : folderOf(path) + p.textureFileName;
    const std::string data = d.text("textureImageData");
    if (!data.empty()) {
        std::string why;
        // The key joins the path with a hash of the Base64 text, so changed data under the same
        // path normally gets a new key. On failure the key stays empty and the warning names the
        // fallback file, if there is one.
        p.embeddedTexture = decodeEmbeddedTexture(data, &why);
        if (p.embeddedTexture)
            p.embeddedTextureKey = std::string(path) + "#" + hashText(data);
        else
            p.warnings.push_back(why + (p.texturePath.empty() ? "" : "; using " + p.texturePath));
    }
    return p;
}

} // namespace engine
