#include "platform/scene/SceneObject.h"

#include <algorithm>

#include "platform/scene/Scene.h"

namespace plat {

SceneObject* SceneObject::Create(std::string name, SceneObject* parent) {
  std::unique_ptr<SceneObject> obj(new SceneObject(std::move(name)));
  SceneObject* raw = obj.get();
  if (parent) {
    raw->parent_ = parent;
    raw->activeInHierarchy_ = parent->activeInHierarchy_;
    // Made under an object on its way out (from one of its hooks): it goes with it.
    raw->dying_ = parent->dying_;
    parent->children_.push_back(std::move(obj));
    if (!parent->life_) raw->MarkDestroyed();
  } else {
    Scene::Current().AdoptRoot(std::move(obj));
  }
  return raw;
}

SceneObject::~SceneObject() = default;

void SceneObject::MarkDying(SceneObject* obj) {
  obj->dying_ = true;
  for (auto& ch : obj->children_) MarkDying(ch.get());
}

// Runs the OnDestroy hooks of the subtree once each. A hook may destroy this object or an
// ancestor again (then it re-enters here and finishes what is left), or add children or
// components to the dying object (they go too), so the lists are walked by index until nothing
// is left to run.
void SceneObject::MarkDestroyed() {
  dying_ = true;
  for (bool ran = true; ran;) {
    ran = false;
    // Children first, so a component's OnDestroy can still see its own object.
    for (std::size_t i = 0; i < children_.size(); ++i)
      if (SceneObject* ch = children_[i].get(); ch->life_) {
        ch->MarkDestroyed();
        ran = true;
      }
    for (std::size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (!c->life_ || c->dying_) continue;
      c->dying_ = true;
      c->OnDestroy();
      c->life_.reset();
      Scene::Current().Unregister(c);
      ran = true;
      break;  // children the hook made go before the next component
    }
  }
  life_.reset();
}

void SceneObject::Destroy(SceneObject* obj) {
  // A hook of an object already being destroyed may destroy it (or its parent) again.
  if (!obj || !obj->life_ || obj->dying_) return;
  MarkDying(obj);
  obj->MarkDestroyed();
  std::unique_ptr<SceneObject> owned = Unlink(obj);
  obj->parent_ = nullptr;
  // Memory goes at the end of the frame: the caller may be running inside one of its components.
  if (owned) Scene::Current().graveyard_.push_back(std::move(owned));
}

void SceneObject::RefreshActiveInHierarchy() {
  const bool now = active_ && (!parent_ || parent_->activeInHierarchy_);
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  for (const auto& ch : children_) ch->RefreshActiveInHierarchy();
}

// The flags are all set before any hook runs, so OnEnable and OnDisable see the new state.
void SceneObject::NotifyActiveChanged(bool wasActive) {
  RefreshActiveInHierarchy();
  const bool now = activeInHierarchy();
  if (now == wasActive) return;
  NotifySubtree(now);
}

void SceneObject::NotifySubtree(bool nowActive) {
  // By index: a hook may add components or children, or destroy some.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!c->life_ || !c->enabled_) continue;
    if (nowActive) c->OnEnable(); else c->OnDisable();
  }
  // Children inactive themselves stay inactive whatever their parent does.
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (SceneObject* ch = children_[i].get(); ch->life_ && ch->active_) ch->NotifySubtree(nowActive);
}

void SceneObject::SetActive(bool on) {
  if (active_ == on) return;
  const bool was = activeInHierarchy();
  active_ = on;
  NotifyActiveChanged(was);
}

std::vector<std::unique_ptr<SceneObject>>& SceneObject::OwnerList() const {
  return parent_ ? parent_->children_ : Scene::Current().roots_;
}

std::unique_ptr<SceneObject> SceneObject::Unlink(SceneObject* child) {
  auto& list = child->OwnerList();
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == child; });
  if (it == list.end()) return nullptr;
  std::unique_ptr<SceneObject> owned = std::move(*it);
  list.erase(it);
  return owned;
}

int SceneObject::siblingIndex() const {
  const auto& list = OwnerList();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return 0;
}

void SceneObject::SetSiblingIndex(int index) {
  std::unique_ptr<SceneObject> self = Unlink(this);
  if (!self) return;
  auto& list = OwnerList();
  const auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(self));
}

SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* cur = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (const auto& ch : cur->children_)
      if (ch->name_ == part) { next = ch.get(); break; }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(cur);
}

bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
  for (const SceneObject* p = parent_; p; p = p->parent_)
    if (p == ancestor) return true;
  return false;
}

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
  // Nothing moves into or out of the dead or the dying.
  if (!life_ || dying_ || (newParent && (!newParent->life_ || newParent->dying_))) return;
  if (newParent == parent_ || newParent == this || (newParent && newParent->IsChildOf(this))) return;
  const glm::vec3 pos = transform_.position();
  const glm::quat rot = transform_.rotation();
  const glm::vec3 scale = transform_.lossyScale();
  const bool wasActive = activeInHierarchy();

  std::unique_ptr<SceneObject> self = Unlink(this);
  if (!self) return;
  parent_ = newParent;
  if (newParent) newParent->children_.push_back(std::move(self));
  else Scene::Current().AdoptRoot(std::move(self));

  if (worldPositionStays) {
    transform_.SetPosition(pos);
    transform_.SetRotation(rot);
    const glm::vec3 ps = newParent ? newParent->transform_.lossyScale() : glm::vec3(1.0f);
    transform_.SetLocalScale({ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                              ps.z != 0 ? scale.z / ps.z : scale.z});
  }
  NotifyActiveChanged(wasActive);
}

Component* SceneObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->owner_ = this;
  components_.push_back(std::move(c));
  if (!life_) {
    // Attached to a destroyed object: it is born dead and goes with the object's memory.
    raw->dying_ = true;
    raw->life_.reset();
    return raw;
  }
  Scene::Current().Register(raw);
  // The component is already findable while its creation handler runs.
  raw->Awake();
  if (raw->IsAlive() && raw->IsActiveAndEnabled()) raw->OnEnable();
  return raw;
}

void SceneObject::DestroyComponent(Component* c) {
  auto it = std::find_if(components_.begin(), components_.end(), [&](const auto& p) { return p.get() == c; });
  if (it == components_.end() || !c->life_ || c->dying_) return;
  c->dying_ = true;
  c->OnDestroy();
  c->life_.reset();
  Scene::Current().Unregister(c);
  Scene::Current().componentGraveyard_.push_back(std::move(*it));
  components_.erase(it);
}

}  // namespace plat
