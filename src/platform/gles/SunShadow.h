#pragma once
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/gles/ScenePlan.h"

namespace plat {

// Towards the sun: from the upper left, a little in front of the room.
glm::vec3 ToSun();

// How the mesh pass reads this frame's shadow map.
struct SunFrame {
  glm::mat4 shadowMatrix{1.0f};  // world to the map's uv and depth
  float normalOffset = 0.0f;     // world units the lookup moves off the surface
  float penumbra = 0.0f;         // the soft edge's radius in map uv
};

// The sun's shadow map. Casters that have not moved lately (the room, the bed, the furniture)
// are drawn once into a kept layer; each frame starts from a copy of it and draws only what
// moves on top. The layer is drawn again whenever the set of still casters or the sun's fit
// changes, so a thing that starts to move leaves it the frame it moves.
class SunShadow {
 public:
  enum class Set : std::uint8_t { All, Still, Moving };
  // Draws the plan's casters of one set with the bound program (the renderer owns the buffers).
  class Casters {
   public:
    virtual void Draw(Set which) = 0;

   protected:
    ~Casters() = default;
  };

  // `program` is the linked depth-only program, kept from here on; mapSize 0: no shadows (a
  // depth texture is still made, as WebGL checks the sampler's type).
  void Init(unsigned program, int mapSize);
  void Release();
  int mapSize() const { return size_; }

  // Draws this frame's map; false when nothing casts (or shadows are off).
  bool Draw(const ScenePlan& plan, Casters& casters, SunFrame& out);
  // The depth texture to sample this frame.
  unsigned texture() const { return sampled_; }

 private:
  void Clear(unsigned fbo);
  bool EnsureLayer();

  unsigned program_ = 0;
  int viewProj_ = -1;
  int size_ = 0;
  unsigned map_ = 0, mapFbo_ = 0;      // the frame's map
  unsigned layer_ = 0, layerFbo_ = 0;  // the still casters, kept
  unsigned sampled_ = 0;
  bool layerValid_ = false;
  glm::mat4 layerFit_{0.0f};
  std::vector<CasterKey> layerKeys_;
};

}  // namespace plat
