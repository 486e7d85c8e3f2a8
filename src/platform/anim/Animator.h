#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/anim/AnimatorController.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace plat {

class ComponentRegistry;
class SceneObject;
struct AnimationClip;

// Plays the states of a controller on the nodes of its object, with clips from the clip source
// (the model) on the same object. Parameters are set by name; transitions are checked in file
// order after each advance and the first that holds switches at once. Events of the playing clip
// call AnimationEventReceiver components on the same object: once per play, once per loop for
// looping clips, an event at the clip's end included.
//
// An animator whose object goes inactive starts again from its entry state and default
// parameters when the object comes back.
class Animator final : public Component {
 public:
  // `controllerPath` like "anim/StandingCustomer"; the controller is loaded when attached.
  explicit Animator(std::string controllerPath);
  // A controller already in hand (tests, code-built animators).
  explicit Animator(std::shared_ptr<const AnimatorController> controller);
  ~Animator() override;

  void SetBool(std::string_view name, bool value);
  void SetInteger(std::string_view name, int value);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool GetBool(std::string_view name) const;
  int GetInteger(std::string_view name) const;
  // Back to the entry state at its start, every parameter at its default, the nodes at their pose
  // from before the first animation; clips and nodes are looked up afresh.
  void Rebind();

  // Advances by dt seconds (times `speed` and the state's speed), fires the events passed, then
  // takes the first transition that holds. The frame phase calls it; tests may too.
  void Advance(float dt);

  std::string_view currentStateName() const;
  bool IsInState(std::string_view state) const { return currentStateName() == state; }
  // Seconds since the current state began, and the same over the clip's length (past 1 for loops).
  double stateTime() const { return stateTime_; }
  double normalizedTime() const;
  const AnimatorController* controller() const { return controller_.get(); }

  float speed = 1.0f;
  bool useUnscaledTime = false;  // scaled game time unless set

  std::string TypeName() const override { return "Animator"; }
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Binding {
    Handle<SceneObject> node;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
  };
  struct StateClip {
    std::shared_ptr<const AnimationClip> clip;
    std::vector<int> trackBinding;  // per track: index into bindings_, or -1
  };

  void LoadController();
  void ResetParameters();
  bool TryBind(bool reportMissingSource);
  void EnsureBound();
  void EnterState(int state);
  void RestoreBindPose();
  void ApplyPose();
  // False when the animator or its object went away, or was rebound, while events ran.
  bool FireEvents(double from, double to, bool includeFrom);
  bool Dispatch(std::string_view function);
  bool Holds(const AnimatorController::Transition& t) const;
  // The parameter's index, or -1 after one warning per name (unknown, or of another type).
  int Param(std::string_view name, AnimatorParamType type, bool triggerReadsAsBool) const;
  bool FirstWarning(std::string_view key) const;
  float ClipLength() const;

  std::string controllerPath_;
  std::shared_ptr<const AnimatorController> controller_;
  std::vector<int> values_;  // per parameter
  std::vector<StateClip> stateClips_;
  std::vector<Binding> bindings_;
  int state_ = 0;
  double stateTime_ = 0.0;
  bool freshState_ = true;  // the next advance also fires events at the very start
  bool bound_ = false;
  bool bindFailed_ = false;
  bool reported_ = false;  // binding problems were logged already
  bool wentInactive_ = false;
  std::uint64_t generation_ = 0;  // bumped by Rebind and state changes
  mutable std::vector<std::string> warned_;
};

// The frame phase: advances every active animator by the frame's step (scaled, or unscaled for
// those that ask) and fires their events. Runs after the tweens.
void AdvanceAnimators();
// How many animators are attached to live objects.
std::size_t LiveAnimatorCount();

// Registers "Animator" ({"controller": "anim/Name"}) in the registry.
void RegisterAnimatorComponents(ComponentRegistry& registry);

}  // namespace plat
