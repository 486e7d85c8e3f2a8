/*
 * Counts a mesh's triangles and computes its bounding box across all its primitives.
 */
#include "platform/render/MeshData.h"

#include <algorithm>
#include <limits>

#include <glm/common.hpp>

namespace plat {

std::size_t MeshData::TriangleCount() const {
  std::size_t n = 0;
  for (const auto& p : primitives) n += p.indices.size() / 3;
  return n;
}

void MeshData::ComputeBounds() {
  // Starting from opposite extremes lets the first vertex set both corners; with no vertices both
  // bounds become the origin instead of staying inverted.
  glm::vec3 lo(std::numeric_limits<float>::max());
  glm::vec3 hi(std::numeric_limits<float>::lowest());
  bool any = false;
  for (const auto& p : primitives)
    for (const auto& v : p.vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
      any = true;
    }
  boundsMin = any ? lo : glm::vec3(0.0f);
  boundsMax = any ? hi : glm::vec3(0.0f);
}

}  // namespace plat
