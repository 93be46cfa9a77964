/*
 * Builds a windowless OpenGL ES 2 context whose drawing lands in an offscreen framebuffer object.
 * The init step opens a display, chooses a config, creates the context and, where the display
 * demands one, a tiny surface; it then makes the context current, because the GL names generated
 * after that need it. Both init and resize hand over to allocate, which gives those same names new
 * storage, so the framebuffer name stays valid across sizes. Each handle is stored as soon as it
 * exists, which lets the destructor clean up after an init that stopped halfway.
 */
#include "engine/render/EglContext.h"

#include "engine/render/GlReadback.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdio>
#include <cstring>

namespace engine {

namespace {

// Matches whole space-separated names only, because strstr alone would also accept a longer name
// that merely starts with the wanted one: "EGL_EXT_foo" is not found in "EGL_EXT_foo_bar". A null
// list counts as having no extensions.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const std::size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

EGLDisplay openDisplay() {
    // Querying without a display yields the client extensions, or null where EGL has none; null
    // then leads to the default display below.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasExtension(client, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay display =
                getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            // A display that will not initialise is not an error yet: control falls through to the
            // default one.
            if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
        }
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
    return EGL_NO_DISPLAY;
}

// Must run straight after the failing call, since eglGetError reports on the latest EGL call of
// this thread and resets it.
std::string eglErrorText(const char* what) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what,
                  static_cast<unsigned>(eglGetError()));
    return buf;
}

} // namespace

std::unique_ptr<EglContext> EglContext::create(int width, int height, std::string* error) {
    std::unique_ptr<EglContext> context(new EglContext());
    // On failure the unique_ptr destroys the half-built object, and the destructor frees whatever
    // init had stored.
    if (!context->init(width, height, error)) return nullptr;
    return context;
}

bool EglContext::init(int width, int height, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (width <= 0 || height <= 0) return fail("framebuffer size must be positive");
    EGLDisplay display = openDisplay();
    if (display == EGL_NO_DISPLAY) return fail("no EGL display");
    // Stored before the next step that can fail, because the destructor does nothing while
    // display_ is null.
    display_ = display;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail(eglErrorText("eglBindAPI"));

    const EGLint attributes[] = {EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_ES2_BIT,
                                 EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_ALPHA_SIZE,
                                 8,
                                 EGL_DEPTH_SIZE,
                                 24,
                                 EGL_STENCIL_SIZE,
                                 8,
                                 EGL_SAMPLES,
                                 0,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // No match is not fatal here: a null config still works where contexts can be created without
    // one, which is checked next.
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1) config = nullptr;

    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    if (!config && !hasExtension(extensions, "EGL_KHR_no_config_context"))
        return fail("no EGL config with RGBA8, depth 24 and stencil 8");
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) return fail(eglErrorText("eglCreateContext"));
    context_ = context;

    if (!hasExtension(extensions, "EGL_KHR_surfaceless_context")) {
        if (!config) return fail("the display needs a surface but offers no pbuffer config");
        // One pixel is enough, as the surface only satisfies eglMakeCurrent; drawing goes to the
        // framebuffer object.
        const EGLint pbuffer[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        EGLSurface surface = eglCreatePbufferSurface(display, config, pbuffer);
        if (surface == EGL_NO_SURFACE) return fail(eglErrorText("eglCreatePbufferSurface"));
        surface_ = surface;
    }
    if (!makeCurrent()) return fail(eglErrorText("eglMakeCurrent"));

    glGenFramebuffers(1, &framebuffer_);
    glGenTextures(1, &colour_);
    glGenRenderbuffers(1, &depthStencil_);
    if (!allocate(width, height)) return fail("the offscreen framebuffer is not complete");
    return true;
}

// Needs the context current and the three GL names generated. Leaves the framebuffer bound,
// cleared to opaque black, with the viewport covering all of it.
bool EglContext::allocate(int width, int height) {
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    // One packed renderbuffer serves both attachments; core ES 2 has no combined depth-stencil
    // attachment point, so it is attached twice.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    // The storage was specified without data, so its contents are undefined until this clear.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The size is recorded only once the framebuffer is complete; readPixels relies on it.
    width_ = width;
    height_ = height;
    return true;
}

bool EglContext::resize(int width, int height) {
    if (width <= 0 || height <= 0 || !makeCurrent()) return false;
    return allocate(width, height);
}

bool EglContext::makeCurrent() {
    auto surface = static_cast<EGLSurface>(surface_ ? surface_ : EGL_NO_SURFACE);
    if (!eglMakeCurrent(display_, surface, surface, context_)) return false;
    // Still 0 during the first call from init, before the names are generated. Later calls bind it
    // again so that drawing does not go to the default framebuffer.
    if (framebuffer_) glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return true;
}

void EglContext::release() {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

EglContext::~EglContext() {
    if (!display_) return;
    // GL names can only be deleted with their context current, so this precedes the destruction of
    // the context.
    if (context_ && makeCurrent()) {
        if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
        if (depthStencil_) glDeleteRenderbuffers(1, &depthStencil_);
        if (colour_) glDeleteTextures(1, &colour_);
    }
    // The display is shared by every context of the process; it stays
    // initialised.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // Done after unbinding, because EGL defers destroying a surface or context that is still
    // current.
    if (surface_) eglDestroySurface(display_, surface_);
    if (context_) eglDestroyContext(display_, context_);
}

std::optional<Image> EglContext::readPixels() const {
    return readGlFramebuffer(framebuffer_, width_, height_, true);
}

} // namespace engine
