/*
 * Plays a controller's states on the nodes below a scene object. AdvanceAnimators walks a shared
 * list of attached animators, and each Advance moves the state time, fires the events it passed,
 * then either takes one transition or writes the pose. Parameter setters only store values, which
 * the transition tests read in the next Advance. Clips and nodes are bound once, in Awake or at
 * the first Advance, and looked up again by Rebind. Event handlers run in the middle of a step and
 * may destroy or restart the animator, so the code checks for that after each one.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationClipSource.h"
#include "platform/anim/AnimationEventReceiver.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

namespace plat {
namespace {

// Attached animators in attach order; null where one went away during a pass.
struct LiveList {
  std::vector<Animator*> items;
  // Nonzero while a pass walks items; Compact then leaves the slots in place.
  int iterating = 0;
  bool dirty = false;

  void Add(Animator* a) {
    if (std::find(items.begin(), items.end(), a) == items.end()) items.push_back(a);
  }
  // Clears the slot instead of erasing it, so the indices of a running pass stay valid. OnDestroy
  // and the destructor both call this, and the second call finds nothing to do.
  void Remove(Animator* a) {
    const auto it = std::find(items.begin(), items.end(), a);
    if (it == items.end()) return;
    *it = nullptr;
    dirty = true;
    Compact();
  }
  void Compact() {
    if (!dirty || iterating) return;
    items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    dirty = false;
  }
};

LiveList& Live() {
  static LiveList list;
  return list;
}

// A loop longer than this many wraps in one step skips the oldest ones' events.
constexpr long long kMaxWrapsPerStep = 64;

}  // namespace

Animator::Animator(std::string controllerPath) : controllerPath_(std::move(controllerPath)) {}

Animator::Animator(std::shared_ptr<const AnimatorController> controller) : controller_(std::move(controller)) {}

Animator::~Animator() { Live().Remove(this); }

// The controller must be there first, since both the parameter values and the entry state come
// from it.
void Animator::Awake() {
  LoadController();
  ResetParameters();
  if (controller_) state_ = controller_->entry();
  Live().Add(this);
  TryBind(false);  // the model may come later on the same object; the first advance binds then
}

// Coming back from a disable starts over: default parameters, the entry state and time 0.
void Animator::OnEnable() {
  if (!wentInactive_) return;
  wentInactive_ = false;
  Rebind();
}

void Animator::OnDisable() { wentInactive_ = true; }

void Animator::OnDestroy() { Live().Remove(this); }

void Animator::LoadController() {
  if (!controller_ && !controllerPath_.empty()) controller_ = AnimatorController::Load(controllerPath_);
}

// values_ runs parallel to the controller's parameter list, so one index serves both. Triggers
// start unset whatever their default says.
void Animator::ResetParameters() {
  if (!controller_) return;
  const auto& params = controller_->parameters();
  values_.resize(params.size());
  for (std::size_t i = 0; i < params.size(); ++i)
    values_[i] = params[i].type == AnimatorParamType::Trigger ? 0 : params[i].defaultValue;
}

// The result tells whether binding is settled, not whether it found everything. A missing clip
// source with reporting on also counts as bound, with empty clips, so that it is not searched for
// again on each step.
bool Animator::TryBind(bool reportMissingSource) {
  if (bound_ || !controller_) return bound_;
  SceneObject& obj = sceneObject();
  const auto* source = obj.GetComponent<AnimationClipSource>();
  if (!source) {
    if (!reportMissingSource) return false;
    if (!reported_)
      Log::Error(controller_->source() + ": no model on \"" + obj.name() + "\" to take the clips from");
    reported_ = true;
    bound_ = bindFailed_ = true;
    // One empty entry per state: the index stays valid, and ClipLength, ApplyPose and FireEvents
    // see a null clip.
    stateClips_.assign(controller_->states().size(), StateClip{});
    return true;
  }
  bound_ = true;
  stateClips_.assign(controller_->states().size(), StateClip{});
  if (!source->clipsLoaded()) {
    bindFailed_ = true;  // the model has said what is wrong with it
    return true;
  }
  std::vector<std::string> paths;
  for (std::size_t s = 0; s < controller_->states().size(); ++s) {
    const auto& state = controller_->states()[s];
    StateClip& sc = stateClips_[s];
    sc.clip = source->FindClip(state.clip);
    if (!sc.clip) {
      if (!reported_)
        Log::Error(controller_->source() + ": state \"" + state.name + "\": no clip \"" + state.clip + "\" in " +
                 source->clipSourceName());
      continue;
    }
    // trackBinding gets one entry per track, -1 for a missing node. Tracks on the same path share
    // a binding: "Hips", "Hips", "Hips/Leg" give 0, 0, 1. This needs paths and bindings_ to grow
    // together from empty, so that an index into one fits the other.
    for (const AnimationTrack& track : sc.clip->tracks) {
      const auto known = std::find(paths.begin(), paths.end(), track.path);
      if (known != paths.end()) {
        sc.trackBinding.push_back(static_cast<int>(known - paths.begin()));
        continue;
      }
      SceneObject* node = obj.Find(track.path);
      if (!node) {
        if (FirstWarning(track.path))
          Log::Warning(source->clipSourceName() + ": clip \"" + sc.clip->name + "\" animates \"" + track.path +
                       "\", which \"" + obj.name() + "\" does not have");
        sc.trackBinding.push_back(-1);
        continue;
      }
      paths.push_back(track.path);
      // Remembers the pose from before any animation, which RestoreBindPose puts back.
      Binding b;
      b.node = node->handle();
      b.position = node->transform().localPosition();
      b.rotation = node->transform().localRotation();
      b.scale = node->transform().localScale();
      bindings_.push_back(b);
      sc.trackBinding.push_back(static_cast<int>(bindings_.size() - 1));
    }
  }
  reported_ = true;  // missing clips are said once per animator, not at every rebind
  return true;
}

// Unlike the attempt in Awake, a missing clip source is final here until the next Rebind.
void Animator::EnsureBound() {
  if (!bound_) TryBind(true);
}

void Animator::Rebind() {
  if (!controller_) return;
  if (bound_) {
    // Look the clips and nodes up afresh (the object may have changed), from the pose they had
    // before any animation.
    RestoreBindPose();
    bound_ = bindFailed_ = false;
    bindings_.clear();
    stateClips_.clear();
  }
  // Must precede EnterState, which writes the first pose through the new bindings.
  EnsureBound();
  ResetParameters();
  EnterState(controller_->entry());
}

// Time left over from the previous state is dropped. The raised generation_ tells a FireEvents
// loop further up the call stack that its state is over.
void Animator::EnterState(int state) {
  state_ = state;
  stateTime_ = 0.0;
  freshState_ = true;
  ++generation_;
  // Nodes that the new clip does not animate would otherwise keep the last pose of the old one.
  RestoreBindPose();
  ApplyPose();
}

void Animator::RestoreBindPose() {
  for (const Binding& b : bindings_)
    if (SceneObject* n = b.node.get()) {
      n->transform().SetLocalPosition(b.position);
      n->transform().SetLocalRotation(b.rotation);
      n->transform().SetLocalScale(b.scale);
    }
}

float Animator::ClipLength() const {
  if (static_cast<std::size_t>(state_) >= stateClips_.size() || !stateClips_[static_cast<std::size_t>(state_)].clip)
    return 0.0f;
  return stateClips_[static_cast<std::size_t>(state_)].clip->length;
}

// Counts whole plays and goes on past 1: 5 seconds into a 2 second clip give 2.5, looping or not.
double Animator::normalizedTime() const {
  const float len = ClipLength();
  if (len <= 0.0f) return freshState_ ? 0.0 : 1.0;  // an empty clip is over once it has played
  return stateTime_ / len;
}

std::string_view Animator::currentStateName() const {
  if (!controller_ || controller_->states().empty()) return {};
  return controller_->states()[static_cast<std::size_t>(state_)].name;
}

// A looping clip wraps, so 5 seconds into 2 samples at 1; any other clip holds its last pose.
void Animator::ApplyPose() {
  if (static_cast<std::size_t>(state_) >= stateClips_.size()) return;
  const StateClip& sc = stateClips_[static_cast<std::size_t>(state_)];
  if (!sc.clip) return;
  const AnimationClip& clip = *sc.clip;
  double t = stateTime_;
  if (clip.loop && clip.length > 0.0f) t = std::fmod(t, static_cast<double>(clip.length));
  else t = std::min(t, static_cast<double>(clip.length));
  const float ft = static_cast<float>(t);
  for (std::size_t i = 0; i < clip.tracks.size(); ++i) {
    const int b = sc.trackBinding[i];
    if (b < 0) continue;
    SceneObject* node = bindings_[static_cast<std::size_t>(b)].node.get();
    if (!node) continue;
    const AnimationTrack& track = clip.tracks[i];
    Transform& tr = node->transform();
    switch (track.property) {
      case TrackProperty::Translation: tr.SetLocalPosition(track.SampleVec3(ft)); break;
      case TrackProperty::Rotation: tr.SetLocalRotation(track.SampleRotation(ft)); break;
      case TrackProperty::Scale: tr.SetLocalScale(track.SampleVec3(ft)); break;
    }
  }
}

// Asks every live, enabled receiver, even after one has handled the event.
bool Animator::Dispatch(std::string_view function) {
  const auto self = HandleAs(this);
  SceneObject& obj = sceneObject();
  bool handled = false;
  // By index: a receiver may add or remove components while it runs.
  for (std::size_t i = 0; i < obj.components().size(); ++i) {
    auto* receiver = dynamic_cast<AnimationEventReceiver*>(obj.components()[i].get());
    if (!receiver || !receiver->IsAlive() || !receiver->enabled()) continue;
    // The call stands left of || so that it is made even when handled is already true.
    handled = receiver->OnAnimationEvent(function) || handled;
    // The handler may have destroyed this animator, and with it the members used below.
    if (!self.IsAlive()) return handled;
  }
  if (!handled && FirstWarning(function))
    Log::Warning((controller_ ? controller_->source() : std::string("Animator")) + ": nothing on \"" + obj.name() +
                 "\" handles the animation event \"" + std::string(function) + "\"");
  return handled;
}

// Fires events later than from and up to to, so one lying on a step boundary fires once;
// includeFrom adds those at from for a fresh state. With a 2 second loop and an event at 0.5, a
// step from 1.8 to 4.6 fires at 2.5 and 4.5. False means that the caller must stop at once.
bool Animator::FireEvents(double from, double to, bool includeFrom) {
  if (static_cast<std::size_t>(state_) >= stateClips_.size()) return true;
  // Holds its own reference, because a handler that causes a Rebind clears stateClips_ during the
  // loop.
  const std::shared_ptr<const AnimationClip> clip = stateClips_[static_cast<std::size_t>(state_)].clip;
  if (!clip || clip->events.empty()) return true;
  const auto self = HandleAs(this);
  const std::uint64_t generation = generation_;
  const double len = clip->length;
  long long first = 0, last = 0;
  if (clip->loop && len > 0.0) {
    // An event at the very end of loop k happens at (k + 1) * len, so look one loop back.
    first = std::max(0LL, static_cast<long long>(std::floor(from / len)) - 1);
    last = static_cast<long long>(std::floor(to / len));
    // After 1000 loops in one step, k runs from 936 to 1000.
    first = std::max(first, last - kMaxWrapsPerStep);
  }
  for (long long k = first; k <= last; ++k)
    for (const AnimationEvent& e : clip->events) {
      const double at = e.time + static_cast<double>(k) * len;
      if (at > to || at < from || (at == from && !includeFrom)) continue;
      Dispatch(e.function);
      if (!self.IsAlive() || generation != generation_ || !IsActiveAndEnabled()) return false;
    }
  return true;
}

// Only tests and does not use up triggers, so a transition that fails on another condition leaves
// them set. A transition without conditions holds as soon as its exit time is reached.
bool Animator::Holds(const AnimatorController::Transition& t) const {
  if (t.from == AnimatorController::kAnyState) {
    // Without this, an any-state transition whose conditions stay true would restart its own
    // target on each step.
    if (t.to == state_) return false;
  } else if (t.from != state_) {
    return false;
  }
  if (t.hasExitTime && normalizedTime() < t.exitTime) return false;
  using Mode = AnimatorController::Mode;
  for (const auto& c : t.conditions) {
    const int v = values_[static_cast<std::size_t>(c.param)];
    bool ok = false;
    switch (c.mode) {
      case Mode::True: ok = v != 0; break;
      case Mode::False: ok = v == 0; break;
      case Mode::Trigger: ok = v != 0; break;
      case Mode::Equals: ok = v == c.value; break;
      case Mode::NotEquals: ok = v != c.value; break;
      case Mode::Greater: ok = v > c.value; break;
      case Mode::Less: ok = v < c.value; break;
    }
    if (!ok) return false;
  }
  return true;
}

// Events come before transitions, so the old state still fires what this step passed.
void Animator::Advance(float dt) {
  if (!controller_ || controller_->states().empty()) return;
  EnsureBound();
  const auto& state = controller_->states()[static_cast<std::size_t>(state_)];
  double step = static_cast<double>(dt) * speed * state.speed;
  if (!(step >= 0.0)) step = 0.0;  // negative or NaN: hold still
  const double from = stateTime_;
  stateTime_ += step;
  const bool fresh = freshState_;
  // Cleared before the transition tests, so a state without a clip already counts as played (1.0)
  // in its first step and can leave by exit time.
  freshState_ = false;
  // On false the animator may no longer exist, so no member may be touched.
  if (!FireEvents(from, stateTime_, fresh)) return;
  // The first transition in controller order that holds wins, and at most one is taken per step.
  // Only its own triggers are reset; others stay set for later steps.
  for (const auto& t : controller_->transitions()) {
    if (!Holds(t)) continue;
    for (const auto& c : t.conditions)
      if (c.mode == AnimatorController::Mode::Trigger) values_[static_cast<std::size_t>(c.param)] = 0;
    EnterState(t.to);
    return;
  }
  ApplyPose();
}

// One list serves parameter names, node paths and event names, so a text warned about in one role
// stays silent in the others.
bool Animator::FirstWarning(std::string_view key) const {
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return false;
  warned_.emplace_back(key);
  return true;
}

// Gives the index into values_, or -1 after a warning; setters then do nothing and getters return
// false or 0.
int Animator::Param(std::string_view name, AnimatorParamType type, bool triggerReadsAsBool) const {
  if (!controller_) return -1;
  const int i = controller_->FindParameter(name);
  if (i < 0) {
    if (FirstWarning(name))
      Log::Warning(controller_->source() + ": no parameter \"" + std::string(name) + "\" (on \"" +
                   sceneObject().name() + "\")");
    return -1;
  }
  const AnimatorParamType actual = controller_->parameters()[static_cast<std::size_t>(i)].type;
  if (actual == type || (triggerReadsAsBool && type == AnimatorParamType::Bool && actual == AnimatorParamType::Trigger))
    return i;
  if (FirstWarning(name)) {
    // Indexed by the enum value, so the order must follow AnimatorParamType.
    static const char* const kNames[] = {"a bool", "an int", "a trigger"};
    Log::Warning(controller_->source() + ": parameter \"" + std::string(name) + "\" is " +
                 kNames[static_cast<int>(actual)] + ", not " + kNames[static_cast<int>(type)]);
  }
  return -1;
}

void Animator::SetBool(std::string_view name, bool value) {
  if (const int i = Param(name, AnimatorParamType::Bool, false); i >= 0) values_[static_cast<std::size_t>(i)] = value;
}

void Animator::SetInteger(std::string_view name, int value) {
  if (const int i = Param(name, AnimatorParamType::Int, false); i >= 0) values_[static_cast<std::size_t>(i)] = value;
}

// Stays set until a transition uses it, ResetTrigger clears it or a Rebind resets the parameters.
void Animator::SetTrigger(std::string_view name) {
  if (const int i = Param(name, AnimatorParamType::Trigger, false); i >= 0) values_[static_cast<std::size_t>(i)] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
  if (const int i = Param(name, AnimatorParamType::Trigger, false); i >= 0) values_[static_cast<std::size_t>(i)] = 0;
}

bool Animator::GetBool(std::string_view name) const {
  const int i = Param(name, AnimatorParamType::Bool, true);
  return i >= 0 && values_[static_cast<std::size_t>(i)] != 0;
}

int Animator::GetInteger(std::string_view name) const {
  const int i = Param(name, AnimatorParamType::Int, false);
  return i >= 0 ? values_[static_cast<std::size_t>(i)] : 0;
}

// Walks by index because an event handler may attach animators, which can reallocate items, or
// remove some, which leaves null slots until Compact.
void AdvanceAnimators() {
  LiveList& live = Live();
  ++live.iterating;
  // Animators attached during the pass start next frame.
  for (std::size_t i = 0, n = live.items.size(); i < n; ++i) {
    Animator* a = live.items[i];
    if (!a || !a->IsActiveAndEnabled()) continue;
    a->Advance(a->useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
  }
  --live.iterating;
  live.Compact();
}

// Skips the slots emptied during a running pass.
std::size_t LiveAnimatorCount() {
  const auto& items = Live().items;
  return static_cast<std::size_t>(std::count_if(items.begin(), items.end(), [](Animator* a) { return a != nullptr; }));
}

void RegisterAnimatorComponents(ComponentRegistry& registry) {
  registry.Register("Animator", [](const nlohmann::json& p, std::string& error) -> std::unique_ptr<Component> {
    if (!p.is_object()) {
      error = "expected an object of parameters";
      return nullptr;
    }
    // Any other key is an error, so a misspelt parameter does not go unnoticed.
    for (const auto& [key, value] : p.items())
      if (key != "controller") {
        error = "unknown parameter \"" + key + "\"";
        return nullptr;
      }
    const auto it = p.find("controller");
    if (it == p.end() || !it->is_string() || it->get<std::string>().empty()) {
      error = "\"controller\" must name a controller, e.g. \"anim/StandingCustomer\"";
      return nullptr;
    }
    // Only the path is stored here; the controller is loaded in Awake.
    return std::make_unique<Animator>(it->get<std::string>());
  });
}

}  // namespace plat
