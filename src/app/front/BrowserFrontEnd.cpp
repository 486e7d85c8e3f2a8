#include "app/front/BrowserFrontEnd.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/FrameDraw.h"
#include "app/Game.h"
#include "app/RunControl.h"
#include "app/Stats.h"
#include "app/front/InputSink.h"
#include "platform/gles/GlesRenderer.h"
#include "platform/gles/Screenshot.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "services/SoundMgr.h"

namespace {

constexpr const char* kCanvas = "#canvas";
// While a script plays, fixed steps run for about this long in each animation frame.
constexpr double kScriptBudget = 0.025;

EM_JS(void, clinic_show_fatal, (const char* line), {
  var text = UTF8ToString(line);
  var box = document.getElementById('fatal');
  if (box) {
    box.textContent = text;
    box.hidden = false;
  }
  var canvas = document.getElementById('canvas');
  if (canvas) canvas.hidden = true;
});

EM_JS(void, clinic_canvas_origin, (double* left, double* top), {
  var r = document.getElementById('canvas').getBoundingClientRect();
  HEAPF64[left >> 3] = r.left;
  HEAPF64[top >> 3] = r.top;
});

// WebGL names itself "WebKit WebGL"; the real device (a software one such as SwiftShader decides
// how edges are smoothed) is behind the debug extension, where the browser offers it.
EM_JS(void, clinic_unmasked_device, (char* out, int size), {
  var gl = GL.currentContext ? GL.currentContext.GLctx : null;
  var name = '';
  if (gl) {
    var ext = gl.getExtension('WEBGL_debug_renderer_info');
    if (ext) name = gl.getParameter(ext.UNMASKED_RENDERER_WEBGL);
  }
  stringToUTF8(String(name || ''), out, size);
});

// pagehide has no html5 callback of its own.
EM_JS(void, clinic_listen_pagehide, (), {
  window.addEventListener('pagehide', function() { _clinic_page_hidden(); });
});

}  // namespace

struct BrowserFrontEnd::Impl {
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  std::unique_ptr<plat::GlesRenderer> renderer;
  plat::DrawList list;
  Game* game = nullptr;
  const CliOptions* options = nullptr;
  std::unique_ptr<RunControl> run;
  std::unique_ptr<Stats> stats;
  double cssW = 1, cssH = 1, left = 0, top = 0;
  int drawableW = 0, drawableH = 0;
  double last = 0;  // seconds, performance.now()
  double wheelRest = 0;
  bool hidden = false;
  bool over = false;
  bool drawnOnce = false;
  struct Finger {
    long browser;
    int id;
  };
  std::vector<Finger> fingers;

  InputSink& sink() { return PlatformInputSink(); }

  // The canvas's CSS size times the device's pixel ratio, read each frame: zoom, rotation and
  // moving to another screen all change it.
  void UpdateGeometry() {
    double w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int dw = std::max(1, static_cast<int>(std::lround(w * ratio)));
    const int dh = std::max(1, static_cast<int>(std::lround(h * ratio)));
    cssW = std::max(w, 1.0);
    cssH = std::max(h, 1.0);
    clinic_canvas_origin(&left, &top);
    if (dw == drawableW && dh == drawableH) return;
    drawableW = dw;
    drawableH = dh;
    emscripten_set_canvas_element_size(kCanvas, dw, dh);
    sink().SetScreenSize(dw, dh);
    plat::Camera::SetScreenAspect(static_cast<float>(dw) / static_cast<float>(dh));
  }

  // CSS pixels from the page's top-left to drawable pixels from the canvas's bottom-left.
  glm::vec2 FromClient(double x, double y) const {
    x -= left;
    y -= top;
    return {static_cast<float>(x * drawableW / cssW), static_cast<float>(drawableH - y * drawableH / cssH)};
  }

  int IdFor(long browser, bool create) {
    for (const Finger& f : fingers)
      if (f.browser == browser) return f.id;
    if (!create) return -1;
    int id = 0;
    while (std::any_of(fingers.begin(), fingers.end(), [&](const Finger& f) { return f.id == id; })) ++id;
    fingers.push_back({browser, id});
    return id;
  }
  void Release(long browser) {
    fingers.erase(std::remove_if(fingers.begin(), fingers.end(), [&](const Finger& f) { return f.browser == browser; }),
                  fingers.end());
  }
  void CancelTouches() {
    for (const Finger& f : fingers) sink().TouchCancel(f.id);
    fingers.clear();
  }

  void Hide() {
    if (hidden || over) return;
    hidden = true;
    CancelTouches();
    game->LoseFocus();  // saves
    emscripten_pause_main_loop();
  }
  void Show() {
    if (!hidden || over) return;
    hidden = false;
    last = emscripten_get_now() / 1000.0;  // the hidden time is not one long step
    game->GainFocus();
    emscripten_resume_main_loop();
  }

  void End() {
    over = true;
    emscripten_cancel_main_loop();
    if (!options->screenshotPath.empty()) {
      std::string error;
      if (!plat::SaveScreenshot(*renderer, options->screenshotPath, error)) std::fprintf(stderr, "clinic: %s\n", error.c_str());
    }
    game->Quit();
    if (options->stats) stats->Print(stdout);
    const int code = run->ExitCode(*game);
    plat::Log::Info("the game ended with exit code " + std::to_string(code));
    if (code != 0 && code != Game::kExitSaveFailed) BrowserFrontEnd::ShowFatal("The game stopped: see the console for why.");
  }

  void Frame() {
    if (over) return;
    const auto start = std::chrono::steady_clock::now();
    UpdateGeometry();
    const double now = emscripten_get_now() / 1000.0;
    if (run->scriptPlaying()) {
      // Game time follows frames while the script plays, as fast as the budget allows.
      const float step = 1.0f / static_cast<float>(options->fps);
      do {
        if (!run->BeforeFrame()) return End();
        game->Frame(step);
        run->AfterFrame(step);
      } while (run->scriptPlaying() && emscripten_get_now() / 1000.0 - now < kScriptBudget);
    } else {
      if (!run->BeforeFrame()) return End();
      const float step = static_cast<float>(std::max(0.0, now - last));
      game->Frame(step);
      run->AfterFrame(step);
    }
    const bool hurried = run->scriptPlaying();
    last = emscripten_get_now() / 1000.0;
    FrameDraw::Draw(*renderer, list, drawableW, drawableH);
    // --stats counts the player's frames: one step and one picture each.
    if (!hurried) stats->AddFrame(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), renderer->LastFrameStats());
    if (!drawnOnce) {
      drawnOnce = true;
      EM_ASM(performance.mark('clinic-first-frame'));
    }
  }
};

namespace {
BrowserFrontEnd::Impl* g_page = nullptr;  // what the page's event callbacks reach

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* data) {
  auto& r = *static_cast<BrowserFrontEnd::Impl*>(data);
  const glm::vec2 at = r.FromClient(static_cast<double>(e->clientX), static_cast<double>(e->clientY));
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (e->button != 0) return EM_FALSE;
      r.sink().PointerDown(at);
      return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (e->button != 0) return EM_FALSE;
      r.sink().PointerUp(at);
      return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
      r.sink().PointerMove(at);
      return EM_TRUE;
    default:
      return EM_FALSE;
  }
}

// Handled touches are prevented, so the browser makes up no mouse events from them and neither
// scrolls nor zooms the page.
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* data) {
  auto& r = *static_cast<BrowserFrontEnd::Impl*>(data);
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    const glm::vec2 at = r.FromClient(static_cast<double>(t.clientX), static_cast<double>(t.clientY));
    switch (type) {
      case EMSCRIPTEN_EVENT_TOUCHSTART: {
        const bool known = r.IdFor(t.identifier, false) >= 0;
        const int id = r.IdFor(t.identifier, true);
        if (known) r.sink().TouchMove(id, at);
        else r.sink().TouchBegin(id, at);
        break;
      }
      case EMSCRIPTEN_EVENT_TOUCHMOVE:
        if (int id = r.IdFor(t.identifier, false); id >= 0) r.sink().TouchMove(id, at);
        break;
      case EMSCRIPTEN_EVENT_TOUCHEND:
        if (int id = r.IdFor(t.identifier, false); id >= 0) r.sink().TouchEnd(id, at);
        r.Release(t.identifier);
        break;
      case EMSCRIPTEN_EVENT_TOUCHCANCEL:
        if (int id = r.IdFor(t.identifier, false); id >= 0) r.sink().TouchCancel(id);
        r.Release(t.identifier);
        break;
      default:
        break;
    }
  }
  return EM_TRUE;
}

// One zoom step per notch: about 100 pixels, 3 lines or a page of wheel travel.
EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void* data) {
  auto& r = *static_cast<BrowserFrontEnd::Impl*>(data);
  const double perNotch = e->deltaMode == DOM_DELTA_PIXEL ? 100.0 : e->deltaMode == DOM_DELTA_LINE ? 3.0 : 1.0;
  r.wheelRest += -e->deltaY / perNotch;  // the browser's positive is toward the player
  const int notches = static_cast<int>(r.wheelRest);
  if (notches != 0) {
    r.wheelRest -= notches;
    r.sink().ZoomSteps(notches);
  }
  return EM_TRUE;  // no page zoom or scroll under the game
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void*) {
  if (!e->repeat && std::string(e->code) == "KeyM" && !e->ctrlKey && !e->metaKey && !e->altKey) {
    if (SoundMgr* sound = SoundMgr::Current()) sound->ToggleMute();  // kept in the store
    return EM_TRUE;
  }
  return EM_FALSE;  // F11 and the rest stay the browser's
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
  auto& r = *static_cast<BrowserFrontEnd::Impl*>(data);
  if (e->hidden) r.Hide();
  else r.Show();
  return EM_FALSE;
}

EM_BOOL OnContextLost(int, const void*, void*) {
  BrowserFrontEnd::ShowFatal("The game stopped: the browser took its graphics away. Reload the page to play on.");
  return EM_TRUE;
}

void OneFrame(void* data) { static_cast<BrowserFrontEnd::Impl*>(data)->Frame(); }

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void clinic_page_hidden() {
  if (g_page) g_page->Hide();
}

// What --stats prints at exit, asked for by the page (a page has no exit).
extern "C" EMSCRIPTEN_KEEPALIVE void clinic_print_stats() {
  if (g_page && g_page->stats) g_page->stats->Print(stdout);
}

BrowserFrontEnd::BrowserFrontEnd() : impl_(std::make_unique<Impl>()) {}
BrowserFrontEnd::~BrowserFrontEnd() = default;

void BrowserFrontEnd::ShowFatal(const std::string& line) {
  plat::Log::Error(line);
  clinic_show_fatal(line.c_str());
}

bool BrowserFrontEnd::Open(const CliOptions&, std::string& error) {
  Impl& r = *impl_;
  EmscriptenWebGLContextAttributes attr;
  emscripten_webgl_init_context_attributes(&attr);
  attr.majorVersion = 2;
  attr.minorVersion = 0;
  // The renderer draws into targets of its own and copies each frame here.
  attr.alpha = EM_FALSE;
  attr.depth = EM_FALSE;
  attr.stencil = EM_FALSE;
  attr.antialias = EM_FALSE;
  attr.premultipliedAlpha = EM_FALSE;
  attr.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
  r.context = emscripten_webgl_create_context(kCanvas, &attr);
  if (r.context <= 0) {
    error = "this browser cannot draw the game (WebGL 2 is not available)";
    return false;
  }
  emscripten_webgl_make_context_current(r.context);
  char device[256] = {};
  clinic_unmasked_device(device, sizeof device);
  plat::GlesRenderer::Options ro;
  ro.deviceHint = device;
  r.renderer = std::make_unique<plat::GlesRenderer>(ro);
  std::string why;
  if (!r.renderer->Init(why)) {
    error = "cannot draw in this browser: " + why;
    r.renderer.reset();
    return false;
  }
  plat::Log::Info("drawing with " + r.renderer->deviceName());
  r.UpdateGeometry();
  return true;
}

void BrowserFrontEnd::Run(Game& game, const CliOptions& o) {
  Impl& r = *impl_;
  r.game = &game;
  r.options = &o;
  r.run = std::make_unique<RunControl>(o);
  r.stats = std::make_unique<Stats>(o.stats);
  r.run->SetKeepRunningAfterScript(true);
  if (!r.run->Start()) {
    r.End();
    return;
  }
  // A script's screenshot shows the game as it is now, though a hurried script draws only some frames.
  r.run->SetScreenshot([&r](const std::string& file, std::string& why) {
    FrameDraw::Draw(*r.renderer, r.list, r.drawableW, r.drawableH);
    return plat::SaveScreenshot(*r.renderer, file, why);
  });
  g_page = &r;
  // The boot set the size of the command line; the canvas's own is the one that counts.
  r.drawableW = r.drawableH = 0;
  r.UpdateGeometry();
  emscripten_set_mousedown_callback(kCanvas, &r, EM_TRUE, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &r, EM_TRUE, OnMouse);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &r, EM_TRUE, OnMouse);
  emscripten_set_touchstart_callback(kCanvas, &r, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(kCanvas, &r, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(kCanvas, &r, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, &r, EM_TRUE, OnTouch);
  emscripten_set_wheel_callback(kCanvas, &r, EM_TRUE, OnWheel);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &r, EM_TRUE, OnKey);
  emscripten_set_visibilitychange_callback(&r, EM_TRUE, OnVisibility);
  emscripten_set_webglcontextlost_callback(kCanvas, &r, EM_TRUE, OnContextLost);
  clinic_listen_pagehide();
  r.last = emscripten_get_now() / 1000.0;
  // requestAnimationFrame paces the frames; main returns and the page keeps them coming.
  emscripten_set_main_loop_arg(OneFrame, &r, 0, EM_FALSE);
}
