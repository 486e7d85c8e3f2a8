/*
 * Runs the game in an SDL window. Open builds the video subsystem, window, GLES context and
 * renderer in that order, each resting on the one before, and Run needs all of them. Each pass of
 * Run's loop drains the events, steps the game, draws and swaps if there is something to show,
 * then sleeps if a frame period applies. Input travels from SDL through SdlInput into a switch
 * that forwards to the current sink. The drawable size kept in Impl is shared by input, camera and
 * drawing, and is refreshed when the window changes size.
 */
#include "app/front/WindowFrontEnd.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/FrameDraw.h"
#include "app/Game.h"
#include "app/OutputFiles.h"
#include "app/RunControl.h"
#include "services/SoundMgr.h"
#include "app/front/SdlInput.h"
#include "app/Stats.h"
#include "platform/gles/GlesRenderer.h"
#include "platform/gles/Screenshot.h"
#include "platform/log/Log.h"
#include "platform/loop/ProcessSettings.h"
#include "platform/render/Camera.h"

namespace {
// Forwards to whichever sink is current, so the sink can change after the window opens.
class SinkSwitch final : public InputSink {
 public:
  // Never null: it starts at the platform's sink, and SetInputSink puts that same sink back when
  // given null. The forwarding calls therefore need no check.
  InputSink* target = &PlatformInputSink();
  void SetScreenSize(int w, int h) override {
    // The size is remembered as well as forwarded, so that SetInputSink can hand it to a sink that
    // arrives later.
    width = w;
    height = h;
    target->SetScreenSize(w, h);
  }
  void PointerDown(glm::vec2 p) override { target->PointerDown(p); }
  void PointerMove(glm::vec2 p) override { target->PointerMove(p); }
  void PointerUp(glm::vec2 p) override { target->PointerUp(p); }
  void TouchBegin(int id, glm::vec2 p) override { target->TouchBegin(id, p); }
  void TouchMove(int id, glm::vec2 p) override { target->TouchMove(id, p); }
  void TouchEnd(int id, glm::vec2 p) override { target->TouchEnd(id, p); }
  void TouchCancel(int id) override { target->TouchCancel(id); }
  void ZoomSteps(int n) override { target->ZoomSteps(n); }
  int width = 0, height = 0;
};

constexpr double kBackgroundPeriod = 0.1;  // 10 frames a second out of focus
}  // namespace

// Owns everything Open creates. Each handle stays null, and sdlStarted false, until its step has
// succeeded, so an Open that stops halfway can leave the cleanup to the destructor.
struct WindowFrontEnd::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool sdlStarted = false;
  std::unique_ptr<plat::GlesRenderer> renderer;
  plat::DrawList list;
  SinkSwitch sink;
  // Holds a reference to sink, so sink is declared first and outlives it.
  SdlInput input{sink};
  int drawableW = 0, drawableH = 0;
  int swapInterval = -1;
  // Matches neither 0 nor 1, so the first ApplyProcessSettings call always sets the screen saver
  // one way or the other.
  int keepAwake = -1;

  // Undoes Open in reverse. The checks let it run after an Open that failed at any step.
  ~Impl() {
    renderer.reset();  // while its context is current
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Reads the window in points and the drawable in pixels, for example 1280x720 and 2560x1440 on a
  // screen with double density. A drawable with a zero side leaves the camera's aspect as it was,
  // which also avoids a division by zero.
  void UpdateGeometry() {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &drawableW, &drawableH);
    input.SetGeometry(ww, wh, drawableW, drawableH);
    if (drawableW > 0 && drawableH > 0)
      plat::Camera::SetScreenAspect(static_cast<float>(drawableW) / static_cast<float>(drawableH));
  }

  // The boot component states its wishes; the window applies them when they change.
  void ApplyProcessSettings() {
    const int interval = plat::ProcessSettings::vsyncInterval();
    if (interval != swapInterval) {
      // Stored before the attempt, so an interval the driver refuses is tried and warned about
      // once, not on each frame.
      swapInterval = interval;
      if (SDL_GL_SetSwapInterval(interval) != 0 && interval != 0)
        plat::Log::Warning(std::string("vertical sync is not available: ") + SDL_GetError());
    }
    const int awake = plat::ProcessSettings::keepScreenAwake() ? 1 : 0;
    if (awake != keepAwake) {
      keepAwake = awake;
      if (awake) SDL_DisableScreenSaver();
      else SDL_EnableScreenSaver();
    }
  }
};

WindowFrontEnd::WindowFrontEnd() : impl_(std::make_unique<Impl>()) {}
WindowFrontEnd::~WindowFrontEnd() = default;

// The sink is not owned, so it must stay alive until another one replaces it or input stops. It
// has missed earlier size calls, so it is told the current size here. Before the first
// UpdateGeometry the width is still 0 and the call is skipped; that update will then reach the new
// sink by itself.
void WindowFrontEnd::SetInputSink(InputSink* sink) {
  impl_->sink.target = sink ? sink : &PlatformInputSink();
  if (impl_->sink.width > 0) impl_->sink.target->SetScreenSize(impl_->sink.width, impl_->sink.height);
}

// Each failure sets error and returns at once. What was already created stays in Impl for its
// destructor.
bool WindowFrontEnd::Open(const CliOptions& o, std::string& error) {
  Impl& r = *impl_;
  const std::string hint = "; use --offscreen or --headless to run without a display";
  // EGL on X11 as everywhere else (Wayland, phones, the browser's WebGL are EGL-shaped too).
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  // Keeps SDL from making touch events out of the mouse, which would report one click as both a
  // pointer and a finger.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  // A variable that is set but empty counts as no name.
  const bool named = asked && *asked;
#ifdef __linux__
  const bool x11 = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
  const bool wayland = std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY");
  // Tested before SDL starts. A driver named through SDL_VIDEODRIVER skips this, as it may need
  // neither variable.
  if (!named && !x11 && !wayland) {
    error = "cannot open a window (no display: DISPLAY and WAYLAND_DISPLAY are unset)" + hint;
    return false;
  }
  // Without a Wayland compositor, asking it first only prints noise.
  if (!named && !wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window (") + SDL_GetError() + ")" + hint;
    return false;
  }
  r.sdlStarted = true;
  // SDL falls back to drivers that show nothing; unless asked for by name, that is no display.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) && !named) {
    error = "cannot open a window (no display found)" + hint;
    return false;
  }
  // SDL uses these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // The renderer draws into multisampled targets of its own and copies the result here.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  r.window = SDL_CreateWindow("Needle Clinic", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                  (o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!r.window) {
    error = std::string("cannot open a window (") + SDL_GetError() + ")" + hint;
    return false;
  }
  r.context = SDL_GL_CreateContext(r.window);
  if (!r.context) {
    error = std::string("cannot create an OpenGL ES 3.0 context (") + SDL_GetError() + ")" + hint;
    return false;
  }
  plat::GlesRenderer::Options ro;
  ro.atlasCacheFile = Game::AtlasCachePathFor(Game::SavePathFor(o));
  r.renderer = std::make_unique<plat::GlesRenderer>(ro);
  std::string why;
  if (!r.renderer->Init(why)) {
    error = "cannot draw in the window: " + why + hint;
    // Dropped while the context it was made on still exists.
    r.renderer.reset();
    return false;
  }
  plat::Log::Info(std::string("window on ") + driver + " with " + r.renderer->deviceName());
  // Gives the sink and the camera their first real size, which may differ from the one asked for.
  r.UpdateGeometry();
  return true;
}

int WindowFrontEnd::Run(Game& game, const CliOptions& o) {
  using Clock = std::chrono::steady_clock;
  Impl& r = *impl_;
  plat::GlesRenderer& renderer = *r.renderer;
  Stats stats(o.stats);
  const auto flags = SDL_GetWindowFlags(r.window);
  // Focus and visibility start from the window's present flags, and from then on follow the events
  // in the loop.
  bool focused = (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
  bool visible = (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
  bool drawn = false;
  // The boot took the command line's size; a full screen or a high-density display differs.
  r.UpdateGeometry();
  RunControl run(o);
  run.SetKeepRunningAfterScript(true);
  const bool started = run.Start();
  run.SetScreenshot([&](const std::string& file, std::string& why) { return plat::SaveScreenshot(renderer, file, why); });
  // Taken just before the loop, so the first measured step leaves out the time spent opening and
  // booting.
  auto last = Clock::now();
  for (bool quit = !started; !quit;) {
    const auto start = Clock::now();
    SDL_Event e;
    // The whole queue is emptied before the step, so one frame sees all input that has arrived by
    // then.
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) quit = true;
      else if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            // The focused flag lets only a real change through, so a repeated event does not call
            // the game twice. The loss below works the same way.
            if (!focused) game.GainFocus();
            focused = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            if (focused) {
              // Touches are cancelled first, so the sink has let go of them before the game
              // handles the loss.
              r.input.CancelTouches();
              game.LoseFocus();  // saves
            }
            focused = false;
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            visible = false;
            break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_EXPOSED:
            visible = true;
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            r.UpdateGeometry();
            break;
          default:
            break;
        }
      } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_m && !e.key.repeat) {
        // Key repeats are ignored, so holding M toggles once. With no current SoundMgr the key
        // does nothing.
        if (SoundMgr* sound = SoundMgr::Current()) sound->ToggleMute();  // kept in the store
      } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
        // The desktop flag includes the bit of plain full screen, so this is true for either kind.
        const bool full = (SDL_GetWindowFlags(r.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(r.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      } else {
        r.input.Handle(e);
      }
    }
    // Leaves before another step or draw, so a quit request is not followed by one more frame.
    if (quit || !run.BeforeFrame()) break;
    r.ApplyProcessSettings();

    const auto now = Clock::now();
    // A hidden or minimised window stops game time; it still ticks at the background rate.
    const float step = !visible    ? 0.0f
                       : o.fixedStep ? 1.0f / static_cast<float>(o.fps)
                                     : std::chrono::duration<float>(now - last).count();
    // Updated on hidden frames too. After a minute minimised, the first visible step is about 0.1
    // s, the last background period, and not 60 s.
    last = now;
    game.Frame(step);
    r.ApplyProcessSettings();  // the boot component states its wishes in the first frame
    // The size is tested apart from visibility, because a window can be shown and still have no
    // pixels to draw into.
    if (visible && r.drawableW > 0 && r.drawableH > 0) {
      FrameDraw::Draw(renderer, r.list, r.drawableW, r.drawableH);
      // Measured before the swap, so waiting for the display is not counted as frame time. Event
      // handling is, since start was taken before it.
      stats.AddFrame(std::chrono::duration<double>(Clock::now() - start).count(), renderer.LastFrameStats());
      SDL_GL_SwapWindow(r.window);  // waits for the display while vertical sync is on
      drawn = true;
    } else {
      // Frames without drawing are still counted, with empty render statistics.
      stats.AddFrame(std::chrono::duration<double>(Clock::now() - start).count(), {});
    }
    run.AfterFrame(step);

    // Zero means no sleep, which leaves the pace to vertical sync. The sleep runs until start plus
    // the period, so work is included: with maxFps at 50 the period is 0.02 s, and a frame that
    // took 0.005 s sleeps for 0.015 s. A frame that overran does not sleep at all.
    double period = 0.0;
    if (!visible || !focused) period = kBackgroundPeriod;
    else if (o.maxFps > 0) period = 1.0 / o.maxFps;
    if (period > 0.0)
      std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period)));
  }

  int code = 0;
  if (!o.screenshotPath.empty()) {
    std::string error;
    // Covers a run that ended early or stayed hidden throughout. The lower bound of 1 keeps the
    // image from having an empty side.
    if (!drawn) FrameDraw::Draw(renderer, r.list, std::max(r.drawableW, 1), std::max(r.drawableH, 1));
    if (!CheckNotStoreFile(o.screenshotPath, error) || !plat::SaveScreenshot(renderer, o.screenshotPath, error)) {
      std::fprintf(stderr, "clinic: %s\n", error.c_str());
      code = 1;
    }
  }
  game.Quit();
  if (o.stats) stats.Print(stdout);
  // The exit code is asked for after Quit, and a failed screenshot takes precedence over it.
  return code != 0 ? code : run.ExitCode(game);
}
