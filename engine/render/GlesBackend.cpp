#include "engine/render/GlesBackend.h"

#include "engine/base/Trace.h"
#include "engine/render/GlReadback.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstddef>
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
        if (owner_.expired()) return;
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        if (depthStencil) glDeleteRenderbuffers(1, &depthStencil);
        if (texture) glDeleteTextures(1, &texture);
    }
    [[nodiscard]] bool ownedBy(const std::shared_ptr<int>& token) const { return owner_.lock() == token; }

    GLuint texture = 0, framebuffer = 0, depthStencil = 0;
    bool complete = false;
    bool hasStencil = false;
    bool linear = true;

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
}

bool GlesBackend::objectsAlive() const {
    return plain_.id != 0 && glIsProgram(plain_.id) == GL_TRUE;
}

void GlesBackend::abandonContext() {
    token_.reset();
    plain_ = {};
    alphaTest_ = {};
    untinted_ = {};
    vertexBuffer_ = indexBuffer_ = whiteTexture_ = 0;
    vertexCapacity_ = 0;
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
    glEnableVertexAttribArray(kColorAttrib);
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
    const bool masked = std::any_of(pass.ops.begin(), pass.ops.end(), [](const RenderOp& op) {
        return op.kind == RenderOp::Kind::StencilBegin;
    });
    for (const RenderOp& op : pass.ops) {
        switch (op.kind) {
        case RenderOp::Kind::Clear:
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
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(op.count * 6), GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(indexOffset));
            break;
        }
        case RenderOp::Kind::StencilBegin: {
            if (!hasStencil) {
                maskWithoutStencil = true;
                break;
            }
            const GLuint bit = 1u << op.level;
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
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0xff);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (pass.target) glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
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
