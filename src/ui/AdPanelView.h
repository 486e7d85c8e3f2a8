#pragma once
#include <cstdint>
#include <string>

#include "platform/scene/Component.h"
#include "services/AdLayer.h"

// The face of the ad layer: one full-screen panel, the asset "ui/AdPanel" (object "Win_AdPanel"),
// that shows whatever the current ad layer has on screen. It is its own canvas layer above every
// window layer, and its backdrop takes every press on the canvas, so nothing under it can be
// tapped while it is up. Its close button ("Win_AdPanel/Root/Close") tells the layer the
// player closed the ad.
//
// It is made under the UI root the first time an ad shows and kept, hidden, after.
class AdPanelView final : public plat::Component {
 public:
  static constexpr const char* kAssetPath = "ui/AdPanel";
  static constexpr const char* kObjectName = "Win_AdPanel";

  // Brings the panel in line with AdLayer::Current(); the wiring runs it every frame, after the
  // layer's own Update and before drawing.
  static void SyncCurrent();
  // The panel's view, or none before the first ad.
  static AdPanelView* Instance();

  void Show(const AdLayer::Panel& panel);
  void Hide();

  std::string TypeName() const override { return "AdPanelView"; }
  void OnDestroy() override;

 private:
  static AdPanelView* Create();
  void OnClickClose();
  void ShowCountdown(const AdLayer::Panel& panel);

  std::uint64_t serial_ = 0;  // the panel shown, to set its face once
  int shownSeconds_ = -1;     // the number on the countdown now
};
