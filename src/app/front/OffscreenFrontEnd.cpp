/*
 * Draws the game into an image with no window behind it. Open creates the GLES context first and
 * then the renderer that works on it, and Run needs both, so it may be called only after Open has
 * returned true. Run then repeats one cycle until RunControl ends it: step the game, draw the
 * scene at the size from the options, record the time.
 */
#include "app/front/OffscreenFrontEnd.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/FrameDraw.h"
#include "app/Game.h"
#include "app/OutputFiles.h"
#include "app/RunControl.h"
#include "app/Stats.h"
#include "platform/gles/GlesRenderer.h"
#include "platform/gles/OffscreenContext.h"
#include "platform/gles/Screenshot.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"

struct OffscreenFrontEnd::Impl {
  plat::OffscreenContext context;
  std::unique_ptr<plat::GlesRenderer> renderer;
  plat::DrawList list;
  ~Impl() {
    renderer.reset();  // while its context is current
    context.Close();
  }
};

OffscreenFrontEnd::OffscreenFrontEnd() : impl_(std::make_unique<Impl>()) {}
OffscreenFrontEnd::~OffscreenFrontEnd() = default;

bool OffscreenFrontEnd::Open(const CliOptions& o, std::string& error) {
  std::string why;
  if (!impl_->context.Open(why)) {
    error = "cannot draw offscreen: " + why + "; use --headless to run without drawing";
    return false;
  }
  plat::GlesRenderer::Options ro;
  ro.presentToWindow = false;
  ro.finishFrames = true;  // each frame complete when it ends: frame times mean what they say
  ro.atlasCacheFile = Game::AtlasCachePathFor(Game::SavePathFor(o));
  impl_->renderer = std::make_unique<plat::GlesRenderer>(ro);
  // A failed Init drops the renderer at once, while the context stays open until Impl is
  // destroyed.
  if (!impl_->renderer->Init(why)) {
    error = "cannot draw offscreen: " + why;
    impl_->renderer.reset();
    return false;
  }
  plat::Log::Info("drawing offscreen with " + impl_->renderer->deviceName());
  plat::Camera::SetScreenAspect(static_cast<float>(o.width) / static_cast<float>(o.height));
  return true;
}

int OffscreenFrontEnd::Run(Game& game, const CliOptions& o) {
  using Clock = std::chrono::steady_clock;
  // Game time is tied to the frame count, not to the clock: with fps at 50 each frame advances the
  // game by 0.02 s, however long it took to draw.
  const float step = 1.0f / static_cast<float>(o.fps);
  Stats stats(o.stats);
  plat::GlesRenderer& renderer = *impl_->renderer;
  RunControl run(o);
  // If Start fails the loop is skipped, but the screenshot, the quit and the exit code below still
  // run.
  const bool started = run.Start();
  run.SetScreenshot([&](const std::string& file, std::string& why) { return plat::SaveScreenshot(renderer, file, why); });
  bool drawn = false;
  while (started && run.BeforeFrame()) {
    const auto start = Clock::now();
    game.Frame(step);
    FrameDraw::Draw(renderer, impl_->list, o.width, o.height);
    drawn = true;
    stats.AddFrame(std::chrono::duration<double>(Clock::now() - start).count(), renderer.LastFrameStats());
    run.AfterFrame(step);
  }
  int code = 0;
  if (!o.screenshotPath.empty()) {
    std::string error;
    // A run of no frames still shows the booted game.
    if (!drawn) FrameDraw::Draw(renderer, impl_->list, o.width, o.height);
    // The path check comes first and short-circuits, so a refused path is never written to.
    // Whichever call fails leaves its reason in error.
    if (!CheckNotStoreFile(o.screenshotPath, error) || !plat::SaveScreenshot(renderer, o.screenshotPath, error)) {
      std::fprintf(stderr, "clinic: %s\n", error.c_str());
      code = 1;
    }
  }
  game.Quit();
  if (o.stats) stats.Print(stdout);
  // A failed screenshot returns 1 whatever RunControl would have reported.
  return code != 0 ? code : run.ExitCode(game);
}
