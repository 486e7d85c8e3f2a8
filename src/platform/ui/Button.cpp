/*
 * Keeps a button's click listeners and animates its press. Bound listeners are known by target and
 * thunk and carry token 0; plain functions have a null thunk and a token counted up from 1. Click
 * works from a copy of the list and checks each entry against the live one, while Update moves
 * pressAmount_ towards the state SetPressed left.
 */
#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/core/Time.h"
#include "platform/core/WorldReset.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/FadeGroup.h"

namespace plat::ui {

namespace {
constexpr float kPressSeconds = 0.08f;  // full travel of the press animation

// Built on first call, so it also exists for code that runs during another source file's static
// initialisation.
std::function<void()>& ClickObserverSlot() {
  static std::function<void()> observer;
  return observer;
}
const ResetRegistration kReset{ResetStage::Installed, [] { ClickObserverSlot() = nullptr; }};
}

void Button::AddBound(void* target, Thunk thunk) {
  if (FindBound(target, thunk) >= 0) return;
  listeners_.push_back({target, thunk, 0, {}});
}

void Button::RemoveBound(void* target, Thunk thunk) {
  const int i = FindBound(target, thunk);
  if (i >= 0) listeners_.erase(listeners_.begin() + i);
}

int Button::FindBound(void* target, Thunk thunk) const {
  for (std::size_t i = 0; i < listeners_.size(); ++i)
    if (listeners_[i].thunk == thunk && listeners_[i].target == target) return static_cast<int>(i);
  return -1;
}

Button::ListenerToken Button::AddListener(std::function<void()> fn) {
  if (!fn) return {};
  const std::uint64_t id = nextToken_++;
  listeners_.push_back({nullptr, nullptr, id, std::move(fn)});
  return {id};
}

void Button::RemoveListener(ListenerToken token) {
  // Bound listeners carry token 0, so an empty token let through here would remove the first of
  // them.
  if (!token) return;
  auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const Listener& l) { return l.token == token.id; });
  if (it != listeners_.end()) listeners_.erase(it);
}

void Button::RemoveAllListeners() { listeners_.clear(); }

void Button::SetClickObserver(std::function<void()> observer) { ClickObserverSlot() = std::move(observer); }

void Button::Click() {
  if (ClickObserverSlot()) ClickObserverSlot()();
  // Every listener registered when the click began and still registered when its turn comes:
  // one removed by an earlier listener does not run, one added now waits for the next click.
  const std::vector<Listener> snapshot = listeners_;
  // A listener may destroy the button, so the handle is checked before each look at listeners_.
  // The copied functions live in the snapshot, so one that removes itself can finish running.
  Handle<Button> self = HandleAs(this);
  for (const Listener& l : snapshot) {
    if (!self.IsAlive()) return;
    const bool still = l.thunk ? FindBound(l.target, l.thunk) >= 0
                               : std::any_of(listeners_.begin(), listeners_.end(),
                                             [&](const Listener& x) { return x.token == l.token; });
    if (!still) continue;
    if (l.thunk) l.thunk(l.target);
    else l.fn();
  }
}

bool Button::IsInteractableInHierarchy() const {
  if (!interactable || !IsActiveAndEnabled()) return false;
  // Starts at the button's own object, so a fade group beside it counts too. One disabled group is
  // ignored, but one enabled group with interaction off is enough to block, however far up.
  for (const SceneObject* o = &sceneObject(); o; o = o->parent())
    for (const auto& c : o->components())
      if (auto* f = dynamic_cast<const FadeGroup*>(c.get()); f && f->IsAlive() && f->enabled() && !f->interactable)
        return false;
  return true;
}

void Button::Update() {
  const float target = pressed_ ? 1.0f : 0.0f;
  if (pressAmount_ == target) return;
  // Unscaled time keeps the animation moving while the game is paused or slowed. A 0.016 s frame
  // moves it 0.2, so full travel takes about five frames; min and max land exactly on the target,
  // which lets the equality test above stop the work.
  const float step = Time::unscaledDeltaTime() / kPressSeconds;
  pressAmount_ = pressAmount_ < target ? std::min(target, pressAmount_ + step) : std::max(target, pressAmount_ - step);
}

// A button enabled again starts released, with no leftover press to animate out.
void Button::OnDisable() {
  pressed_ = false;
  pressAmount_ = 0.0f;
}

}  // namespace plat::ui
