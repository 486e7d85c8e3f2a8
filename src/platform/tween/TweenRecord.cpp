/*
 * Works out what one tween writes to its target. CaptureStart comes first: it fixes the start and
 * end values and turns a speed into a duration. From then on StepClock or ClockToEnd move only
 * loopTime and loopIndex, and ApplyValue computes the value afresh from that clock through
 * Progress, so rounding in the written values does not build up.
 */
#include "platform/tween/TweenRecord.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "platform/tween/AlphaTarget.h"
#include "platform/tween/FovTarget.h"

namespace plat::detail {
namespace {
glm::vec3 CurrentPosition(const TweenRecord& r) {
  return r.space == Space::World ? r.transform->position() : r.transform->localPosition();
}

void SetPosition(TweenRecord& r, const glm::vec3& p) {
  if (r.space == Space::World) {
    r.transform->SetPosition(p);
  } else {
    r.transform->SetLocalPosition(p);
  }
}

glm::quat CurrentRotation(const TweenRecord& r) {
  return r.space == Space::World ? r.transform->rotation() : r.transform->localRotation();
}

void SetRotation(TweenRecord& r, const glm::quat& q) {
  if (r.space == Space::World) {
    r.transform->SetRotation(q);
  } else {
    r.transform->SetLocalRotation(q);
  }
}

// The distance a speed-based tween covers, in the units its speed is given in.
float Distance(const TweenRecord& r) {
  switch (r.kind) {
    case TweenKind::Path: return r.path->curve.length();
    case TweenKind::RotateFast: {
      // q and -q are the same rotation, so the absolute value picks the shorter turn; the cap at 1
      // keeps rounding from making acos return NaN. A dot of 0.7071 gives 90 degrees.
      const float d = std::abs(glm::dot(r.qFrom, r.qTo));
      return glm::degrees(2.0f * std::acos(glm::min(d, 1.0f)));
    }
    default: return glm::distance(r.from, r.to);
  }
}

float Progress(const TweenRecord& r) {
  float f = r.duration > 0 ? r.loopTime / r.duration : 1.0f;
  // Turned round before easing, so a backward loop retraces the forward curve: a quarter into loop
  // 1, f goes from 0.25 to 0.75.
  if (r.loopType == LoopType::Yoyo && (r.loopIndex & 1)) f = 1.0f - f;
  return EaseValue(r.ease, f);
}
}  // namespace

void CaptureStart(TweenRecord& r) {
  switch (r.kind) {
    case TweenKind::Move:
      r.from = CurrentPosition(r);
      break;
    case TweenKind::MoveAxis:
      r.from = glm::vec3(CurrentPosition(r)[r.axis], 0, 0);
      break;
    case TweenKind::Path: {
      std::vector<glm::vec3> pts;
      pts.reserve(r.path->points.size() + 1);
      const glm::vec3 start = CurrentPosition(r);
      pts.push_back(start);
      // Relative points each count from the start, not from the point before: start 5 with points
      // 1 and 2 gives 5, 6, 7.
      for (const glm::vec3& p : r.path->points) pts.push_back(r.relative ? start + p : p);
      r.path->curve.Build(std::move(pts));
      break;
    }
    case TweenKind::RotateFast:
      r.qFrom = CurrentRotation(r);
      r.qTo = QuatFromEuler(r.relative ? EulerFromQuat(r.qFrom) + r.to : r.to);
      break;
    case TweenKind::RotateBeyond:
      r.from = EulerFromQuat(CurrentRotation(r));
      break;
    case TweenKind::Scale:
      r.from = r.transform->localScale();
      break;
    case TweenKind::Fade:
      r.from = glm::vec3(r.alphaTarget->alpha(), 0, 0);
      break;
    case TweenKind::Fov:
      r.from = glm::vec3(r.fovTarget->fieldOfView(), 0, 0);
      break;
    case TweenKind::Value:
      r.from = r.get ? r.get() : glm::vec3(0.0f);
      break;
  }
  // Path and RotateFast have added their start above. This comes before the speed conversion,
  // which measures up to the final end value.
  if (r.relative && r.kind != TweenKind::Path && r.kind != TweenKind::RotateFast) r.to = r.from + r.to;
  if (r.speedBased) {
    // Until here duration holds units per second: 10 units at speed 5 become 2 seconds. A second
    // call would take those seconds for a speed.
    const float speed = r.duration;
    r.duration = speed > 0 ? Distance(r) / speed : 0.0f;
  }
}

bool StepClock(TweenRecord& r, float dt) {
  if (!(r.duration > 0)) {
    ClockToEnd(r);
    return true;
  }
  r.loopTime += dt;
  if (r.loopTime < r.duration) return false;
  // One long step can end several loops. With duration 1, 3 loops and loopIndex 0, a loopTime of
  // 2.5 passes 2 and leaves 0.5 in the last loop, while 3.0 passes 3 and ends the tween.
  const double passed = std::floor(static_cast<double>(r.loopTime) / r.duration);
  if (r.loops < 0) {
    // Only the parity of the loop matters when looping forever (yoyo direction).
    r.loopIndex = (r.loopIndex + static_cast<int>(std::fmod(passed, 2.0))) & 1;
  } else {
    if (passed > r.loops - 1 - r.loopIndex) {
      ClockToEnd(r);
      return true;
    }
    r.loopIndex += static_cast<int>(passed);
  }
  r.loopTime = std::fmod(r.loopTime, r.duration);
  return false;
}

void ClockToEnd(TweenRecord& r) {
  // A yoyo with an even loop count thus ends on its start value: 2 loops give loopIndex 1, which
  // Progress reverses to 0.
  if (r.loops > 0) r.loopIndex = r.loops - 1;
  r.loopTime = r.duration > 0 ? r.duration : 0.0f;
}

void ApplyValue(TweenRecord& r) {
  const float e = Progress(r);
  switch (r.kind) {
    case TweenKind::Move:
      SetPosition(r, glm::mix(r.from, r.to, e));
      break;
    case TweenKind::MoveAxis: {
      // Read afresh, so the other two axes keep whatever moved them since the last step.
      glm::vec3 p = CurrentPosition(r);
      p[r.axis] = glm::mix(r.from.x, r.to.x, e);
      SetPosition(r, p);
      break;
    }
    case TweenKind::Path: {
      const CatmullRomPath& c = r.path->curve;
      // The clamp holds easings that overshoot at the ends of the curve.
      SetPosition(r, c.PointAtDistance(glm::clamp(e, 0.0f, 1.0f) * c.length()));
      break;
    }
    case TweenKind::RotateFast:
      // Exact ends; in between slerp also extrapolates the overshoot of back and elastic curves.
      SetRotation(r, e == 1.0f ? r.qTo : e == 0.0f ? r.qFrom : glm::slerp(r.qFrom, r.qTo, e));
      break;
    case TweenKind::RotateBeyond:
      SetRotation(r, QuatFromEuler(glm::mix(r.from, r.to, e)));
      break;
    case TweenKind::Scale:
      r.transform->SetLocalScale(glm::mix(r.from, r.to, e));
      break;
    case TweenKind::Fade:
      r.alphaTarget->SetAlpha(glm::mix(r.from.x, r.to.x, e));
      break;
    case TweenKind::Fov:
      r.fovTarget->SetFieldOfView(glm::mix(r.from.x, r.to.x, e));
      break;
    case TweenKind::Value:
      if (r.set) r.set(glm::mix(r.from, r.to, e));
      break;
  }
}

}  // namespace plat::detail
