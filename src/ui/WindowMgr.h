#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "frame/bus/Singleton.h"
#include "platform/scene/Handle.h"
#include "ui/WindowClass.h"

namespace plat {
class Transform;
}
class BaseWindow;
class MaskItemView;

// Creates every window the first time it is asked for, keeps it, opens and closes it by its
// class name, stacks it on its canvas layer with its dim mask directly under it, and plays its
// open and close animations (through the window).
class WindowMgr : public Singleton<WindowMgr> {
 public:
  WindowMgr();

  template <class T>
  void OpenWindow() {
    RegisterWindowClass<T>();
    OpenWindow(WindowClassName<T>());
  }
  void OpenWindow(const std::string& name);
  template <class T>
  void CloseWindow() {
    RegisterWindowClass<T>();
    CloseWindow(WindowClassName<T>());
  }
  void CloseWindow(const std::string& winName);
  void CloseGroupWindow(int group);
  // The window, created (inactive) on the first request; none when its asset failed, which is
  // reported that once and never retried.
  BaseWindow* GetWindow(const std::string& name);
  // A free mask record (or a new one), placed under the window whose root is winTR; none when
  // the mask asset is missing.
  std::shared_ptr<MaskItemView> GetMaskView(plat::Transform* winTR);
  bool IsOpen(const std::string& name) const;

  void Init() {}
  // Forgets every window and mask (their scene objects stay).
  void Clear();

  // Which manager a cached window belongs to (a fresh manager starts a new one).
  std::uint64_t generation() const { return generation_; }

  std::unordered_map<std::string, plat::Handle<BaseWindow>> allList;  // an empty handle: failed
  std::vector<std::string> openList;                                  // in opening order
  std::vector<std::shared_ptr<MaskItemView>> maskItemViewList;

 private:
  BaseWindow* InstantiateWin(const std::string& winName);
  void WinSetParent(BaseWindow* window);
  std::uint64_t generation_;
};
