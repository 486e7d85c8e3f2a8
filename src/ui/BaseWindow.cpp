/*
 * Runs a window from creation through its opens and closes. DoOpen resets the pose, calls the
 * hooks, activates the object and starts the animation and mask; DoClose detaches the listeners
 * and animates out or hides at once. Animated paths end in Finish, which calls OnOpen or OnClose,
 * while paths without a tween call those directly. hasOpen flips at the start of each direction,
 * so a window can be opened again while its closing animation still runs.
 */
#include "ui/BaseWindow.h"

#include "frame/assets/LocalAssetMgr.h"
#include "platform/resources/Prefab.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/FadeGroup.h"
#include "ui/UIRootTwoD.h"

// Caches the component in a handle after the first lookup. A missing one is added, which is why
// callers use the result without a null test.
WindowInfo* BaseWindow::windowInfo() {
  if (WindowInfo* info = m_windowInfo.get()) return info;
  WindowInfo* info = sceneObject().GetComponent<WindowInfo>();
  if (!info) {
    plat::Log::Warning("window " + WindowName() + " has no WindowInfo; it opens with the defaults");
    info = sceneObject().AddComponent<WindowInfo>();
  }
  m_windowInfo = info->HandleAs(info);
  return info;
}

void BaseWindow::OnCreated() {
  // Keeps a repeated call from running InitCtrl again.
  if (created_) return;
  created_ = true;
  AddClose();
  InitCtrl();
  // A fade group already on the asset is kept; one is added only if there is none.
  canvasGroup = sceneObject().GetComponent<plat::ui::FadeGroup>();
  if (!canvasGroup) canvasGroup = sceneObject().AddComponent<plat::ui::FadeGroup>();
}

void BaseWindow::OnClose() {
  // The mask is given up here and not in DoClose, so it stays under the window until the closing
  // animation has ended.
  if (mask) {
    mask->ClearData();
    mask.reset();
  }
  sceneObject().SetActive(false);
}

void BaseWindow::CloseWindow() { WindowMgr::Instance().CloseWindow(WindowName()); }

void BaseWindow::DoOpen() {
  if (hasOpen) return;
  // Set before the hooks, so a nested DoOpen from one of them returns at once.
  hasOpen = true;
  // A finished close can leave the scale or alpha at 0; this restores both before the window
  // shows.
  ResetWindow();
  OnPreOpen();
  InitMsg();
  // Activated after OnPreOpen and InitMsg, so the content is filled in before it becomes visible.
  sceneObject().SetActive(true);
  PlayOpenAnim();
  // With OpenAnimType::None, OnOpen has already run inside PlayOpenAnim, before the mask is added
  // here.
  AddMask();
}

void BaseWindow::DoClose(bool needPlay) {
  if (!hasOpen) return;
  hasOpen = false;
  // Comes before the animation, so listeners removed by ClearMsg no longer react while the window
  // fades or shrinks.
  ClearMsg();
  OnPreClose();
  if (!needPlay) {
    // An opening tween still running would otherwise complete later and call OnOpen on a closed
    // window.
    KillTweens();
    OnClose();
  } else {
    PlayCloseAnim();
  }
}

void BaseWindow::ResetWindow() {
  WindowInfo* info = windowInfo();
  plat::Transform& t = transform();
  // For the sliding type openPos is the resting place and defaultPos the outer end; the other
  // types rest at the origin.
  t.SetLocalPosition(info->openAnimType == OpenAnimType::Position ? info->openPos : glm::vec3(0.0f));
  t.SetLocalScale(glm::vec3(1.0f));
  if (canvasGroup) canvasGroup->SetAlpha(1.0f);
}

void BaseWindow::KillTweens() {
  // Both: a fade left running after a re-open would leave the window open at alpha 0.
  tweener.Kill();
  tweener.Reset();
  alphaTweener.Kill();
  alphaTweener.Reset();
}

void BaseWindow::Finish(bool opening) {
  // The main tween has just completed and called this, so its handle is only dropped, not killed.
  tweener.Reset();
  // The fade beside the scale ends with it, at its end value.
  alphaTweener.Kill(true);
  alphaTweener.Reset();
  if (opening) OnOpen();
  else OnClose();
}

void BaseWindow::PlayOpenAnim() {
  // A re-open during a close must stop the closing tween, whose completion would call OnClose and
  // hide the window again.
  KillTweens();
  WindowInfo* info = windowInfo();
  plat::Transform& t = transform();
  const float time = info->animTime;
  auto done = [this] { Finish(true); };
  switch (info->openAnimType) {
    case OpenAnimType::None:
      OnOpen();
      break;
    case OpenAnimType::Position:
      t.SetLocalPosition(info->defaultPos);
      tweener = plat::Tween::MoveLocal(t, info->openPos, time).SetRealTime().OnComplete(done);
      break;
    case OpenAnimType::Scale:
      t.SetLocalScale(glm::vec3(0.0f));
      tweener = plat::Tween::Scale(t, 1.0f, time).SetRealTime().OnComplete(done);
      break;
    case OpenAnimType::Alpha:
      if (canvasGroup) canvasGroup->SetAlpha(0.0f);
      tweener = plat::Tween::Fade(canvasGroup, 1.0f, time).SetRealTime().OnComplete(done);
      break;
    case OpenAnimType::ScaleAndAlpha:
      if (canvasGroup) canvasGroup->SetAlpha(0.0f);
      t.SetLocalScale(glm::vec3(0.0f));
      // Only the scale tween carries the completion callback, so Finish runs once although two
      // tweens play.
      tweener = plat::Tween::Scale(t, 1.0f, time).SetRealTime().OnComplete(done);
      alphaTweener = plat::Tween::Fade(canvasGroup, 1.0f, time).SetRealTime();
      break;
    case OpenAnimType::Custom:
      OnOpen();
      plat::Log::Error("未实现");
      break;
  }
}

// Scale and fade start from the current values: a window closed halfway through opening shrinks
// from the size it had reached. Only the slide is first put back at its resting place.
void BaseWindow::PlayCloseAnim() {
  KillTweens();
  WindowInfo* info = windowInfo();
  plat::Transform& t = transform();
  const float time = info->animTime;
  auto done = [this] { Finish(false); };
  switch (info->closeAnimType) {
    case OpenAnimType::None:
      OnClose();
      break;
    case OpenAnimType::Position:
      t.SetLocalPosition(info->openPos);
      tweener = plat::Tween::MoveLocal(t, info->defaultPos, time).SetRealTime().OnComplete(done);
      break;
    case OpenAnimType::Scale:
      tweener = plat::Tween::Scale(t, 0.0f, time).SetRealTime().OnComplete(done);
      break;
    case OpenAnimType::Alpha:
      tweener = plat::Tween::Fade(canvasGroup, 0.0f, time).SetRealTime().OnComplete(done);
      break;
    case OpenAnimType::ScaleAndAlpha:
      tweener = plat::Tween::Scale(t, 0.0f, time).SetRealTime().OnComplete(done);
      alphaTweener = plat::Tween::Fade(canvasGroup, 0.0f, time).SetRealTime();
      break;
    case OpenAnimType::Custom:
      OnClose();
      plat::Log::Error("未实现");
      break;
  }
}

void BaseWindow::AddMask() {
  if (!windowInfo()->mask) return;
  if (mask) {
    // Re-opened during its close: it keeps its mask, placed again directly under it (the window
    // has just moved to the top of its layer).
    mask->SetData(&transform());
    return;
  }
  mask = WindowMgr::Instance().GetMaskView(&transform());
}

void BaseWindow::AddClose() {
  // A live catcher from an earlier call is kept, so a window does not get two.
  if (!windowInfo()->closeOnEmpty || emptyClose.IsAlive()) return;
  auto prefab = LocalAssetMgr::Load_UIShared("WindowClose");
  if (!prefab) return;
  plat::SceneObject* obj = plat::Instantiate(*prefab, nullptr);
  if (!obj) return;
  obj->SetName("EmptyClose");
  obj->SetParent(&sceneObject(), false);
  obj->SetAsFirstSibling();  // behind all of the window's content
  emptyClose = obj->handle();
  auto* button = obj->GetComponent<plat::ui::Button>();
  if (!button) {
    plat::Log::Error("ui/WindowClose has no Button; the window " + WindowName() + " cannot be closed by a tap outside");
    return;
  }
  // Clears what the instantiated button may already carry, leaving CloseWindow as its one
  // listener.
  button->RemoveAllListeners();
  button->AddListener<&BaseWindow::CloseWindow>(this);
}
