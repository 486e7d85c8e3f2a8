/*
 * Mirrors the current ad layer's panel on screen. SyncCurrent reads the layer, hides the view when
 * there is nothing to show, and otherwise creates it on demand and passes the panel to Show. Show
 * sets the face when the panel changes, and ShowCountdown keeps the bar and number moving. The
 * close button works the other way: it only tells the layer, and the view follows at a later sync.
 */
#include "ui/AdPanelView.h"

#include <cmath>

#include "platform/core/WorldReset.h"
#include "platform/log/Log.h"
#include "platform/resources/Prefab.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRoot.h"
#include "ui/UIRootTwoD.h"

namespace {
// Holds the one view made by Create, which lets SyncCurrent use it again for later ads.
plat::Handle<AdPanelView>& Registered() {
  static plat::Handle<AdPanelView> view;
  return view;
}
// A panel asset that failed is reported once; the ads then run unseen.
bool& AssetFailed() {
  static bool failed = false;
  return failed;
}
// After a data reset the panel asset may be tried again.
const plat::ResetRegistration kReset{plat::ResetStage::Data, [] { AssetFailed() = false; }};

// Returns null for a missing object as well as a missing component, so callers need one test.
template <class T>
T* Child(plat::SceneObject& obj, const char* path) {
  plat::SceneObject* found = obj.Find(path);
  return found ? found->GetComponent<T>() : nullptr;
}

void SetActive(plat::SceneObject& obj, const char* path, bool on) {
  if (plat::SceneObject* found = obj.Find(path)) found->SetActive(on);
}
}  // namespace

AdPanelView* AdPanelView::Instance() { return Registered().get(); }

void AdPanelView::SyncCurrent() {
  const AdLayer::Panel panel = AdLayer::Current().CurrentPanel();
  AdPanelView* view = Instance();
  // With no ad on screen an existing view is hidden, but none is created.
  if (panel.kind == AdLayer::Panel::Kind::None) {
    if (view) view->Hide();
    return;
  }
  if (!view) view = Create();
  if (view) view->Show(panel);
}

AdPanelView* AdPanelView::Create() {
  // Without this early return, a failed load and its log line would be repeated at every sync
  // during an ad.
  if (AssetFailed()) return nullptr;
  plat::ui::UiRoot* root = plat::ui::UiRoot::Main();
  if (!root) {
    UIRootTwoD::Ensure();
    // Asked again because the first lookup found nothing and Ensure may have set up a root since.
    root = plat::ui::UiRoot::Main();
  }
  auto prefab = root ? plat::Resources::LoadPrefab(kAssetPath) : nullptr;
  if (!prefab) {
    plat::Log::Error(std::string("Ad panel: ") + (root ? std::string("no asset ") + kAssetPath : "no UI root") +
                     ": ads play unseen");
    // Set for a missing UI root as well as a missing asset, so neither is tried again until the
    // reset.
    AssetFailed() = true;
    return nullptr;
  }
  // Straight under the root: its own canvas layer, drawn over the window layers.
  plat::SceneObject* obj = plat::Instantiate(*prefab, &root->sceneObject());
  obj->SetName(kObjectName);
  auto* view = obj->AddComponent<AdPanelView>();
  if (auto* close = Child<plat::ui::Button>(*obj, "Root/Close")) close->AddListener<&AdPanelView::OnClickClose>(view);
  else plat::Log::Error(std::string(kAssetPath) + ": no button Root/Close: ads can only be watched to the end");
  Registered() = view->HandleAs(view);
  return view;
}

void AdPanelView::OnDestroy() {
  // Another instance being destroyed must not clear the handle of the registered one.
  if (Registered().get() == this) Registered().Reset();
}

void AdPanelView::OnClickClose() { AdLayer::Current().ClosePanel(); }

void AdPanelView::Hide() {
  if (sceneObject().activeSelf()) sceneObject().SetActive(false);
}

void AdPanelView::Show(const AdLayer::Panel& panel) {
  plat::SceneObject& obj = sceneObject();
  // The same panel arrives on repeated syncs; the face is set only for a new serial or when the
  // view was hidden.
  if (panel.serial != serial_ || !obj.activeSelf()) {
    serial_ = panel.serial;
    // No number has been written for this panel yet. Without this, a change from "Closes in 5" to
    // "Reward in 5" would keep the old text, because the number is the same.
    shownSeconds_ = -1;
    const bool failed = panel.kind == AdLayer::Panel::Kind::Failure;
    SetActive(obj, "Root/Ad", !failed);
    SetActive(obj, "Root/Failed", failed);
    obj.SetActive(true);
  }
  if (panel.kind != AdLayer::Panel::Kind::Failure) ShowCountdown(panel);
}

void AdPanelView::ShowCountdown(const AdLayer::Panel& panel) {
  plat::SceneObject& obj = sceneObject();
  // With 12 of 30 seconds left the bar stands at 0.6. A length of zero gives a full bar and avoids
  // the division.
  if (auto* fill = Child<plat::ui::Image>(obj, "Root/Ad/Progress/fill"))
    fill->SetFillAmount(panel.seconds > 0 ? static_cast<float>(1.0 - panel.secondsLeft / panel.seconds) : 1.0f);
  // Whole seconds, rounded up: "Reward in 1" until the very end.
  const int seconds = static_cast<int>(std::ceil(panel.secondsLeft - 1e-6));
  // 2.3 seconds left gives 3, and the small subtraction keeps 3.0000001 at 3 instead of 4. The
  // text is written only when the whole number changes.
  if (seconds == shownSeconds_) return;
  shownSeconds_ = seconds;
  if (auto* text = Child<plat::ui::Text>(obj, "Root/Ad/Countdown")) {
    const char* lead = panel.kind == AdLayer::Panel::Kind::Rewarded ? "Reward in " : "Closes in ";
    text->SetText(lead + std::to_string(seconds));
  }
}
