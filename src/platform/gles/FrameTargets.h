#pragma once
#include <GLES3/gl3.h>

#include <string>

namespace plat {

// The targets a frame is drawn into, and how its edges are smoothed.
//   multisampled: the view and the UI go into a multisampled target, resolved into the final one;
//   edge filter:  the view goes into a plain target that an edge filter copies into the final
//                 one, and the UI is drawn on top, sharp (its shapes smooth their own edges);
//   neither:      everything goes straight into the final one.
// The final target is what ReadPixels reads and what a window shows.
class FrameTargets {
 public:
  // Compiles the edge filter; false with a message when it does not compile.
  bool Init(std::string& error);
  void Release();

  // (Re)makes the final target when the size or the smoothing changes; samples < 2 means none.
  void Ensure(int width, int height, int samples, bool edgeFilter);
  // Makes the view's targets, once for a size, before the first frame with a 3D view.
  // Multisampling that the context refuses at this size falls back to the edge filter.
  void PrepareView();

  GLuint view() const;  // where the 3D view is drawn, after PrepareView
  GLuint ui() const;    // where the UI is drawn, after FinishView
  GLuint final() const { return finalFbo_; }
  // The view is complete: the edge filter copies it into the final target.
  void FinishView();
  // The frame is complete: the multisampled target is resolved into the final one.
  void Resolve();

  int width() const { return width_; }
  int height() const { return height_; }
  int samples() const { return viewReady_ ? samples_ : wantSamples_; }
  bool edgeFilter() const { return viewReady_ ? viewFbo_ != 0 : wantFilter_ && wantSamples_ == 0; }
  bool ready() const { return finalFbo_ != 0; }

 private:
  void Drop();

  GLuint filter_ = 0, filterVao_ = 0;
  GLint filterTexel_ = -1, filterLast_ = -1;
  GLuint msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
  GLuint viewFbo_ = 0, viewColor_ = 0, viewDepth_ = 0;
  GLuint finalFbo_ = 0, finalColor_ = 0, finalDepth_ = 0;
  int width_ = 0, height_ = 0, samples_ = 0, wantSamples_ = -1;
  bool wantFilter_ = false, viewReady_ = false;
};

}  // namespace plat
