/*
 * Builds the framebuffers for one frame size and moves the picture between them until it rests in
 * the final target. Ensure makes the final one, PrepareView adds what the wanted smoothing needs,
 * FinishView filters a finished view and Resolve merges the samples. A framebuffer name of 0 means
 * that path is off, and view(), ui(), FinishView and Resolve choose by that alone. A frame with a
 * view therefore runs Ensure, PrepareView, drawing into view(), FinishView, drawing into ui(),
 * then Resolve.
 */
#include "platform/gles/FrameTargets.h"

#include "platform/gles/GlesProgram.h"
#include "platform/gles/GlesShaders.h"
#include "platform/log/Log.h"

namespace plat {

namespace {
// Leaves the new renderbuffer bound, so callers unbind it when they are done. A count of 0 takes
// the plain storage call.
GLuint Renderbuffer(GLenum format, int samples, int w, int h) {
  GLuint rb = 0;
  glGenRenderbuffers(1, &rb);
  glBindRenderbuffer(GL_RENDERBUFFER, rb);
  if (samples > 0) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
  else glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
  return rb;
}

// A framebuffer of a colour and a depth attachment; false when the context refuses it.
bool Attach(GLuint fbo, GLuint color, bool colorIsTexture, GLuint depth) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  if (colorIsTexture) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  else glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  // A depth of 0 leaves the attachment as it is, which for Ensure's new framebuffer means none.
  if (depth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}
}  // namespace

bool FrameTargets::Init(std::string& error) {
  filter_ = LinkProgram(shaders::kEdgeVertex, shaders::kEdgeFragment, "edge filter", error);
  if (!filter_) return false;
  glUseProgram(filter_);
  // The program keeps this value, so it is set once; FinishView binds the view's colour to the
  // same unit 0.
  glUniform1i(glGetUniformLocation(filter_, "uView"), 0);
  filterTexel_ = glGetUniformLocation(filter_, "uTexel");
  filterLast_ = glGetUniformLocation(filter_, "uLast");
  glUseProgram(0);
  // No attribute is enabled in this array: FinishView draws three vertices with no buffer behind
  // them.
  glGenVertexArrays(1, &filterVao_);
  return true;
}

void FrameTargets::Release() {
  Drop();
  if (filter_) glDeleteProgram(filter_);
  if (filterVao_) glDeleteVertexArrays(1, &filterVao_);
  filter_ = filterVao_ = 0;
  width_ = height_ = 0;
  wantSamples_ = -1;
}

// GL ignores names of 0 when deleting, so a partly built set can be dropped too. Clearing
// viewReady_ makes the next PrepareView build again.
void FrameTargets::Drop() {
  const GLuint fbos[3] = {msFbo_, viewFbo_, finalFbo_};
  glDeleteFramebuffers(3, fbos);
  const GLuint rbs[5] = {msColor_, msDepth_, viewDepth_, finalColor_, finalDepth_};
  glDeleteRenderbuffers(5, rbs);
  if (viewColor_) glDeleteTextures(1, &viewColor_);
  msFbo_ = msColor_ = msDepth_ = viewFbo_ = viewColor_ = viewDepth_ = finalFbo_ = finalColor_ = finalDepth_ = 0;
  samples_ = 0;
  viewReady_ = false;
}

void FrameTargets::Ensure(int w, int h, int samples, bool edgeFilter) {
  if (samples < 2) samples = 0;
  // Compares with what was asked for, not with what was obtained, so refused multisampling is not
  // retried by a repeated call. Counts of 0 and 1 are equal by now and cause no rebuild.
  if (finalFbo_ && w == width_ && h == height_ && samples == wantSamples_ && edgeFilter == wantFilter_) return;
  Drop();
  width_ = w;
  height_ = h;
  wantSamples_ = samples;
  wantFilter_ = edgeFilter;
  glGenFramebuffers(1, &finalFbo_);
  // One sample per pixel even when multisampling, since Resolve writes into this one.
  finalColor_ = Renderbuffer(GL_RGBA8, 0, w, h);
  if (!Attach(finalFbo_, finalColor_, false, 0))
    Log::Error("the frame target of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is not complete");
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The view's targets wait for the first frame with a view: the loading screen draws only UI.
void FrameTargets::PrepareView() {
  if (viewReady_ || !finalFbo_) return;
  // Set before the attempts, so a refused target is not tried again until Drop.
  viewReady_ = true;
  const int w = width_, h = height_;
  bool edgeFilter = wantFilter_;
  if (wantSamples_ > 0) {
    glGenFramebuffers(1, &msFbo_);
    msColor_ = Renderbuffer(GL_RGBA8, wantSamples_, w, h);
    msDepth_ = Renderbuffer(GL_DEPTH_COMPONENT24, wantSamples_, w, h);
    if (Attach(msFbo_, msColor_, false, msDepth_)) {
      samples_ = wantSamples_;
    } else {
      Log::Warning("multisampling is not available at this size; edges are smoothed by a filter instead");
      const GLuint rbs[2] = {msColor_, msDepth_};
      glDeleteRenderbuffers(2, rbs);
      glDeleteFramebuffers(1, &msFbo_);
      // The zeros matter: view(), ui() and Resolve would otherwise go on using the refused target.
      msFbo_ = msColor_ = msDepth_ = 0;
      edgeFilter = true;
    }
  }
  if (!msFbo_ && edgeFilter && filter_) {
    glGenTextures(1, &viewColor_);
    glBindTexture(GL_TEXTURE_2D, viewColor_);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, w, h);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &viewFbo_);
    viewDepth_ = Renderbuffer(GL_DEPTH_COMPONENT24, 0, w, h);
    if (!Attach(viewFbo_, viewColor_, true, viewDepth_)) {
      Log::Warning("the edge filter's target cannot be drawn on this device; edges are not smoothed");
      glDeleteTextures(1, &viewColor_);
      glDeleteRenderbuffers(1, &viewDepth_);
      glDeleteFramebuffers(1, &viewFbo_);
      viewFbo_ = viewColor_ = viewDepth_ = 0;
    }
  }
  // A view drawn straight into the final target needs a depth there.
  if (!msFbo_ && !viewFbo_) {
    finalDepth_ = Renderbuffer(GL_DEPTH_COMPONENT24, 0, w, h);
    if (!Attach(finalFbo_, finalColor_, false, finalDepth_))
      Log::Error("the frame target of " + std::to_string(w) + "x" + std::to_string(h) + " pixels takes no depth");
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Before PrepareView has run for this size, both other names are 0 and the final target is the
// answer.
GLuint FrameTargets::view() const { return msFbo_ ? msFbo_ : viewFbo_ ? viewFbo_ : finalFbo_; }
GLuint FrameTargets::ui() const { return msFbo_ ? msFbo_ : finalFbo_; }

void FrameTargets::FinishView() {
  if (!viewFbo_) return;
  // The view's depth is not needed past this point; tiled GPUs then need not store it.
  glBindFramebuffer(GL_FRAMEBUFFER, viewFbo_);
  const GLenum depth = GL_DEPTH_ATTACHMENT;
  // Acts on the bound framebuffer, so it has to come before the final target is bound.
  glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
  glBindFramebuffer(GL_FRAMEBUFFER, finalFbo_);
  glViewport(0, 0, width_, height_);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glUseProgram(filter_);
  // For 1280 by 720 the step is 1/1280 and 1/720, and the last texel is (1279, 719).
  glUniform2f(filterTexel_, 1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_));
  glUniform2i(filterLast_, width_ - 1, height_ - 1);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, viewColor_);
  glBindVertexArray(filterVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  // glClear obeys the depth mask, so leaving it off would block a later depth clear.
  glDepthMask(GL_TRUE);
}

void FrameTargets::Resolve() {
  if (!msFbo_) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, finalFbo_);
  // GLES 3.0 resolves samples only between equal rectangles of the same colour format; both sides
  // are GL_RGBA8 at width_ by height_.
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Tiled GPUs need not write the samples back to memory.
  const GLenum attachments[2] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
  glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 2, attachments);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace plat
