#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Transform.h"

namespace plat {

class Scene;

// A named node of the scene tree. Owned by its parent (roots by the scene); destroying is
// immediate, takes the children with it and is safe while the scene is iterating.
class SceneObject {
 public:
  // A new object under `parent` (a root when null), placed at the parent's origin.
  static SceneObject* Create(std::string name, SceneObject* parent = nullptr);
  static void Destroy(SceneObject* obj);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  bool activeSelf() const { return active_; }
  // Kept up to date by SetActive and SetParent, so asking costs no walk up the parents.
  bool activeInHierarchy() const { return activeInHierarchy_ && life_ != nullptr; }
  void SetActive(bool on);
  bool IsAlive() const { return life_ != nullptr; }
  Handle<SceneObject> handle() { return Handle<SceneObject>(this, life_); }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  SceneObject* parent() const { return parent_; }
  std::size_t childCount() const { return children_.size(); }
  SceneObject* child(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  int siblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  // Descendant by slash-separated names of direct children, first match at each level; "" is this.
  SceneObject* Find(std::string_view path) const;
  // Moves under `newParent` (root when null); keeps the world placement or the local one.
  // Does nothing when either side has been destroyed.
  void SetParent(SceneObject* newParent, bool worldPositionStays = true);
  bool IsChildOf(const SceneObject* ancestor) const;

  // Survives a scene load; only roots can be kept.
  void SetKeepAcrossLoads(bool keep) { keepAcrossLoads_ = keep; }
  bool keepAcrossLoads() const { return keepAcrossLoads_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (c->IsAlive())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  void DestroyComponent(Component* c);
  // Adds an already-built component (the asset registry uses this).
  Component* Attach(std::unique_ptr<Component> c);

 private:
  friend class Scene;
  explicit SceneObject(std::string name) : name_(std::move(name)), transform_(*this) {}
  static void MarkDying(SceneObject* obj);
  // The list that owns this object: its parent's children, or the scene's roots.
  std::vector<std::unique_ptr<SceneObject>>& OwnerList() const;
  // Takes `child` out of the list that owns it (parent_ is left as it was); null when absent.
  static std::unique_ptr<SceneObject> Unlink(SceneObject* child);
  void MarkDestroyed();
  // Sets the kept flag of this object and its descendants from their parents'.
  void RefreshActiveInHierarchy();
  void NotifyActiveChanged(bool wasActive);
  // OnEnable / OnDisable on this object and every descendant that is active itself.
  void NotifySubtree(bool nowActive);

  std::string name_;
  bool active_ = true;
  bool activeInHierarchy_ = true;  // active_ of this object and of every ancestor
  bool keepAcrossLoads_ = false;
  bool dying_ = false;  // being destroyed: its hooks are running or about to
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Transform transform_;
  std::shared_ptr<Life> life_ = std::make_shared<Life>();
};

}  // namespace plat
