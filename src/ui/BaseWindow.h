#pragma once
#include <memory>
#include <string>

#include "platform/log/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/TweenHandle.h"
#include "ui/MaskItemView.h"
#include "ui/WindowClass.h"
#include "ui/WindowInfo.h"
#include "ui/WindowMgr.h"

namespace plat::ui {
class FadeGroup;
}

// The base of every window: one scene object from a layout asset, with its WindowInfo.
//
// Hooks run in the order InitCtrl (once, when the window is created), then on each open
// OnPreOpen, InitMsg, (animation), OnOpen, and on each close ClearMsg, OnPreClose, (animation),
// OnClose. A subclass that overrides OnClose must call the base, which hides the window.
class BaseWindow : public plat::Component {
 public:
  plat::Handle<plat::SceneObject> emptyClose;  // the close catcher, or none
  std::shared_ptr<MaskItemView> mask;          // held while open
  bool hasOpen = false;                        // from the start of an open to the start of a close
  plat::TweenHandle tweener;                   // the open or close tween that runs
  plat::TweenHandle alphaTweener;              // the fade running beside a scale, killed with it
  plat::ui::FadeGroup* canvasGroup = nullptr;  // the root's fade group

  // The WindowInfo of the window's object (one with defaults is added when the asset has none).
  WindowInfo* windowInfo();
  // The short class name: "MainWindow".
  virtual std::string WindowName() const = 0;
  std::string TypeName() const override { return WindowName(); }

  virtual void InitCtrl() {}
  virtual void DestroyUI() {}
  virtual void OnPreOpen() {}
  virtual void OnOpen() {}
  virtual void OnPreClose() {}
  virtual void OnClose();
  virtual void InitMsg() {}
  virtual void ClearMsg() {}
  virtual void InitBtn() {}
  virtual void CloseWindow();

  void DoOpen();
  void DoClose(bool needPlay);
  void ResetWindow();
  void PlayOpenAnim();
  void PlayCloseAnim();
  void AddMask();
  void AddClose();
  void OnDestory() { DestroyUI(); }

  // The creation step, once per window as its copy comes into being: the close catcher, then
  // InitCtrl, then the fade group. The window manager runs it (the copy's widgets all exist by
  // then, which they do not while the window component itself is being attached).
  void OnCreated();

 private:
  void KillTweens();
  void Finish(bool opening);

  plat::Handle<WindowInfo> m_windowInfo;
  bool created_ = false;
};

// The base of a concrete window class T: `class MapWindow : public BaseWindowWrapper<MapWindow>`.
template <class T>
class BaseWindowWrapper : public BaseWindow {
 public:
  // The window of class T, created (inactive, not open) on first use; none when its asset failed.
  static T* Instance() {
    Cache& c = Cached();
    WindowMgr& mgr = WindowMgr::Instance();
    if (c.generation != mgr.generation() || !c.window.IsAlive()) {
      RegisterWindowClass<T>();
      BaseWindow* w = mgr.GetWindow(WindowClassName<T>());
      T* t = dynamic_cast<T*>(w);
      if (w && !t) plat::Log::Error("window " + WindowClassName<T>() + " holds a " + w->TypeName());
      c.generation = mgr.generation();
      c.window = t ? t->HandleAs(t) : plat::Handle<T>();
    }
    return c.window.get();
  }
  // The same, logging "open window fail window is null " + name when there is none: for callers
  // that would open it (ShowWindow and the like), which then just return.
  static T* InstanceOrReport() {
    T* t = Instance();
    if (!t) plat::Log::Error("open window fail window is null " + WindowClassName<T>());
    return t;
  }

  std::string WindowName() const override { return WindowClassName<T>(); }

 private:
  struct Cache {
    std::uint64_t generation = 0;
    plat::Handle<T> window;
  };
  static Cache& Cached() {
    static Cache cache;
    return cache;
  }
};
