#pragma once
#include <memory>
#include <string>

#include "platform/render/Renderer.h"

namespace plat {

class RenderStore;

// The OpenGL ES 3.0 renderer (GLSL ES 3.00 only, so the same code runs as WebGL2). It needs a
// current GLES 3 context from its front end: an SDL window or the offscreen EGL context.
//
// A frame draws into targets of its own (see FrameTargets: multisampled, or smoothed by an edge
// filter), ending in a plain one that ReadPixels reads and, for a window, is copied to the
// window's back buffer at EndFrame:
//   shadow map (casters, from the sun) -> opaque meshes -> see-through meshes -> particles and
//   trails -> world texts and the UI in one stream.
class GlesRenderer final : public Renderer {
 public:
  struct Options {
    bool presentToWindow = true;  // copy each frame to the default framebuffer
    bool finishFrames = false;    // wait for the GPU at EndFrame (offscreen: honest frame times)
    // Multisampling, capped by what the context offers; -1: 4 on a GPU, none on a software
    // renderer, which smooths edges with the filter instead.
    int samples = -1;
    bool edgeFilter = true;  // smooth edges with the filter when not multisampling
    std::string deviceHint;  // the device's real name where the context hides it (browsers)
    int shadowMapSize = 1024;     // 0: no shadows
    std::string fontFile;         // empty: the UI font of the build
    std::string atlasCacheFile;   // where the built glyph atlas is kept; empty: built every start
    RenderStore* store = nullptr; // null: RenderStore::Main()
    bool shareUiImages = true;    // small UI images drawn from one shared page (fewer draws)
  };

  GlesRenderer();
  explicit GlesRenderer(Options options);
  ~GlesRenderer() override;

  bool Init(std::string& error) override;
  void BeginFrame(int drawableWidth, int drawableHeight) override;
  void Submit(const DrawList& list) override;
  void EndFrame() override;
  RenderStats LastFrameStats() const override;
  bool ReadPixels(int& width, int& height, std::vector<unsigned char>& rgba) override;

  // GL errors seen so far (each kind of error is logged once).
  int glErrorCount() const;
  int samples() const;      // multisampling in use
  bool edgeFilter() const;  // the edge filter in use
  std::string deviceName() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
