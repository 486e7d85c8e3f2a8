/*
 * Creates windows by name, caches them and tracks which are open. A first request in GetWindow
 * loads the asset, runs the creation step, deactivates the object and puts it under its layer;
 * opening and closing then work on the cached window. openList is changed before the window's own
 * DoOpen or DoClose runs, so code called from those already sees the new list.
 */
#include "ui/WindowMgr.h"

#include <algorithm>

#include <fmt/format.h>

#include "frame/assets/LocalAssetMgr.h"
#include "platform/log/Log.h"
#include "platform/resources/Prefab.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiRoot.h"
#include "ui/BaseWindow.h"
#include "ui/MaskItemView.h"
#include "ui/UIRootTwoD.h"

namespace {
// Numbers start at 1 and only go up while the process runs, so a manager made after another gets a
// different one.
std::uint64_t NextGeneration() {
  static std::uint64_t next = 1;
  return next++;
}
}  // namespace

WindowMgr::WindowMgr() : generation_(NextGeneration()) {}

BaseWindow* WindowMgr::GetWindow(const std::string& name) {
  auto it = allList.find(name);
  if (it != allList.end()) return it->second.get();
  BaseWindow* window = InstantiateWin(name);
  allList[name] = window ? window->HandleAs(window) : plat::Handle<BaseWindow>();
  return window;
}

BaseWindow* WindowMgr::InstantiateWin(const std::string& winName) {
  auto prefab = LocalAssetMgr::Load_UI(winName);
  if (!prefab) {
    plat::Log::Error(fmt::format("无法获得窗口{0}资源！", winName));
    return nullptr;
  }
  plat::SceneObject* obj = plat::Instantiate(*prefab, nullptr);
  if (!obj) return nullptr;
  BaseWindow* window = obj->GetComponent<BaseWindow>();
  // The creation step runs at the scene root, still active.
  if (window) window->OnCreated();
  obj->SetName("Win_" + winName);
  obj->SetActive(false);
  // The creation step can end with the window destroyed, so a non-null pointer is not enough here.
  if (!window || !window->IsAlive()) {
    plat::Log::Error("预制上没有挂对应的脚本:" + winName);
    return nullptr;
  }
  WinSetParent(window);
  return window;
}

void WindowMgr::WinSetParent(BaseWindow* window) {
  UIRootTwoD* root = UIRootTwoD::Ensure();
  // Without a root the window is still cached and usable by name, but it stays at the scene root
  // under no canvas.
  if (!root) return;
  root->SortWindow(&window->transform(), window->windowInfo()->windowType);
  // Every rectangle at its anchors now, hidden panels too, before the window's code moves any.
  if (auto* canvas = root->sceneObject().GetComponent<plat::ui::UiRoot>()) canvas->PlaceTree(window->sceneObject());
}

void WindowMgr::OpenWindow(const std::string& name) {
  BaseWindow* window = GetWindow(name);
  if (!window) {
    plat::Log::Error("open window fail window is null " + name);
    return;
  }
  if (window->hasOpen) return;
  const int group = window->windowInfo()->group;
  // The group is closed before this name joins openList; the other way round the new window would
  // be among those asked to close.
  if (group != 0) CloseGroupWindow(group);
  openList.push_back(name);
  window->sceneObject().SetAsLastSibling();
  window->DoOpen();
}

void WindowMgr::CloseWindow(const std::string& winName) {
  // A name not asked for before is created by this call too, as GetWindow does not tell opening
  // from closing.
  BaseWindow* window = GetWindow(winName);
  if (!window) {
    plat::Log::Error("open window fail window is null " + winName);
    return;
  }
  if (!window->hasOpen) return;
  auto it = std::find(openList.begin(), openList.end(), winName);
  if (it != openList.end()) openList.erase(it);
  window->DoClose(true);
}

void WindowMgr::CloseGroupWindow(int group) {
  // A copy: each close takes its name out of the list.
  const std::vector<std::string> open = openList;
  for (const std::string& name : open) {
    auto it = allList.find(name);
    // Looked up in allList and not through GetWindow, so closing a group creates nothing, and a
    // name without a live window is skipped.
    BaseWindow* window = it == allList.end() ? nullptr : it->second.get();
    if (window && window->windowInfo()->group == group) window->CloseWindow();
  }
}

// Reuses the first record whose state is None and whose object still exists. One whose object is
// gone is passed over, and a new record is added when none fits.
std::shared_ptr<MaskItemView> WindowMgr::GetMaskView(plat::Transform* winTR) {
  std::shared_ptr<MaskItemView> view;
  for (const auto& m : maskItemViewList)
    if (m->State == UIMaskState::None && m->ItemGO.IsAlive()) {
      view = m;
      break;
    }
  if (!view) {
    auto prefab = LocalAssetMgr::Load_UIShared("WindowMask");
    if (!prefab) return nullptr;
    plat::SceneObject* obj = plat::Instantiate(*prefab, nullptr);
    if (!obj) return nullptr;
    view = std::make_shared<MaskItemView>(obj);
    maskItemViewList.push_back(view);
  }
  view->SetData(winTR);
  return view;
}

bool WindowMgr::IsOpen(const std::string& name) const {
  return std::find(openList.begin(), openList.end(), name) != openList.end();
}

void WindowMgr::Clear() {
  // With the cache empty, the next request for a name loads it anew, including one that failed
  // before.
  allList.clear();
  openList.clear();
  maskItemViewList.clear();
}
