#pragma once
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "frame/bus/Send.h"
#include "simulation/AdType.h"
#include "simulation/BattleState.h"
#include "ui/BaseWindow.h"
#include "ui/HudTips.h"
#include "ui/MoneyCounter.h"
#include "ui/RewardAdRequest.h"

namespace plat {
class ParticleEffect;
class SceneObject;
class Transform;
}  // namespace plat
namespace plat::ui {
class Button;
class Image;
class RectTransform;
class Shadow;
class Text;
}  // namespace plat::ui

// The clinic's HUD, open for the whole main game state: money, needle count, treatment
// progress, the boost timer, the three purchases with their rewarded-ad variants, the start of a
// treatment, the map and the needle offer. It keeps no game state: every label is read afresh
// from the managers when a message says something changed, and every button calls one model
// operation.
//
// Its moving side (MainWindowAnim.cpp): the state sequences that drive the treatment cycle
// (GoBed -> Treat and GoDownBed -> TreatEnd happen when its slides finish), the flying ad, the
// flying coins and the tap boost.
//
// Widgets are found once by InitCtrl under their layout paths; a path the layout lacks is
// reported then and its widget stays null, which every use tolerates. The fields are public so
// that the automation's dump can read what the player sees.
class MainWindow : public BaseWindowWrapper<MainWindow> {
 public:
  // Affordable: bright and saturated, raised. Not: dark, flat and muted; in greyscale the two
  // differ by more than a quarter of the scale.
  static constexpr const char* Btn_Yes_Color = "#58B9FFFF";
  static constexpr const char* Btn_No_Color = "#585C64FF";
  static constexpr const char* Sha_Yes_Color = "#2F7FC4FF";
  static constexpr const char* Sha_No_Color = "#3E4148FF";
  static constexpr const char* Price_No_Color = "#C4C8D0D9";

  // Durations of the state slides and of the flying ad's hops, seconds of game time.
  static constexpr float kSlideTime = 1.0f;
  static constexpr float kFlyHopDelay = 4.0f;
  static constexpr float kFlyHopTime = 4.0f;
  static constexpr float kClickTipTime = 30.0f;
  // The tap band of the tap boost, in units of the 750 x 1334 reference from its bottom.
  static constexpr float kTapBandLow = 200.0f;
  static constexpr float kTapBandHigh = 1200.0f;

  plat::SceneObject* objTop = nullptr;
  plat::Transform* traMoneIcon = nullptr;
  plat::ui::Text* txtMoney = nullptr;
  plat::ui::Text* txtSpeed = nullptr;        // "+12/s" under the money
  plat::ui::Button* btnSetting = nullptr;    // the gear: opens the settings
  plat::ui::Text* txtNeedleText = nullptr;
  plat::SceneObject* objChangeYesBtn = nullptr;
  plat::SceneObject* objChangeNoBtn = nullptr;
  plat::ui::Button* btnChangeYes = nullptr;
  plat::ui::Button* btnChangeNo = nullptr;  // says why the map is locked
  plat::Transform* promovePoint = nullptr;
  plat::Transform* prohidePoint = nullptr;
  plat::Transform* mainmovePoint = nullptr;
  plat::Transform* mainhidePoint = nullptr;
  plat::SceneObject* objBottom = nullptr;
  plat::SceneObject* objPlane = nullptr;
  plat::SceneObject* objStartBtn = nullptr;
  plat::ui::Button* btnStart = nullptr;
  plat::SceneObject* objStartHand = nullptr;
  plat::SceneObject* objAddNeedle = nullptr;
  plat::ui::Button* btnAddNeedle = nullptr;
  plat::ui::Image* imgAddNeedleBg = nullptr;
  plat::ui::Shadow* shaAddNeedleBg = nullptr;
  plat::ui::Text* txtAddNeedleMoney = nullptr;
  plat::SceneObject* objAdAddNeedle = nullptr;
  plat::ui::Button* btnAdAddNeedle = nullptr;
  plat::SceneObject* objAddNeedleHand = nullptr;
  plat::SceneObject* objMergeNeedle = nullptr;
  plat::ui::Button* btnMergeNeedle = nullptr;
  plat::ui::Image* imgMergeNeedleBg = nullptr;
  plat::ui::Shadow* shaMergeNeedleBg = nullptr;
  plat::ui::Text* txtMergeNeedleMoney = nullptr;
  plat::SceneObject* objAdMergeNeedle = nullptr;
  plat::ui::Button* btnAdMergeNeedle = nullptr;
  plat::SceneObject* objMergeNeedleHand = nullptr;
  plat::SceneObject* objUpProfit = nullptr;
  plat::ui::Button* btnUpProfit = nullptr;
  plat::ui::Image* imgUpProfitBg = nullptr;
  plat::ui::Shadow* shaUpProfitBg = nullptr;
  plat::ui::Text* txtUpProfitMoney = nullptr;
  plat::SceneObject* objAdUpProfit = nullptr;
  plat::ui::Button* btnAdUpProfit = nullptr;
  plat::SceneObject* objBoost = nullptr;
  plat::ui::Text* txtBoostTime = nullptr;
  plat::SceneObject* objProgress = nullptr;
  plat::ui::Image* imgProgressFill = nullptr;
  plat::Transform* traMask = nullptr;
  plat::SceneObject* objFlyAd = nullptr;
  plat::ui::Button* btnFlyAd = nullptr;
  plat::SceneObject* objSpeedAd = nullptr;
  plat::SceneObject* objMoneyAd = nullptr;
  FlyAdType curAdType = FlyAdType::DoubleSpeed;
  plat::SceneObject* objClickTip = nullptr;
  float clickTiptime = 0.0f;
  plat::ui::RectTransform* retRoot = nullptr;
  plat::Transform* traClickPar = nullptr;
  plat::ParticleEffect* parClick = nullptr;
  plat::SceneObject* objAddLessNeedle = nullptr;
  plat::ui::Button* btnAddLessNeedle = nullptr;
  std::vector<plat::SceneObject*> objLessNeedleImage;
  // Feedback (MainWindowFeel.cpp): the bonus banner, the tutorial's line, the income card's gain.
  plat::SceneObject* objBonus = nullptr;
  plat::ui::Text* txtBonus = nullptr;
  plat::SceneObject* objTutorialLine = nullptr;
  plat::ui::Text* txtTutorialLine = nullptr;
  plat::ui::Text* txtUpProfitTitle = nullptr;

  static constexpr float kBonusSeconds = 1.2f;
  static constexpr float kFlashSeconds = 0.35f;
  static constexpr const char* kPriceFlashColor = "#FF5A4EFF";
  // Keys of the language table.
  static constexpr const char* kTutorialStart = "Tap START to treat the patient";
  static constexpr const char* kTutorialAdd = "Add a needle";
  static constexpr const char* kTutorialMerge = "3 alike \u2192 1 stronger: Merge!";
  static constexpr const char* kTutorialEarn = "Earn {0} coins";

  // Window hooks.
  void InitCtrl() override;
  void OnPreOpen() override;
  void OnOpen() override {}
  void InitMsg() override;
  void ClearMsg() override;
  void Update() override;
  void OnDestroy() override;

  // Refresh rules: each reads the managers afresh.
  void Refresh();
  void RefreshMoney();
  void RefreshNeedleCount();
  void RefreshAddNeedle();
  void RefreshMergeNeedle();
  void RefreshUpProfit();
  void RefreshChangeWord();
  void RefreshLessNeedle();
  void RefreshDoubleSpeedTime();

  // The slides (the map window uses the last three around a scene change). A follow-up runs
  // when its slide has finished; hiding a panel that is not shown runs it at once.
  void BottomShowAnimation(BattleState state);
  void ButtomHideAnimation(bool isAnimator, std::function<void()> m_event);
  void MaskShowAnimation(std::function<void()> m_event);
  void MaskHideAnimation(std::function<void()> m_event);
  // Flies `count` coins from the world point `start` to the world point `final`.
  void ShowFlyMoney(glm::vec3 start, glm::vec3 final, int count);

  // A rewarded ad asked for by one of the HUD's buttons has not answered yet.
  bool adPending() const { return ad_.pending(); }
  // What the money label shows now (it counts up to the money as coins land).
  const MoneyCounter& moneyCounter() const { return counter_; }
  // A merge won by an ad waits for the hand (and for three placed needles).
  bool freeMergePending() const { return freeMergePending_; }

 private:
  // Buttons.
  void OnClickChangeWorldYes();
  void OnClickChangeWorldNo();
  void OnClickSetting();
  void OnClickStartTreat();
  void OnClickAddNeedle();
  void OnClickAdAddNeedle();
  void SuccessAdAddNeedle();
  void OnClickMergeNeedle();
  void OnClickAdMergeNeedle();
  void SuccessAdMergeNeedle();
  void OnClickUpProfit();
  void OnClickAdUpProfit();
  void SuccessUpProfit();
  void OnClickFlyAd();
  void OnClickLessNeedle();

  // Bus handlers.
  void OnChangeBattleState(const Payload& objs);
  void OnMoneyChange(const Payload& objs);
  void OnAddNeedle(const Payload& objs);
  void OnUpgradeIcome(const Payload& objs);
  void OnUpdataTreatProgress(const Payload& objs);
  void OnUpdataNeedleCount(const Payload& objs);
  void OnButtonAdUpdata(const Payload& objs);
  void OnSetHandSeate(const Payload& objs);
  void OnShowFlyAd(const Payload& objs);
  void OnHideFlyAd(const Payload& objs);
  void OnShowFlyMoneyFx(const Payload& objs);
  void OnUpdataDoubleSpeedTimeTip(const Payload& objs);
  void OnChangeScnen(const Payload& objs);
  void OnShowClickTip(const Payload& objs);
  void OnHideClickTip(const Payload& objs);
  void OnRefeshTutorial(const Payload& objs);
  void OnRefLessNeedle(const Payload& objs);

  // Flying ad.
  void ShowFlyAD(FlyAdType type);
  void FlyAdMove(int count);
  void HideFlyAd();
  // Flying coins.
  void Spawn(plat::SceneObject* obj, glm::vec3 _spawnPos, glm::vec3 _targetPos, float _radius, float size);
  void MoneyBGAnimator();
  // Tap boost and hint.
  void ClickTipController();
  void CreactClickPar(glm::vec3 point);

  // The shared rewarded-ad flow (RewardAdRequest): one request at a time, the reward granted
  // once, in the ad's success callback only.
  void RequestRewardAd(AdType type, void (MainWindow::*success)());
  // A step of a state sequence: runs only while the state that started the sequence holds.
  std::function<void()> Step(BattleState state, std::function<void()> fn);
  // A sequence whose state went away with the mask up leaves the screen uncovered.
  void AbandonSequence();
  void UnregisterHandlers();
  void ShowStartWhenUncovered();

  struct Face {
    plat::ui::Image* image = nullptr;
    plat::ui::Shadow* shadow = nullptr;
    plat::ui::Text* price = nullptr;
    plat::SceneObject* coin = nullptr;  // the coin beside the price; hidden for "Free" and "Max"
    glm::vec2 shadowDistance{0.0f, -8.0f};
  };
  void FindFace(Face& face, plat::SceneObject* group, plat::ui::Image* image, plat::ui::Shadow* shadow,
                plat::ui::Text* price);
  void SetFace(const Face& face, bool yes, const std::string& label, bool isPrice);
  void ApplyStartHand();

  // Feedback (MainWindowFeel.cpp).
  void InitFeel();
  void UpdateFeel(float dt);
  void ShowMoney(double shown);
  void OnCoinsLaunched(glm::vec3 from, int count);
  void OnCoinLanded();
  void ShowBonus(glm::vec3 from, double amount);
  void ShakeCard(plat::SceneObject* group, plat::ui::Text* price);
  void EndPriceFlash(float dt);
  void RefreshIncomeGain();
 public:
  static std::string RatioText(double ratio);

 private:
  void RefreshTutorialLine();

  Face addFace_, mergeFace_, upFace_;
  glm::vec4 yesColor_{1.0f}, noColor_{1.0f}, shaYesColor_{1.0f}, shaNoColor_{1.0f};
  plat::SceneObject* flyTrail_ = nullptr;
  RewardAdRequest ad_;
  bool freeMergePending_ = false;
  bool adVariantsShown_ = false;  // whether the "FREE" variants were offered at the last look
  MoneyCounter counter_;
  glm::vec3 bannerFrom_{0.0f};
  bool bannerPending_ = false;
  float bannerLeft_ = 0;
  float flashLeft_ = 0;
  plat::ui::Text* flashed_ = nullptr;
  double shownSpeed_ = -1;
  std::string tutorialLine_;  // asked for every frame: kept, so that asking allocates nothing
  HudTips tips_;
};
