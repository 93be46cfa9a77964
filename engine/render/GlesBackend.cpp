#include "engine/render/GlesBackend.h"

#include "engine/base/Trace.h"
#include "engine/render/GlReadback.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace engine {

namespace {

const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
uniform vec4 u_projection;
varying mediump vec2 v_texCoord;
#ifdef TINTED
attribute vec4 a_color;
varying lowp vec4 v_color;
#endif
void main() {
    gl_Position = vec4(a_position.x * u_projection.x + u_projection.y,
                       a_position.y * u_projection.z + u_projection.w, 0.0, 1.0);
#ifdef TINTED
    v_color = a_color;
#endif
    v_texCoord = a_texCoord;
}
)";

const char* kFragmentShader = R"(
precision mediump float;
varying mediump vec2 v_texCoord;
#ifdef TINTED
varying lowp vec4 v_color;
#endif
uniform sampler2D u_texture;
#ifdef ALPHA_TEST
uniform float u_alphaThreshold;
#endif
void main() {
#ifdef TINTED
    vec4 colour = texture2D(u_texture, v_texCoord) * v_color;
#else
    vec4 colour = texture2D(u_texture, v_texCoord);
#endif
#ifdef ALPHA_TEST
    if (colour.a <= u_alphaThreshold) discard;
#endif
    gl_FragColor = colour;
}
)";

constexpr GLuint kPositionAttrib = 0, kColorAttrib = 1, kTexCoordAttrib = 2;

bool allWhite(const std::vector<Quad>& quads, std::uint32_t first, std::uint32_t count) {
    for (std::uint32_t q = first; q < first + count; ++q)
        for (const QuadVertex& v : quads[q].v)
            if (!(v.color == Color4B{})) return false;
    return true;
}

// The texels a picture's draws can show: the smallest box holding every
// texel with any non-zero byte (premultiplied colour: outside it the picture
// adds nothing to what is under it), the same per band of kBandRows rows
// (a round shape is narrower at its top and bottom), and whether every
// texel is opaque.
constexpr int kBandRows = 8;
struct Span {
    int x0 = 0, x1 = -1; // inclusive texel columns; x1 < x0 when empty
};
struct ContentBox {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1; // inclusive texel bounds; x1 < x0 when there is nothing
    bool opaque = false;
    std::vector<Span> bands; // band b: rows [b * kBandRows, (b + 1) * kBandRows); none for render targets
    bool ragged = false;     // some band with content is narrower than the box
};

ContentBox findContent(const Image& image) {
    ContentBox box;
    const int w = image.width, h = image.height;
    if (w <= 0 || h <= 0 || image.pixels.size() < std::size_t(w) * h * 4) return box;
    auto texel = [&](int x, int y) {
        std::uint32_t t;
        std::memcpy(&t, image.pixels.data() + (std::size_t(y) * w + x) * 4, 4);
        return t;
    };
    auto rowEmpty = [&](int y) {
        for (int x = 0; x < w; ++x)
            if (texel(x, y)) return false;
        return true;
    };
    int top = 0, bottom = h - 1;
    while (top < h && rowEmpty(top))
        ++top;
    if (top == h) return box; // nothing at all
    while (rowEmpty(bottom))
        --bottom;
    // Only the margins left of the leftmost and right of the rightmost
    // texel found so far in a band need looking at in each of its rows.
    box.bands.resize(static_cast<std::size_t>((h + kBandRows - 1) / kBandRows));
    int left = w, right = -1;
    for (int y = top; y <= bottom; ++y) {
        Span& band = box.bands[static_cast<std::size_t>(y / kBandRows)];
        if (band.x1 < band.x0) band = {w, -1};
        for (int x = 0; x < band.x0; ++x)
            if (texel(x, y)) {
                band.x0 = x;
                break;
            }
        for (int x = w - 1; x > band.x1; --x)
            if (texel(x, y)) {
                band.x1 = x;
                break;
            }
        left = std::min(left, band.x0), right = std::max(right, band.x1);
    }
    box.x0 = left, box.y0 = top, box.x1 = right, box.y1 = bottom;
    for (int b = top / kBandRows; b <= bottom / kBandRows; ++b) {
        const Span& band = box.bands[static_cast<std::size_t>(b)];
        box.ragged = box.ragged || band.x1 < band.x0 || band.x0 > left || band.x1 < right;
    }
    if (left == 0 && top == 0 && right == w - 1 && bottom == h - 1) {
        box.opaque = true;
        for (std::size_t i = 3; i < image.pixels.size() && box.opaque; i += 4)
            box.opaque = image.pixels[i] == 255;
    }
    return box;
}

// Blending that leaves the destination as it is wherever the source is all
// zero, so those fragments may be left out.
bool zeroSourceKeepsDestination(const BlendFunc& blend) {
    return blend.dst == GL_ONE || blend.dst == GL_ONE_MINUS_SRC_ALPHA || blend.dst == GL_ONE_MINUS_SRC_COLOR;
}

void traceError(const std::string& what) {
    Trace::line("render.error").str("text", what);
}

GLuint compile(GLenum type, const std::string& source, std::string* error) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        if (error) *error = std::string("shader does not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

class GlesBackend::GpuTexture final : public Texture2D::DeviceData {
public:
    explicit GpuTexture(std::weak_ptr<int> owner) : owner_(std::move(owner)) {}
    ~GpuTexture() override {
        // Once the backend is gone its context may be too: leave the names to
        // the context's own teardown.
        const std::shared_ptr<int> owner = owner_.lock();
        if (!owner) return;
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        if (depthStencil) glDeleteRenderbuffers(1, &depthStencil);
        if (texture) glDeleteTextures(1, &texture);
        ++*owner;
    }
    [[nodiscard]] bool ownedBy(const std::shared_ptr<int>& token) const { return owner_.lock() == token; }

    GLuint texture = 0, framebuffer = 0, depthStencil = 0;
    bool complete = false;
    bool hasStencil = false;
    bool linear = true;
    // Of the pixels uploaded; of a render target, every pixel drawn since
    // it was last cleared to nothing.
    ContentBox content;
    bool contentKnown = false;

private:
    std::weak_ptr<int> owner_;
};

std::unique_ptr<GlesBackend> GlesBackend::create(std::string* error) {
    std::unique_ptr<GlesBackend> backend(new GlesBackend());
    if (!backend->init(error)) return nullptr;
    return backend;
}

bool GlesBackend::init(std::string* error) {
    if (!glGetString(GL_VERSION)) {
        if (error) *error = "no GL context is current";
        return false;
    }
    if (!buildProgram(plain_, false, true, error) || !buildProgram(alphaTest_, true, true, error) ||
        !buildProgram(untinted_, false, false, error))
        return false;

    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    packedDepthStencil_ = extensions && std::strstr(extensions, "GL_OES_packed_depth_stencil");

    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    defaultFramebuffer_ = static_cast<unsigned>(bound);

    std::vector<GLushort> indices(static_cast<std::size_t>(Renderer::kMaxQuadsPerDraw) * 6);
    for (int q = 0; q < Renderer::kMaxQuadsPerDraw; ++q) {
        const auto base = static_cast<GLushort>(q * 4);
        GLushort* i = &indices[static_cast<std::size_t>(q) * 6];
        i[0] = base, i[1] = base + 1, i[2] = base + 2;
        i[3] = base + 2, i[4] = base + 3, i[5] = base;
    }
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
                 indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &vertexBuffer_);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

bool GlesBackend::buildProgram(Program& program, bool alphaTest, bool tinted, std::string* error) {
    const std::string defines =
        std::string(alphaTest ? "#define ALPHA_TEST 1\n" : "") + (tinted ? "#define TINTED 1\n" : "");
    GLuint vs = compile(GL_VERTEX_SHADER, defines + kVertexShader, error);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, defines + kFragmentShader, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glBindAttribLocation(id, kPositionAttrib, "a_position");
    glBindAttribLocation(id, kColorAttrib, "a_color");
    glBindAttribLocation(id, kTexCoordAttrib, "a_texCoord");
    glLinkProgram(id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(id, sizeof log - 1, nullptr, log);
        if (error) *error = std::string("shader program does not link: ") + log;
        glDeleteProgram(id);
        return false;
    }
    program.id = id;
    program.projection = glGetUniformLocation(id, "u_projection");
    program.texture = glGetUniformLocation(id, "u_texture");
    program.threshold = glGetUniformLocation(id, "u_alphaThreshold");
    glUseProgram(id);
    glUniform1i(program.texture, 0);
    return true;
}

GlesBackend::~GlesBackend() {
    token_.reset();
    if (plain_.id) glDeleteProgram(plain_.id);
    if (alphaTest_.id) glDeleteProgram(alphaTest_.id);
    if (untinted_.id) glDeleteProgram(untinted_.id);
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
    if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
    if (scratchFramebuffer_) glDeleteFramebuffers(1, &scratchFramebuffer_);
    if (scratchTexture_) glDeleteTextures(1, &scratchTexture_);
    if (scratchBuffer_) glDeleteBuffers(1, &scratchBuffer_);
}

bool GlesBackend::objectsAlive() const {
    return plain_.id != 0 && glIsProgram(plain_.id) == GL_TRUE;
}

void GlesBackend::abandonContext() {
    token_.reset();
    plain_ = {};
    alphaTest_ = {};
    untinted_ = {};
    vertexBuffer_ = indexBuffer_ = whiteTexture_ = scratchTexture_ = scratchFramebuffer_ = scratchBuffer_ = 0;
    vertexCapacity_ = 0;
}

void GlesBackend::releaseDeletedTextures() {
    if (*token_ == 0) return;
    *token_ = 0;
    if (!scratchFramebuffer_) {
        glGenTextures(1, &scratchTexture_);
        glBindTexture(GL_TEXTURE_2D, scratchTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &scratchFramebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, scratchFramebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scratchTexture_, 0);
    }
    // Once the driver is done with every frame given to it, each new frame of
    // its own here (a clear, and a draw that covers no pixel but samples the
    // white texture in place of the last one sampled) recycles one of the
    // frames that kept textures: a render target painted before the window
    // leaves two. Every pass sets up again the state changed here.
    constexpr int kFramesKept = 2;
    glFinish();
    glBindFramebuffer(GL_FRAMEBUFFER, scratchFramebuffer_);
    glViewport(0, 0, 1, 1);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(untinted_.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    // Three vertices at one point, from a buffer: WebGL draws from no
    // client-side array.
    if (!scratchBuffer_) {
        static const float kPoint[6] = {};
        glGenBuffers(1, &scratchBuffer_);
        glBindBuffer(GL_ARRAY_BUFFER, scratchBuffer_);
        glBufferData(GL_ARRAY_BUFFER, sizeof kPoint, kPoint, GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, scratchBuffer_);
    glVertexAttribPointer(kPositionAttrib, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glVertexAttribPointer(kTexCoordAttrib, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(kPositionAttrib);
    glEnableVertexAttribArray(kTexCoordAttrib);
    glDisableVertexAttribArray(kColorAttrib);
    for (int frame = 0; frame < kFramesKept; ++frame) {
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glFlush();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
}

unsigned GlesBackend::textureName(const Texture2D* texture) {
    if (!texture) {
        glBindTexture(GL_TEXTURE_2D, whiteTexture_);
        return whiteTexture_;
    }
    auto* gpu = dynamic_cast<GpuTexture*>(texture->deviceData());
    if (!gpu || !gpu->ownedBy(token_)) {
        auto fresh = std::make_unique<GpuTexture>(token_);
        gpu = fresh.get();
        texture->setDeviceData(std::move(fresh));
        glGenTextures(1, &gpu->texture);
        glBindTexture(GL_TEXTURE_2D, gpu->texture);
        const Image* image = texture->image();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture->getPixelsWide(), texture->getPixelsHigh(), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, image ? image->pixels.data() : nullptr);
        if (image && !texture->isRenderTarget()) {
            gpu->content = findContent(*image);
            gpu->contentKnown = true;
        }
        texture->setDeviceBytes(std::int64_t{texture->getPixelsWide()} * texture->getPixelsHigh() * 4);
        texture->pixelsUploaded();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gpu->linear = !texture->isAntiAliased(); // forces the filter set below
    } else {
        glBindTexture(GL_TEXTURE_2D, gpu->texture);
    }
    if (gpu->linear != texture->isAntiAliased()) {
        gpu->linear = texture->isAntiAliased();
        const GLint filter = gpu->linear ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    return gpu->texture;
}

GlesBackend::GpuTexture* GlesBackend::renderTargetFor(Texture2D& target) {
    auto* gpu = dynamic_cast<GpuTexture*>(target.deviceData());
    if (gpu && gpu->ownedBy(token_) && gpu->framebuffer) return gpu->complete ? gpu : nullptr;

    textureName(&target);
    gpu = static_cast<GpuTexture*>(target.deviceData());
    glGenFramebuffers(1, &gpu->framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, gpu->framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu->texture, 0);
    if (target.hasDepthStencil()) {
        glGenRenderbuffers(1, &gpu->depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, gpu->depthStencil);
        if (packedDepthStencil_) {
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, target.getPixelsWide(),
                                  target.getPixelsHigh());
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      gpu->depthStencil);
        } else {
            glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, target.getPixelsWide(),
                                  target.getPixelsHigh());
        }
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, gpu->depthStencil);
        gpu->hasStencil = true;
        target.setDeviceBytes(std::int64_t{target.getPixelsWide()} * target.getPixelsHigh() * 8);
    }
    gpu->complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (gpu->complete) {
        // Fresh storage is undefined; a new target starts transparent.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0xff);
        glClearColor(0, 0, 0, 0);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        gpu->content = {};
        gpu->contentKnown = true;
    } else {
        traceError("render target " + std::to_string(target.getPixelsWide()) + "x" +
                   std::to_string(target.getPixelsHigh()) + " is not complete");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
    return gpu->complete ? gpu : nullptr;
}

void GlesBackend::bindFramebuffer(const RenderPass& pass, bool& hasStencil) {
    hasStencil = true; // the default framebuffer is asked for with a stencil buffer
    GLuint fbo = defaultFramebuffer_;
    if (pass.target) {
        GpuTexture* gpu = renderTargetFor(*pass.target);
        fbo = gpu->framebuffer;
        hasStencil = gpu->hasStencil;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

void GlesBackend::pointAttributes(std::uint32_t firstQuad) {
    const auto base = static_cast<std::uintptr_t>(firstQuad) * sizeof(Quad);
    constexpr auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
    glVertexAttribPointer(kPositionAttrib, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(QuadVertex, x)));
    glVertexAttribPointer(kColorAttrib, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(base + offsetof(QuadVertex, color)));
    glVertexAttribPointer(kTexCoordAttrib, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(QuadVertex, u)));
}

void GlesBackend::noteCleared(const Texture2D& target, const Color4F& colour) {
    auto* gpu = dynamic_cast<GpuTexture*>(target.deviceData());
    if (!gpu) return;
    gpu->content = {};
    if (colour.r != 0 || colour.g != 0 || colour.b != 0 || colour.a != 0)
        gpu->content = {0, 0, target.getPixelsWide() - 1, target.getPixelsHigh() - 1, false, {}};
}

void GlesBackend::noteDrawn(const Texture2D& target, const Coverage& coverage, const RenderPass& pass,
                            const RenderOp& op, const float projection[4]) {
    auto* gpu = dynamic_cast<GpuTexture*>(target.deviceData());
    if (!gpu) return;
    // The target's texel rows are the pass's window rows.
    ContentBox& box = gpu->content;
    auto add = [&](const PixelBox& b) {
        if (b.empty()) return;
        if (box.x1 < box.x0) {
            box = {b.x0, b.y0, b.x1 - 1, b.y1 - 1, false, {}};
            return;
        }
        box.x0 = std::min(box.x0, b.x0), box.y0 = std::min(box.y0, b.y0);
        box.x1 = std::max(box.x1, b.x1 - 1), box.y1 = std::max(box.y1, b.y1 - 1);
    };
    if (coverage.pieces > 0) {
        for (int i = 0; i < coverage.pieces; ++i)
            add(coverage.piece[static_cast<std::size_t>(i)]);
        return;
    }
    const float fbw = pass.pixels.width, fbh = pass.pixels.height;
    float x0 = fbw, y0 = fbh, x1 = 0, y1 = 0;
    for (std::uint32_t q = op.first; q < op.first + op.count; ++q)
        for (const QuadVertex& v : pass.quads[q].v) {
            const float x = (v.x * projection[0] + projection[1] + 1) * fbw / 2;
            const float y = (v.y * projection[2] + projection[3] + 1) * fbh / 2;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    // A pixel more on every side than the quads touch, inside the target.
    add({static_cast<int>(std::clamp(std::floor(x0) - 1, 0.0f, fbw)),
         static_cast<int>(std::clamp(std::floor(y0) - 1, 0.0f, fbh)),
         static_cast<int>(std::clamp(std::ceil(x1) + 1, 0.0f, fbw)),
         static_cast<int>(std::clamp(std::ceil(y1) + 1, 0.0f, fbh))});
}

GlesBackend::Coverage GlesBackend::coverageOf(const RenderPass& pass, const RenderOp& op,
                                              const float projection[4]) const {
    const Coverage none;
    if (!op.state.texture || !zeroSourceKeepsDestination(op.state.blend)) return none;
    const auto* gpu = dynamic_cast<const GpuTexture*>(op.state.texture->deviceData());
    if (!gpu || !gpu->contentKnown) return none;
    const ContentBox& content = gpu->content;
    Coverage nothing;
    nothing.nothing = true;
    if (content.x1 < content.x0) return nothing;

    const int w = op.state.texture->getPixelsWide(), h = op.state.texture->getPixelsHigh();
    const bool whole = content.x0 == 0 && content.y0 == 0 && content.x1 == w - 1 && content.y1 == h - 1;
    const bool opaqueState = whole && content.opaque && op.state.blend.src == GL_ONE &&
                             op.state.blend.dst == GL_ONE_MINUS_SRC_ALPHA;
    const bool byBands = op.count == 1 && content.ragged;
    if (whole && !opaqueState && !byBands) return none;
    bool opaque = opaqueState;

    const float fbw = pass.pixels.width, fbh = pass.pixels.height;
    auto windowX = [&](float x) { return (x * projection[0] + projection[1] + 1) * fbw / 2; };
    auto windowY = [&](float y) { return (y * projection[2] + projection[3] + 1) * fbh / 2; };
    // Texture coordinates whose samples can reach texel columns [c0, c1]:
    // bilinear filtering reads half a texel beyond a texel's own square, and
    // the picture's edge texels repeat without end.
    constexpr float kFar = 1e9f;
    auto uFrom = [&](int c0) {
        return c0 == 0 ? -kFar : (static_cast<float>(c0) - 1) / static_cast<float>(w);
    };
    auto uTo = [&](int c1) {
        return c1 == w - 1 ? kFar : (static_cast<float>(c1) + 2) / static_cast<float>(w);
    };
    auto vFrom = [&](int r0) {
        return r0 == 0 ? -kFar : (static_cast<float>(r0) - 1) / static_cast<float>(h);
    };
    auto vTo = [&](int r1) {
        return r1 == h - 1 ? kFar : (static_cast<float>(r1) + 2) / static_cast<float>(h);
    };
    struct Bounds {
        float x0 = kFar, y0 = kFar, x1 = -kFar, y1 = -kFar;
        void add(float x, float y) {
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
        void add(const Bounds& b) { add(b.x0, b.y0), add(b.x1, b.y1); }
    };
    // Whole pixels, one more on every side than the exact bounds, inside
    // the framebuffer.
    auto pixels = [&](const Bounds& b) {
        PixelBox p;
        p.x0 = static_cast<int>(std::clamp(std::floor(b.x0) - 1, 0.0f, fbw));
        p.y0 = static_cast<int>(std::clamp(std::floor(b.y0) - 1, 0.0f, fbh));
        p.x1 = static_cast<int>(std::clamp(std::ceil(b.x1) + 1, 0.0f, fbw));
        p.y1 = static_cast<int>(std::clamp(std::ceil(b.y1) + 1, 0.0f, fbh));
        return p;
    };

    Bounds drawn, shown; // window pixels of all the quads, and of what they show of the box
    const float u0 = uFrom(content.x0), u1 = uTo(content.x1), v0 = vFrom(content.y0), v1 = vTo(content.y1);
    for (std::uint32_t q = op.first; q < op.first + op.count; ++q) {
        const QuadVertex* v = pass.quads[q].v;
        Bounds quad;
        for (int k = 0; k < 4; ++k) {
            quad.add(windowX(v[k].x), windowY(v[k].y));
            if (v[k].color.a != 255) opaque = false;
        }
        drawn.add(quad);
        if (whole && !byBands) continue;
        // Position and texture coordinates are one parallelogram: (a, b)
        // along its edges from corner 0 lead from one to the other.
        const float ex = v[1].x - v[0].x, ey = v[1].y - v[0].y, fx = v[3].x - v[0].x, fy = v[3].y - v[0].y;
        const float eu = v[1].u - v[0].u, ev = v[1].v - v[0].v, fu = v[3].u - v[0].u, fv = v[3].v - v[0].v;
        const float det = eu * fv - ev * fu;
        const bool parallelogram = std::abs(v[0].x + v[2].x - v[1].x - v[3].x) < 1e-3f &&
                                   std::abs(v[0].y + v[2].y - v[1].y - v[3].y) < 1e-3f &&
                                   std::abs(v[0].u + v[2].u - v[1].u - v[3].u) < 1e-6f &&
                                   std::abs(v[0].v + v[2].v - v[1].v - v[3].v) < 1e-6f;
        if (!parallelogram || std::abs(det) < 1e-12f) {
            shown.add(quad);
            continue;
        }
        // A box of texture coordinates, within the quad's own, back in window pixels.
        const float qu0 = std::min({v[0].u, v[1].u, v[2].u, v[3].u}),
                    qu1 = std::max({v[0].u, v[1].u, v[2].u, v[3].u});
        const float qv0 = std::min({v[0].v, v[1].v, v[2].v, v[3].v}),
                    qv1 = std::max({v[0].v, v[1].v, v[2].v, v[3].v});
        auto toWindow = [&](float bu0, float bu1, float bv0, float bv1, Bounds& out) {
            bu0 = std::max(bu0, qu0), bu1 = std::min(bu1, qu1), bv0 = std::max(bv0, qv0),
            bv1 = std::min(bv1, qv1);
            if (bu0 > bu1 || bv0 > bv1) return false;
            for (int k = 0; k < 4; ++k) {
                const float du = (k & 1 ? bu1 : bu0) - v[0].u, dv = (k & 2 ? bv1 : bv0) - v[0].v;
                const float a = (du * fv - dv * fu) / det, b = (eu * dv - ev * du) / det;
                out.add(windowX(v[0].x + a * ex + b * fx), windowY(v[0].y + a * ey + b * fy));
            }
            return true;
        };
        if (whole)
            shown.add(quad);
        else
            toWindow(u0, u1, v0, v1, shown);

        // One large quad, upright (texture rows along window rows): its
        // bands of rows each get a scissor of their own width.
        const bool upright = ev == 0 && fu == 0 && ey == 0 && fx == 0 && eu != 0 && fv != 0;
        if (!byBands || !upright) continue;
        const float rowsPerPixel = std::abs(static_cast<float>(h) * fv / (windowY(v[3].y) - windowY(v[0].y)));
        if (!(rowsPerPixel < kBandRows)) continue;
        // Window rows split at the band edges: each band's scissor starts
        // where the one before ends, so no fragment is drawn twice; its width
        // holds every texel a sample in it can reach (those a pixel away and
        // the filter's reach included).
        const int reach = 2 + static_cast<int>(std::ceil(rowsPerPixel));
        const int bands = static_cast<int>(content.bands.size());
        auto rowY = [&](int row) { // window y of texel row `row`'s top edge
            const float b = (static_cast<float>(row) / static_cast<float>(h) - v[0].v) / fv;
            return windowY(v[0].y + b * fy);
        };
        const PixelBox all = pixels(quad);
        const bool rowsUp = rowY(h) > rowY(0); // later texel rows higher in the window
        std::vector<PixelBox>& pieces = piecesScratch_;
        pieces.clear();
        for (int b = content.y0 / kBandRows; b <= content.y1 / kBandRows; ++b) {
            const int r0 = b * kBandRows, r1 = std::min(h, r0 + kBandRows); // rows [r0, r1)
            int c0 = w, c1 = -1;
            for (int n = std::max(0, (r0 - reach) / kBandRows);
                 n <= std::min(bands - 1, (r1 - 1 + reach) / kBandRows); ++n)
                if (content.bands[static_cast<std::size_t>(n)].x0 <=
                    content.bands[static_cast<std::size_t>(n)].x1)
                    c0 = std::min(c0, content.bands[static_cast<std::size_t>(n)].x0),
                    c1 = std::max(c1, content.bands[static_cast<std::size_t>(n)].x1);
            // The first band with content reaches on to the quad's edge before
            // it, the last one to the edge after it.
            const float ya = rowY(r0), yb = rowY(r1);
            int y0 = static_cast<int>(std::lround(std::min(ya, yb))),
                y1 = static_cast<int>(std::lround(std::max(ya, yb)));
            if (b == content.y0 / kBandRows) (rowsUp ? y0 : y1) = rowsUp ? all.y0 : all.y1;
            if (b == content.y1 / kBandRows) (rowsUp ? y1 : y0) = rowsUp ? all.y1 : all.y0;
            y0 = std::max(y0, all.y0), y1 = std::min(y1, all.y1);
            if (y1 <= y0) continue;
            Bounds across;
            if (c1 < c0 || !toWindow(uFrom(c0), uTo(c1), qv0, qv1, across)) continue;
            PixelBox piece = pixels(across);
            piece.y0 = y0, piece.y1 = y1;
            if (piece.empty()) continue;
            pieces.push_back(piece);
        }
        // Neighbouring pieces go as one (spanning any rows between them,
        // which no other piece holds) while there are too many: those that
        // add the fewest pixels first, and any of much the same width.
        auto joined = [](const PixelBox& a, const PixelBox& b) {
            return PixelBox{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                            std::max(a.y1, b.y1)};
        };
        auto added = [&](std::size_t i) {
            return joined(pieces[i], pieces[i + 1]).area() - pieces[i].area() - pieces[i + 1].area();
        };
        while (pieces.size() > 1) {
            std::size_t best = 0;
            for (std::size_t i = 1; i + 1 < pieces.size(); ++i)
                if (added(i) < added(best)) best = i;
            const std::int64_t cost = added(best);
            if (pieces.size() <= kMaxPieces && cost * 16 > pieces[best].area() + pieces[best + 1].area())
                break;
            pieces[best] = joined(pieces[best], pieces[best + 1]);
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(best) + 1);
        }
        std::int64_t banded = 0;
        for (const PixelBox& piece : pieces)
            banded += piece.area();
        if (pieces.size() > 1 && pieces.size() <= kMaxPieces && banded * 8 < pixels(shown).area() * 7) {
            Coverage c;
            c.opaque = opaque;
            c.pieces = static_cast<int>(pieces.size());
            std::copy(pieces.begin(), pieces.end(), c.piece.begin());
            return c;
        }
    }
    Coverage c;
    c.opaque = opaque;
    if (whole) return c;
    if (shown.x0 > shown.x1) return nothing;
    const PixelBox all = pixels(drawn), some = pixels(shown);
    if (some.empty()) return nothing;
    // A scissor only where it spares a good share of the fragments.
    if (some.area() * 8 < all.area() * 7 && all.area() - some.area() >= 256) {
        c.pieces = 1;
        c.piece[0] = some;
    }
    return c;
}

void GlesBackend::execute(const RenderPass& pass) {
    if (pass.pixels.width <= 0 || pass.pixels.height <= 0) return;
    if (pass.target && !renderTargetFor(*pass.target)) return;
    bool hasStencil = false;
    bindFramebuffer(pass, hasStencil);

    const float fbw = pass.pixels.width, fbh = pass.pixels.height;
    glViewport(0, 0, static_cast<GLsizei>(fbw), static_cast<GLsizei>(fbh));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // World -> viewport pixels -> normalised device coordinates, per axis.
    const float sx = pass.world.size.width > 0 ? pass.viewport.size.width / pass.world.size.width : 1;
    const float sy = pass.world.size.height > 0 ? pass.viewport.size.height / pass.world.size.height : 1;
    float projection[4] = {2 * sx / fbw, 2 * (pass.viewport.origin.x - pass.world.origin.x * sx) / fbw - 1,
                           2 * sy / fbh, 2 * (pass.viewport.origin.y - pass.world.origin.y * sy) / fbh - 1};
    if (pass.flipY) projection[2] = -projection[2], projection[3] = -projection[3];

    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // All of the pass's quads in one upload into a store that only grows:
    // it is specified again (doubling) only when a pass needs more room.
    if (!pass.quads.empty()) {
        const std::size_t bytes = pass.quads.size() * sizeof(Quad);
        if (bytes > vertexCapacity_) {
            vertexCapacity_ = std::max({bytes, vertexCapacity_ * 2, std::size_t{64} << 10});
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity_), nullptr, GL_STREAM_DRAW);
            ++vertexReallocations_;
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), pass.quads.data());
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glEnableVertexAttribArray(kPositionAttrib);
    glEnableVertexAttribArray(kTexCoordAttrib);
    glActiveTexture(GL_TEXTURE0);

    const Program* current = nullptr;
    const Texture2D* boundTexture = nullptr;
    bool textureBound = false;
    BlendFunc blend;
    bool blendSet = false;
    bool projectionSet[3] = {false, false, false};
    float threshold = -1; // of the alpha-tested program; no real threshold is negative
    // The quad the attribute pointers start at: draws address their quads
    // through an offset into the index buffer, so the pointers move only when
    // a draw reaches past what 16-bit indices can name from there.
    std::uint32_t attribBase = 0;
    bool attribsSet = false;
    bool maskWithoutStencil = false; // mask quads of a target without stencil are not drawn
    PixelBox scissor;                // empty: the scissor test is off
    bool blending = true;            // off while opaque pictures draw
    bool shapingMask = false;        // between a mask's begin and its content
    auto noScissor = [&] {
        if (scissor.empty()) return;
        glDisable(GL_SCISSOR_TEST);
        scissor = {};
    };
    const bool masked = std::any_of(pass.ops.begin(), pass.ops.end(), [](const RenderOp& op) {
        return op.kind == RenderOp::Kind::StencilBegin;
    });
    for (const RenderOp& op : pass.ops) {
        switch (op.kind) {
        case RenderOp::Kind::Clear:
            noScissor();
            if (pass.target) noteCleared(*pass.target, op.color);
            // Nothing tests depth, and every mask clears its own stencil bit
            // when it begins: a pass with masks clears depth and stencil
            // together only because tiled GPUs then need not load them.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(op.color.r, op.color.g, op.color.b, op.color.a);
            if (masked && hasStencil) {
                glStencilMask(0xff);
                glClearStencil(0);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
                ++clears_.colourDepthStencil;
            } else {
                glClear(GL_COLOR_BUFFER_BIT);
                ++clears_.colour;
            }
            break;
        case RenderOp::Kind::Draw: {
            if (maskWithoutStencil) break;
            const bool tested = op.state.alphaTested();
            // Quads all of plain white skip the colour multiply: less for
            // every fragment to interpolate.
            const int which = tested ? 1 : allWhite(pass.quads, op.first, op.count) ? 2 : 0;
            const Program& program = which == 1 ? alphaTest_ : which == 2 ? untinted_ : plain_;
            if (current != &program) {
                glUseProgram(program.id);
                // The untinted program reads no colour: its array stays off.
                if (!current || (current == &untinted_) != (&program == &untinted_)) {
                    if (&program == &untinted_)
                        glDisableVertexAttribArray(kColorAttrib);
                    else
                        glEnableVertexAttribArray(kColorAttrib);
                }
                current = &program;
                if (!projectionSet[which]) {
                    glUniform4fv(program.projection, 1, projection);
                    projectionSet[which] = true;
                }
            }
            if (tested && threshold != op.state.alphaThreshold) {
                glUniform1f(program.threshold, op.state.alphaThreshold);
                threshold = op.state.alphaThreshold;
            }
            if (op.state.texture != boundTexture || !textureBound) {
                textureName(op.state.texture);
                boundTexture = op.state.texture;
                textureBound = true;
            }
            // Fragments over the picture's empty texels change nothing: a
            // scissor keeps them from being drawn, and an opaque picture
            // needs no blending (the result is the source either way).
            const Coverage coverage =
                shapingMask || !sparesEmptyTexels_ ? Coverage{} : coverageOf(pass, op, projection);
            if (coverage.nothing) {
                ++spared_.skipped;
                break;
            }
            spared_.scissored += coverage.pieces > 0;
            spared_.banded += coverage.pieces > 1;
            spared_.unblended += coverage.opaque;
            if (coverage.pieces == 0) noScissor();
            if (coverage.opaque == blending) {
                blending = !coverage.opaque;
                if (blending)
                    glEnable(GL_BLEND);
                else
                    glDisable(GL_BLEND);
            }
            if (!(op.state.blend == blend) || !blendSet) {
                glBlendFunc(op.state.blend.src, op.state.blend.dst);
                blend = op.state.blend;
                blendSet = true;
            }
            if (!attribsSet || op.first < attribBase ||
                op.first + op.count - attribBase > static_cast<std::uint32_t>(Renderer::kMaxQuadsPerDraw)) {
                pointAttributes(op.first);
                attribBase = op.first;
                attribsSet = true;
            }
            const auto indexOffset =
                static_cast<std::uintptr_t>(op.first - attribBase) * 6 * sizeof(GLushort);
            auto draw = [&] {
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(op.count * 6), GL_UNSIGNED_SHORT,
                               reinterpret_cast<const void*>(indexOffset));
            };
            if (coverage.pieces == 0) draw();
            // One draw per piece: the pieces do not overlap.
            for (int i = 0; i < coverage.pieces; ++i) {
                const PixelBox& b = coverage.piece[static_cast<std::size_t>(i)];
                if (b != scissor) {
                    if (scissor.empty()) glEnable(GL_SCISSOR_TEST);
                    glScissor(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
                    scissor = b;
                }
                draw();
            }
            if (pass.target) noteDrawn(*pass.target, coverage, pass, op, projection);
            break;
        }
        case RenderOp::Kind::StencilBegin: {
            if (!hasStencil) {
                maskWithoutStencil = true;
                break;
            }
            const GLuint bit = 1u << op.level;
            noScissor();
            shapingMask = true;
            glEnable(GL_STENCIL_TEST);
            // Start this level's bit at "visible" outside the mask for an
            // inverted node, "hidden" for a normal one; the mask flips it.
            glStencilMask(bit);
            glClearStencil(op.inverted ? 0xff : 0);
            glClear(GL_STENCIL_BUFFER_BIT);
            glStencilFunc(GL_NEVER, op.inverted ? 0 : bit, bit);
            glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            break;
        }
        case RenderOp::Kind::StencilContent: {
            maskWithoutStencil = false;
            shapingMask = false;
            if (!hasStencil) break;
            const GLuint mask = (2u << op.level) - 1;
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glStencilMask(0);
            glStencilFunc(GL_EQUAL, mask, mask);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            break;
        }
        case RenderOp::Kind::StencilEnd:
            maskWithoutStencil = false;
            shapingMask = false;
            if (!hasStencil) break;
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            if (op.level == 0) {
                glDisable(GL_STENCIL_TEST);
            } else {
                const GLuint mask = (1u << op.level) - 1;
                glStencilMask(0);
                glStencilFunc(GL_EQUAL, mask, mask);
            }
            break;
        }
    }
    noScissor();
    if (!blending) glEnable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0xff);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (pass.target) glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
}

void GlesBackend::flush() {
    glFlush();
}

std::optional<Image> GlesBackend::readPixels(Texture2D* target, int width, int height) {
    GLuint fbo = defaultFramebuffer_;
    if (target) {
        GpuTexture* gpu = renderTargetFor(*target);
        if (!gpu) return std::nullopt;
        fbo = gpu->framebuffer;
    }
    // Render targets are drawn with the world's top in their first row.
    return readGlFramebuffer(fbo, width, height, target == nullptr);
}

} // namespace engine
