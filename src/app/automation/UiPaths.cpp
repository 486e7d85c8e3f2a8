#include "app/automation/UiPaths.h"

#include <algorithm>

#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRoot.h"
#include "ui/AdPanelView.h"
#include "ui/WindowMgr.h"

namespace {

plat::SceneObject* FindByName(plat::SceneObject& obj, std::string_view name, int depth) {
  if (obj.name() == name) return &obj;
  if (depth > 8) return nullptr;  // windows sit right under a canvas layer
  for (std::size_t i = 0; i < obj.childCount(); ++i)
    if (plat::SceneObject* hit = FindByName(*obj.child(i), name, depth + 1)) return hit;
  return nullptr;
}

void CollectButtons(plat::SceneObject& obj, const std::string& prefix, std::vector<std::string>& out) {
  if (!obj.activeSelf()) return;
  if (auto* b = obj.GetComponent<plat::ui::Button>(); b && b->enabled()) out.push_back(prefix);
  for (std::size_t i = 0; i < obj.childCount(); ++i) {
    plat::SceneObject& child = *obj.child(i);
    CollectButtons(child, prefix + "/" + child.name(), out);
  }
}

}  // namespace

plat::SceneObject* FindUiObject(std::string_view path) {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  plat::SceneObject* start = nullptr;
  if (plat::ui::UiRoot* root = plat::ui::UiRoot::Main()) start = FindByName(root->sceneObject(), head, 0);
  if (!start) {
    const plat::Scene& scene = plat::Scene::Current();
    for (std::size_t i = 0; i < scene.rootCount() && !start; ++i) start = FindByName(*scene.root(i), head, 0);
  }
  if (!start || slash == std::string_view::npos) return start;
  return start->Find(path.substr(slash + 1));
}

std::string UiPathOf(const plat::SceneObject& obj) {
  std::vector<const plat::SceneObject*> chain;
  for (const plat::SceneObject* o = &obj; o; o = o->parent()) {
    chain.push_back(o);
    if (o->name().rfind("Win_", 0) == 0) break;
  }
  if (chain.back()->name().rfind("Win_", 0) != 0) return {};
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += (path.empty() ? "" : "/") + (*it)->name();
  return path;
}

std::vector<std::string> ActiveButtonPaths() {
  std::vector<std::string> out;
  // An ad panel is over every window.
  if (AdPanelView* ad = AdPanelView::Instance(); ad && ad->sceneObject().activeInHierarchy())
    CollectButtons(ad->sceneObject(), AdPanelView::kObjectName, out);
  if (!WindowMgr::HasInstance()) return out;
  const auto& open = WindowMgr::Instance().openList;
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    const std::string name = "Win_" + *it;
    plat::SceneObject* win = FindUiObject(name);
    if (win && win->activeInHierarchy()) CollectButtons(*win, name, out);
  }
  return out;
}
