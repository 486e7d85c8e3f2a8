#include "platform/scene/SceneObject.h"

#include <algorithm>

#include "platform/scene/Scene.h"

namespace plat {

SceneObject* SceneObject::Create(std::string name, SceneObject* parent) {
  std::unique_ptr<SceneObject> obj(new SceneObject(std::move(name)));
  SceneObject* raw = obj.get();
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(std::move(obj));
  } else {
    Scene::Current().AdoptRoot(std::move(obj));
  }
  return raw;
}

SceneObject::~SceneObject() = default;

void SceneObject::MarkDestroyed() {
  // Children first, so a component's OnDestroy can still see its own object.
  for (auto& ch : children_) ch->MarkDestroyed();
  for (auto& c : components_) {
    if (!c->life_) continue;
    c->OnDestroy();
    c->life_.reset();
    Scene::Current().Unregister(c.get());
  }
  life_.reset();
}

void SceneObject::Destroy(SceneObject* obj) {
  if (!obj || !obj->life_) return;
  obj->MarkDestroyed();
  Scene& scene = Scene::Current();
  std::unique_ptr<SceneObject> owned;
  if (obj->parent_) {
    auto& sib = obj->parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](const auto& p) { return p.get() == obj; });
    if (it != sib.end()) {
      owned = std::move(*it);
      sib.erase(it);
    }
  } else {
    owned = scene.ReleaseRoot(obj);
  }
  obj->parent_ = nullptr;
  // Memory goes at the end of the frame: the caller may be running inside one of its components.
  if (owned) scene.graveyard_.push_back(std::move(owned));
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return life_ != nullptr;
}

void SceneObject::NotifyActiveChanged(bool wasActive) {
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

int SceneObject::siblingIndex() const {
  if (!parent_) {
    Scene& s = Scene::Current();
    for (std::size_t i = 0; i < s.roots_.size(); ++i)
      if (s.roots_[i].get() == this) return static_cast<int>(i);
    return 0;
  }
  for (std::size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return static_cast<int>(i);
  return 0;
}

void SceneObject::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : Scene::Current().roots_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == this; });
  if (it == list.end()) return;
  std::unique_ptr<SceneObject> self = std::move(*it);
  list.erase(it);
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
  if (!life_ || (newParent && !newParent->life_)) return;  // nothing moves into or out of the dead
  if (newParent == parent_ || newParent == this || (newParent && newParent->IsChildOf(this))) return;
  const glm::vec3 pos = transform_.position();
  const glm::quat rot = transform_.rotation();
  const glm::vec3 scale = transform_.lossyScale();
  const bool wasActive = activeInHierarchy();

  std::unique_ptr<SceneObject> self;
  if (parent_) {
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](const auto& p) { return p.get() == this; });
    self = std::move(*it);
    sib.erase(it);
  } else {
    self = Scene::Current().ReleaseRoot(this);
  }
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
  Scene::Current().Register(raw);
  // The component is already findable while its creation handler runs.
  raw->Awake();
  if (raw->IsAlive() && raw->IsActiveAndEnabled()) raw->OnEnable();
  return raw;
}

void SceneObject::DestroyComponent(Component* c) {
  auto it = std::find_if(components_.begin(), components_.end(), [&](const auto& p) { return p.get() == c; });
  if (it == components_.end() || !c->life_) return;
  c->OnDestroy();
  c->life_.reset();
  Scene::Current().Unregister(c);
  Scene::Current().componentGraveyard_.push_back(std::move(*it));
  components_.erase(it);
}

}  // namespace plat
