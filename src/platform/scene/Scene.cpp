/*
 * Keeps the root objects and two lists of component pointers, one for broadcasts and counts, one
 * for the frame pass. Destroyed components become null slots at once, and Compact removes those
 * when no pass is running; the objects' memory waits in the graveyards until FlushDestroyed.
 * Default hooks record facts about each class through NoteBaseHook, and UpdateComponents uses them
 * to shrink its own list.
 */
#include "platform/scene/Scene.h"

#include <algorithm>

#include "platform/core/WorldReset.h"

namespace plat {
namespace {
const ResetRegistration kReset{ResetStage::Objects, [] { Scene::Current().Clear(); }};
}

Scene& Scene::Current() {
  // Never destroyed: running component destructors at exit would reach registries already gone.
  static auto* scene = new Scene();
  return *scene;
}

SceneObject* Scene::Find(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  // The first live root with the name decides: if the rest of the path fails under it, a later
  // root of the same name is not tried.
  for (const auto& r : roots_)
    if (r->IsAlive() && r->name() == first)
      return slash == std::string_view::npos ? r.get() : r->Find(path.substr(slash + 1));
  return nullptr;
}

void Scene::AdoptRoot(std::unique_ptr<SceneObject> obj) { roots_.push_back(std::move(obj)); }

void Scene::Unregister(Component* c) {
  for (auto* list : {&components_, &updaters_}) {
    auto it = std::find(list->begin(), list->end(), c);
    // Nulling keeps every index steady for a pass that may be running; erasing would shift
    // components past its cursor.
    if (it != list->end()) {
      *it = nullptr;
      dirty_ = true;
    }
  }
}

void Scene::Compact() {
  // Passes can nest, so iterating_ is a count and only the outermost one compacts.
  if (!dirty_ || iterating_) return;
  components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
  updaters_.erase(std::remove(updaters_.begin(), updaters_.end(), nullptr), updaters_.end());
  dirty_ = false;
}

void Scene::NoteBaseHook(const std::type_info& type, BaseHook hook) {
  for (auto& [t, hooks] : baseHooks_)
    if (*t == type) {
      // The version rises only for a new bit: hooks 1 with hook 2 becomes 3 and bumps it, while a
      // repeat changes nothing and causes no fresh checks.
      if (!(hooks & hook)) ++baseHooksVersion_;
      hooks |= hook;
      return;
    }
  baseHooks_.push_back({&type, hook});
  ++baseHooksVersion_;
}

bool Scene::NothingToRun(const Component& c) {
  const std::type_info& type = typeid(c);
  // An unstarted component needs both bits: with hooks 2 its class may still have its own Start to
  // run, with 3 nothing is left.
  for (const auto& [t, hooks] : baseHooks_)
    if (*t == type) return (hooks & kBaseUpdate) && (c.started_ || (hooks & kBaseStart));
  return false;
}

void Scene::UpdateComponents() {
  ++iterating_;
  // Components added during the pass start on the next frame.
  const std::size_t n = updaters_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = updaters_[i];
    if (!c) continue;
    if (!c->IsActiveAndEnabled()) {
      // Pooled and hidden objects hold most components; those whose class has neither hook of its
      // own leave the pass, asked again only when something new is known of a class.
      if (c->factsSeen_ != baseHooksVersion_) {
        // factsSeen_ begins at 0 and the version at 1, so a component is checked the first time it
        // is met inactive.
        c->factsSeen_ = baseHooksVersion_;
        if (c->IsAlive() && NothingToRun(*c)) {
          updaters_[i] = nullptr;
          dirty_ = true;
        }
      }
      continue;
    }
    if (!c->started_) {
      c->started_ = true;
      c->Start();
      // Start may have disabled or destroyed the component; started_ is already set, so Start will
      // not run again.
      if (!c->IsActiveAndEnabled()) continue;
    }
    c->Update();
    // Destroyed in its own update, its slot is null already; its memory lasts until the flush.
    if (!c->hasUpdate_ && updaters_[i] == c) {
      updaters_[i] = nullptr;
      dirty_ = true;
    }
  }
  --iterating_;
  Compact();
}

std::size_t Scene::framePassSize() const {
  return static_cast<std::size_t>(std::count_if(updaters_.begin(), updaters_.end(), [](Component* c) { return c; }));
}

void Scene::BroadcastQuit() {
  ++iterating_;
  // Inactive components are told too, but those added by a handler lie beyond n and are not.
  for (std::size_t i = 0, n = components_.size(); i < n; ++i)
    if (Component* c = components_[i]; c && c->IsAlive()) c->OnApplicationQuit();
  --iterating_;
  Compact();
}

void Scene::BroadcastFocus(bool focused) {
  ++iterating_;
  for (std::size_t i = 0, n = components_.size(); i < n; ++i)
    if (Component* c = components_[i]; c && c->IsAlive()) c->OnApplicationFocus(focused);
  --iterating_;
  Compact();
}

void Scene::UnloadNonPersistent() {
  std::vector<SceneObject*> doomed;
  // Collected first because Destroy erases from roots_, which would upset this loop.
  for (const auto& r : roots_)
    if (!r->keepAcrossLoads()) doomed.push_back(r.get());
  for (SceneObject* o : doomed) SceneObject::Destroy(o);
}

void Scene::FlushDestroyed() {
  if (iterating_) return;
  graveyard_.clear();
  componentGraveyard_.clear();
  Compact();
}

void Scene::Clear() {
  while (!roots_.empty()) SceneObject::Destroy(roots_.back().get());
  const int saved = iterating_;
  iterating_ = 0;
  FlushDestroyed();
  components_.clear();
  updaters_.clear();
  dirty_ = false;
  iterating_ = saved;
}

std::size_t Scene::liveComponentCount() const {
  return static_cast<std::size_t>(std::count_if(components_.begin(), components_.end(), [](Component* c) { return c != nullptr; }));
}

namespace {
std::size_t CountTree(const SceneObject& obj) {
  std::size_t n = 1;
  for (std::size_t i = 0; i < obj.childCount(); ++i) n += CountTree(*obj.child(i));
  return n;
}
}  // namespace

std::size_t Scene::liveObjectCount() const {
  std::size_t n = 0;
  // Destroyed objects awaiting the flush have left the roots, so they are not counted.
  for (const auto& root : roots_)
    if (root) n += CountTree(*root);
  return n;
}

}  // namespace plat
