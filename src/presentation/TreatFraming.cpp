#include "presentation/TreatFraming.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "platform/ui/UiRoot.h"

namespace treat_framing {

ViewArea TreatArea(glm::vec2 screenPx) {
  // The HUD lies on the canvas layers, which a tall phone's notch strip pushes down.
  const float canvasHeight = plat::ui::CanvasScaler::CanvasSizeFor(screenPx).y;
  const float topUnits = kHudTopUnits + plat::ui::CanvasScaler::SafeTopFor(screenPx);
  ViewArea area;
  area.left = kSideMargin;
  area.right = 1.0f - kSideMargin;
  area.bottom = kHudBottomUnits / canvasHeight + kBarMargin;
  area.top = 1.0f - topUnits / canvasHeight - kBarMargin;
  return area;
}

// In the camera's axes, relative to the points' centroid c, a point is (x, y, z); a camera at
// c + s·right + t·up − d·forward sees it at (x − s, y − t, z + d). "Inside the area" is, per
// point and per side, linear in s, t and d:
//   lo·k·(z + d) <= x − s <= hi·k·(z + d)   with k = tan(fov/2)·aspect (x) or tan(fov/2) (y),
// lo and hi the area's edges in [-1, 1]. For each axis the smallest d with a feasible offset is
//   (max(x − hi·k·z) − min(x − lo·k·z)) / ((hi − lo)·k),
// and at that d or any larger one the offset half way between its bounds centres the points.
namespace {
struct Axis {
  float lo, hi, k;
  float maxA = -std::numeric_limits<float>::max();  // max of x - hi·k·z
  float minB = std::numeric_limits<float>::max();   // min of x - lo·k·z
  void Add(float x, float z) {
    maxA = std::max(maxA, x - hi * k * z);
    minB = std::min(minB, x - lo * k * z);
  }
  float Distance() const { return (maxA - minB) / ((hi - lo) * k); }
  float Offset(float d) const { return 0.5f * ((maxA - hi * k * d) + (minB - lo * k * d)); }
};
}  // namespace

glm::vec3 FramePoints(std::span<const glm::vec3> points, const glm::quat& rotation, float fovDegrees, float aspect,
                      const ViewArea& area) {
  if (points.empty()) return glm::vec3(0.0f);
  glm::vec3 centre(0.0f);
  for (const glm::vec3& p : points) centre += p;
  centre /= static_cast<float>(points.size());

  const glm::vec3 right = rotation * glm::vec3(1, 0, 0);
  const glm::vec3 up = rotation * glm::vec3(0, 1, 0);
  const glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
  const float tanHalf = std::tan(glm::radians(std::clamp(fovDegrees, 1.0f, 170.0f)) * 0.5f);
  Axis ax{area.left * 2.0f - 1.0f, area.right * 2.0f - 1.0f, tanHalf * std::max(aspect, 1e-3f)};
  Axis ay{area.bottom * 2.0f - 1.0f, area.top * 2.0f - 1.0f, tanHalf};
  if (ax.hi - ax.lo < 1e-3f || ay.hi - ay.lo < 1e-3f) return centre - forward;
  float nearest = std::numeric_limits<float>::max();
  for (const glm::vec3& p : points) {
    const glm::vec3 v = p - centre;
    const float z = glm::dot(v, forward);
    ax.Add(glm::dot(v, right), z);
    ay.Add(glm::dot(v, up), z);
    nearest = std::min(nearest, z);
  }
  // Never closer than a hand's breadth in front of the nearest point.
  const float d = std::max({ax.Distance(), ay.Distance(), 0.1f - nearest});
  return centre + right * ax.Offset(d) + up * ay.Offset(d) - forward * d;
}

}  // namespace treat_framing
