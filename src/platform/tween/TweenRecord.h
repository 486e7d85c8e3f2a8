#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/Handle.h"
#include "platform/tween/CatmullRomPath.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenTypes.h"

namespace plat {
class AlphaTarget;
class FovTarget;
}  // namespace plat

namespace plat::detail {

enum class TweenKind : std::uint8_t { Move, MoveAxis, Path, RotateFast, RotateBeyond, Scale, Fade, Fov, Value };
enum class TweenState : std::uint8_t { Free, Waiting, Running, Done };

struct PathData {
  std::vector<glm::vec3> points;  // as given; the start position is put in front when the tween starts
  CatmullRomPath curve;
};

// One tween in the pool. Lives at a fixed address from creation until the pool frees it,
// which never happens while a tween callback is running.
struct TweenRecord {
  std::uint32_t index = 0;
  std::uint32_t generation = 1;
  TweenState state = TweenState::Free;
  TweenKind kind = TweenKind::Value;
  Ease ease = Ease::OutQuad;
  LoopType loopType = LoopType::Restart;
  Space space = Space::World;
  std::uint8_t axis = 0;
  bool paused = false;
  bool realTime = false;
  bool speedBased = false;
  bool relative = false;
  bool linked = false;  // `life` decides whether the target still exists
  bool owned = false;   // `owner` (LinkTo) must still exist too

  float duration = 0;   // seconds per loop; units per second until start when speedBased
  float delayLeft = 0;
  float timeScale = 1;
  float loopTime = 0;   // seconds into the current loop
  int loops = 1;        // -1 repeats forever
  int loopIndex = 0;

  Handle<void> life;
  Handle<void> owner;
  const void* key = nullptr;
  Transform* transform = nullptr;
  AlphaTarget* alphaTarget = nullptr;
  FovTarget* fovTarget = nullptr;

  glm::vec3 from{0.0f}, to{0.0f};
  glm::quat qFrom{1, 0, 0, 0}, qTo{1, 0, 0, 0};
  std::unique_ptr<PathData> path;
  std::function<glm::vec3()> get;
  std::function<void(const glm::vec3&)> set;

  std::function<void()> onStart, onUpdate, onComplete;

  bool active() const { return state == TweenState::Waiting || state == TweenState::Running; }
  bool alive() const { return (!linked || life.IsAlive()) && (!owned || owner.IsAlive()); }
};

// Reads the start values from the target and turns a speed into a duration.
void CaptureStart(TweenRecord& r);
// Moves the loop clock by dt seconds; true once the last loop has ended (clock at its end).
bool StepClock(TweenRecord& r, float dt);
// Puts the clock at the end of the last loop (of the current one when looping forever).
void ClockToEnd(TweenRecord& r);
// Writes the value for the current clock into the target.
void ApplyValue(TweenRecord& r);

}  // namespace plat::detail
