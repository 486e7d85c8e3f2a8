/*
 * Maps slash-separated paths to scene objects and back, and finds where a press on an object would
 * land by raycasting through the UI root. FindTapPoint and ActiveButtonPaths each lay the root out
 * once, then leave the tests to TapPointIn, which relies on that layout being current.
 */
#include "app/automation/UiPaths.h"

#include <algorithm>

#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRoot.h"
#include "ui/AdPanelView.h"
#include "ui/WindowMgr.h"

namespace {

// Depth-first, so the first match in child order wins over a later duplicate. The name is compared
// before the depth limit, so objects down to nine levels below the start can still match.
plat::SceneObject* FindByName(plat::SceneObject& obj, std::string_view name, int depth) {
  if (obj.name() == name) return &obj;
  if (depth > 8) return nullptr;  // windows sit right under a canvas layer
  for (std::size_t i = 0; i < obj.childCount(); ++i)
    if (plat::SceneObject* hit = FindByName(*obj.child(i), name, depth + 1)) return hit;
  return nullptr;
}

// FindTapPoint on a root laid out already.
bool TapPointIn(plat::ui::UiRoot* root, plat::SceneObject& obj, TapPoint& out, std::string& why);

void CollectButtons(plat::ui::UiRoot* root, plat::SceneObject& obj, const std::string& prefix,
                    std::vector<std::string>& out) {
  // An inactive object hides its whole subtree, so the walk stops here. A button that is disabled
  // or covered is only left out itself; its children are still visited.
  if (!obj.activeSelf()) return;
  TapPoint point;
  std::string why;
  if (auto* b = obj.GetComponent<plat::ui::Button>(); b && b->enabled() && TapPointIn(root, obj, point, why))
    out.push_back(prefix);
  for (std::size_t i = 0; i < obj.childCount(); ++i) {
    plat::SceneObject& child = *obj.child(i);
    CollectButtons(root, child, prefix + "/" + child.name(), out);
  }
}

constexpr const char* kCloseCatcher = "EmptyClose";
constexpr int kCatcherGrid = 9;  // points a side searched for an uncovered part of a close catcher

}  // namespace

bool FindTapPoint(plat::SceneObject& obj, TapPoint& out, std::string& why) {
  plat::ui::UiRoot* root = plat::ui::UiRoot::Main();
  if (root) root->Layout();
  return TapPointIn(root, obj, out, why);
}

namespace {
bool TapPointIn(plat::ui::UiRoot* root, plat::SceneObject& obj, TapPoint& out, std::string& why) {
  if (!obj.activeInHierarchy()) return why = "the object is not shown", false;
  if (!root) return why = "there is no UI root", false;
  // From here on out.rect is filled even when the result is false, while out.at is set only on
  // success.
  if (!root->ScreenRect(obj, out.rect)) return why = "the object is not under the UI root", false;
  const bool catcher = obj.name() == kCloseCatcher;
  const int n = catcher ? kCatcherGrid : 1;
  why.clear();
  // Index -1 is the centre. For a catcher n is 9, so i = 10 is column 1, row 1, at 1.5/9 (about
  // 0.17) of the width and height.
  for (int i = -1; i < n * n; ++i) {
    if (i >= 0 && !catcher) break;
    // The centre first, then (for a catcher) the grid row by row.
    const glm::vec2 f = i < 0 ? glm::vec2(0.5f)
                              : glm::vec2((static_cast<float>(i % n) + 0.5f) / static_cast<float>(n),
                                          (static_cast<float>(i / n) + 0.5f) / static_cast<float>(n));
    const glm::vec2 at = out.rect.min + out.rect.size() * f;
    const plat::ui::RaycastHit hit = root->Raycast(at);
    // A hit on a descendant counts too, so a child drawn over the object does not make it look
    // covered.
    const bool reachable = hit.object && (hit.object == &obj || hit.object->IsChildOf(&obj));
    if (reachable && (!hit.button || hit.interactable)) {
      out.at = at;
      return true;
    }
    if (!why.empty()) continue;  // the reason is the centre's
    if (!hit.object) why = "nothing takes a press at its centre";
    else if (reachable) why = "it does not take input now (switched off)";
    else {
      const std::string over = UiPathOf(*hit.object);
      why = "covered at its centre by " + (over.empty() ? hit.object->name() : over);
    }
  }
  return false;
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
  // Without a slash the head is the whole path. For "Win_MainWindow/Root/MainBottom/Start" the
  // head finds the window and "Root/MainBottom/Start" is looked up inside it.
  if (!start || slash == std::string_view::npos) return start;
  return start->Find(path.substr(slash + 1));
}

std::string UiPathOf(const plat::SceneObject& obj) {
  std::vector<const plat::SceneObject*> chain;
  for (const plat::SceneObject* o = &obj; o; o = o->parent()) {
    chain.push_back(o);
    if (o->name().rfind("Win_", 0) == 0) break;
  }
  // The chain holds at least the object itself. Its last entry lacks the prefix only when the
  // climb ran out of parents without meeting a window.
  if (chain.back()->name().rfind("Win_", 0) != 0) return {};
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += (path.empty() ? "" : "/") + (*it)->name();
  return path;
}

std::vector<std::string> ActiveButtonPaths() {
  std::vector<std::string> out;
  plat::ui::UiRoot* root = plat::ui::UiRoot::Main();
  if (root) root->Layout();
  // An ad panel is over every window.
  if (AdPanelView* ad = AdPanelView::Instance(); ad && ad->sceneObject().activeInHierarchy())
    CollectButtons(root, ad->sceneObject(), AdPanelView::kObjectName, out);
  if (!WindowMgr::HasInstance()) return out;
  const auto& open = WindowMgr::Instance().openList;
  // Walked from the back of the list, which puts the topmost window's buttons first.
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    const std::string name = "Win_" + *it;
    plat::SceneObject* win = FindUiObject(name);
    if (win && win->activeInHierarchy()) CollectButtons(root, *win, name, out);
  }
  return out;
}
