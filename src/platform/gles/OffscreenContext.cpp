/*
 * Brings up an OpenGL ES 3 context with no window and makes it current on the calling thread. Open
 * goes from display to API, configuration, context and, where needed, a tiny pbuffer, each step
 * building on the ones before. A failure once EGL is initialised goes through Close, which
 * releases what exists so far and resets the handles, so Open can be tried again.
 */
#include "platform/gles/OffscreenContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

namespace plat {

struct OffscreenContext::Impl {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;  // a 1x1 pbuffer where surfaceless contexts are not offered
};

namespace {
// eglGetError also resets the error, so this has to run straight after the failing call and before
// Close makes EGL calls of its own.
std::string EglError(const char* what) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what, static_cast<unsigned>(eglGetError()));
  return buf;
}

// Matches whole words in the space-separated list: EGL_KHR_surfaceless is not found in
// EGL_KHR_surfaceless_context, since the character after it is '_'. A null list holds nothing.
bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  const std::size_t n = std::strlen(name);
  for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name))
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}
}  // namespace

OffscreenContext::OffscreenContext() : impl_(std::make_unique<Impl>()) {}
OffscreenContext::~OffscreenContext() { Close(); }

bool OffscreenContext::isOpen() const { return impl_->context != EGL_NO_CONTEXT; }

bool OffscreenContext::Open(std::string& error) {
  Close();
  Impl& r = *impl_;
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) r.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  }
  if (r.display == EGL_NO_DISPLAY) r.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  EGLint major = 0, minor = 0;
  if (r.display == EGL_NO_DISPLAY || !eglInitialize(r.display, &major, &minor)) {
    error = EglError("starting EGL");
    // Cleared by hand, as Close would otherwise make calls on a display that never initialised.
    r.display = EGL_NO_DISPLAY;
    return false;
  }
  // The bound API decides what kind of context eglCreateContext makes, so this comes first.
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    error = EglError("choosing OpenGL ES");
    Close();
    return false;
  }
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                  EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  eglChooseConfig(r.display, configAttribs, &config, 1, &count);
  const bool surfaceless = HasExtension(eglQueryString(r.display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
  // Having no configuration is accepted only where no surface is needed; past this test, a missing
  // surfaceless extension means config was filled in for the pbuffer.
  if (count < 1 && !surfaceless) {
    error = "EGL offers no OpenGL ES 3 configuration";
    Close();
    return false;
  }
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  r.context = eglCreateContext(r.display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
  if (r.context == EGL_NO_CONTEXT) {
    error = EglError("creating an OpenGL ES 3 context");
    Close();
    return false;
  }
  if (!surfaceless) {
    const EGLint pbuffer[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    r.surface = eglCreatePbufferSurface(r.display, config, pbuffer);
  }
  if (!eglMakeCurrent(r.display, r.surface, r.surface, r.context)) {
    error = EglError("making the offscreen context current");
    Close();
    return false;
  }
  return true;
}

void OffscreenContext::Close() {
  Impl& r = *impl_;
  if (r.display == EGL_NO_DISPLAY) return;
  // A context that is still current is only marked for deletion, so it is unbound first. This acts
  // on the calling thread, so Close belongs on the thread that called Open.
  eglMakeCurrent(r.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (r.surface != EGL_NO_SURFACE) eglDestroySurface(r.display, r.surface);
  if (r.context != EGL_NO_CONTEXT) eglDestroyContext(r.display, r.context);
  // The display stays initialised: terminating it unloads Mesa's driver and orphans what the
  // driver still holds, and a later Open gets the same display back anyway.
  r = Impl{};
}

}  // namespace plat
