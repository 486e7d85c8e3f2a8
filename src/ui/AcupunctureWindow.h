#pragma once
#include <vector>

#include "ui/BaseWindow.h"
#include "ui/RewardAdRequest.h"

namespace plat::ui {
class Button;
class Text;
}  // namespace plat::ui

// The needle offer: a needle of one level for a rewarded ad. It offers the level shown when it
// opened; the ad is shown only when the needle can be placed (an empty slot, a real level).
class AcupunctureWindow : public BaseWindowWrapper<AcupunctureWindow> {
 public:
  static constexpr const char* kSlotsFullTip = "Every slot is full!";

  plat::ui::Button* btnClear = nullptr;
  plat::ui::Button* btnAddNeedle = nullptr;
  std::vector<plat::SceneObject*> objNeedles;  // element i pictures level i + 1
  int level = 0;

  // Stores the level and opens the window (an open window keeps what it shows).
  void ShowWindow(int m_level);
  void Refresh();
  // The level on screen since the last open; the one the ad grants.
  int shownLevel() const { return shownLevel_; }
  bool adPending() const { return ad_.pending(); }

  void InitCtrl() override;
  void OnPreOpen() override;
  void InitMsg() override;
  void ClearMsg() override;
  void OnClickClear();
  void OnClickNeedle();

 private:
  void SuccessAd(int grantedLevel, int openSerial);

  plat::ui::Text* txtLevel_ = nullptr;  // "LEVEL 4" under the picture
  RewardAdRequest ad_;
  int shownLevel_ = 0;
  int openSerial_ = 0;  // counts opens, so a late reward closes only the opening that asked
};
