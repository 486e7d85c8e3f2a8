#include "platform/gles/SunShadow.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/log/Log.h"

namespace plat {

namespace {
const float kPenumbra = 0.06f;  // world units of soft shadow edge

// 16 bits cover the sun's depth range (a room of a few metres) with polygon offset to spare, at
// half the memory of 24.
const GLenum kDepthFormat = GL_DEPTH_COMPONENT16;

struct SunView {
  glm::mat4 lightViewProj{1.0f};
  SunFrame frame;
};

// An orthographic view from the sun around the casters' box, its square snapped to whole texels
// and its size to steps, so shadows do not shimmer as characters move. A soft edge of a fixed width in the world, never under two texels; the lookup moves
// off the surface by as much, so a wide kernel on a slanted surface does not shadow the surface
// itself.
SunView FitSun(const glm::vec3& casterLo, const glm::vec3& casterHi, int mapSize) {
  // The box grows to whole steps first: a hand moving inside it then leaves every term of the
  // fit as it was, and the kept layer stays valid.
  const float step = 0.5f;
  const glm::vec3 boxLo = glm::floor(casterLo / step) * step, boxHi = glm::ceil(casterHi / step) * step;
  const glm::vec3 toSun = ToSun();
  const glm::vec3 centre = (boxLo + boxHi) * 0.5f;
  const float radius = std::max(glm::length(boxHi - boxLo) * 0.5f, 0.5f);
  const glm::vec3 up = std::abs(toSun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const glm::mat4 view = glm::lookAtLH(centre + toSun * radius * 2.0f, centre, up);
  glm::vec3 lo(1e30f), hi(-1e30f);
  for (int c = 0; c < 8; ++c) {
    const glm::vec3 p((c & 1) ? boxHi.x : boxLo.x, (c & 2) ? boxHi.y : boxLo.y, (c & 4) ? boxHi.z : boxLo.z);
    const glm::vec3 v = glm::vec3(view * glm::vec4(p, 1.0f));
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  const float extent = std::ceil((std::max(hi.x - lo.x, hi.y - lo.y) + 0.2f) / step) * step;
  const float texel = extent / static_cast<float>(mapSize);
  const glm::vec2 mid = glm::floor(glm::vec2((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f) / texel) * texel;
  // Receivers lie beyond the casters; their depth is clamped to the far plane, which reads as lit.
  const glm::mat4 proj = glm::orthoLH_NO(mid.x - extent * 0.5f, mid.x + extent * 0.5f, mid.y - extent * 0.5f,
                                         mid.y + extent * 0.5f, lo.z - 0.5f, hi.z + radius * 2.0f);
  SunView s;
  s.lightViewProj = proj * view;
  const glm::mat4 toTexture = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
  s.frame.shadowMatrix = toTexture * s.lightViewProj;
  const float soft = std::max(kPenumbra, 2.0f * texel);
  s.frame.penumbra = soft / extent;
  s.frame.normalOffset = soft + texel;
  return s;
}

GLuint DepthTexture(int size) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, kDepthFormat, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  return t;
}

// A depth-only framebuffer on the texture; 0 when the device cannot draw into it.
GLuint DepthTarget(GLuint texture) {
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (complete) return fbo;
  glDeleteFramebuffers(1, &fbo);
  return 0;
}
}  // namespace

glm::vec3 ToSun() { return glm::normalize(glm::vec3(-0.50f, 0.80f, -0.38f)); }

void SunShadow::Init(unsigned program, int mapSize) {
  Release();
  program_ = program;
  viewProj_ = glGetUniformLocation(program_, "uLightViewProj");
  size_ = std::max(mapSize, 0);
  map_ = DepthTexture(size_ > 0 ? size_ : 1);
  sampled_ = map_;
  if (size_ > 0) {
    mapFbo_ = DepthTarget(map_);
    if (!mapFbo_) {
      Log::Warning("the shadow map cannot be drawn on this device; shadows are off");
      size_ = 0;
    }
  }
}

void SunShadow::Release() {
  GLuint fbos[2] = {mapFbo_, layerFbo_};
  glDeleteFramebuffers(2, fbos);
  GLuint texs[2] = {map_, layer_};
  glDeleteTextures(2, texs);
  if (program_) glDeleteProgram(program_);
  *this = SunShadow{};
}

// Made on first use: a scene with nothing still never pays for it.
bool SunShadow::EnsureLayer() {
  if (layerFbo_) return true;
  if (layer_) return false;  // tried, and the device refused
  layer_ = DepthTexture(size_);
  layerFbo_ = DepthTarget(layer_);
  if (!layerFbo_) Log::Warning("the kept shadow layer cannot be drawn on this device; every caster is drawn each frame");
  return layerFbo_ != 0;
}

void SunShadow::Clear(unsigned fbo) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, size_, size_);
  glDepthMask(GL_TRUE);
  glClearDepthf(1.0f);
  glClear(GL_DEPTH_BUFFER_BIT);
}

bool SunShadow::Draw(const ScenePlan& plan, Casters& casters, SunFrame& out) {
  sampled_ = map_;
  if (size_ <= 0 || !plan.anyCaster) return false;
  const SunView sun = FitSun(plan.casterMin, plan.casterMax, size_);
  out = sun.frame;

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);  // open shapes (planes, leaves) cast from both sides
  glDisable(GL_BLEND);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  glUseProgram(program_);
  glUniformMatrix4fv(viewProj_, 1, GL_FALSE, glm::value_ptr(sun.lightViewProj));

  const bool useLayer = !plan.still.empty() && EnsureLayer();
  if (!useLayer) {
    layerValid_ = false;
    Clear(mapFbo_);
    casters.Draw(Set::All);
  } else {
    if (!layerValid_ || layerFit_ != sun.lightViewProj || layerKeys_ != plan.still) {
      Clear(layerFbo_);
      casters.Draw(Set::Still);
      layerValid_ = true;
      layerFit_ = sun.lightViewProj;
      layerKeys_ = plan.still;
    }
    if (!plan.anyMovingCaster) {
      sampled_ = layer_;
    } else {
      // The copy keeps the layer's depth exactly, so the moving casters land on it as they
      // would on a map drawn whole.
      glDepthMask(GL_TRUE);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, layerFbo_);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mapFbo_);
      glBlitFramebuffer(0, 0, size_, size_, 0, 0, size_, size_, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_FRAMEBUFFER, mapFbo_);
      glViewport(0, 0, size_, size_);
      casters.Draw(Set::Moving);
    }
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  return true;
}

}  // namespace plat
