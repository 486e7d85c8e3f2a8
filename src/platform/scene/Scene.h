#pragma once
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/scene/SceneObject.h"

namespace plat {

// The loaded scene: owns the root objects and runs the component hooks in creation order.
class Scene {
 public:
  static Scene& Current();

  std::size_t rootCount() const { return roots_.size(); }
  SceneObject* root(std::size_t i) const { return i < roots_.size() ? roots_[i].get() : nullptr; }
  // A root by name, or a path whose first name is a root's.
  SceneObject* Find(std::string_view path) const;

  // First active, enabled component of type T in creation order.
  template <class T>
  T* FindComponent() const {
    for (Component* c : components_)
      if (c && c->IsActiveAndEnabled())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }

  // Start (once) then Update on every live, active component that existed when the pass began.
  void UpdateComponents();
  void BroadcastQuit();
  void BroadcastFocus(bool focused);
  // Destroys every root not kept across loads.
  void UnloadNonPersistent();
  // Frees the memory of objects destroyed this frame; the loop calls it between frames.
  void FlushDestroyed();
  // Destroys everything; tests start from an empty world.
  void Clear();
  std::size_t liveComponentCount() const;
  // The components the frame pass still visits, shown or not.
  std::size_t framePassSize() const;
  // Every live object under the roots, shown or not (soak runs watch it for growth).
  std::size_t liveObjectCount() const;

 private:
  friend class SceneObject;
  friend class Component;
  // What the base hooks have shown of a component class: it has no Start, or no Update, of its own.
  enum BaseHook : std::uint8_t { kBaseStart = 1, kBaseUpdate = 2 };
  static void NoteBaseHook(const std::type_info& type, BaseHook hook);
  // Whether an inactive component has nothing left for the frame pass to run, ever.
  static bool NothingToRun(const Component& c);
  void AdoptRoot(std::unique_ptr<SceneObject> obj);
  void Register(Component* c) {
    components_.push_back(c);
    updaters_.push_back(c);
  }
  void Unregister(Component* c);
  void Compact();

  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::vector<Component*> components_;  // creation order; null where destroyed
  // The same order, less the components known to have no update once started: the frame pass.
  std::vector<Component*> updaters_;
  static inline std::vector<std::pair<const std::type_info*, std::uint8_t>> baseHooks_;
  static inline std::uint32_t baseHooksVersion_ = 1;  // bumped with each new fact
  std::vector<std::unique_ptr<SceneObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
  int iterating_ = 0;
  bool dirty_ = false;
};

}  // namespace plat
