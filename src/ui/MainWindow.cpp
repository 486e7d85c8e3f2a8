// The HUD's layout, buttons, message handlers and refresh rules.
#include "ui/MainWindow.h"

#include <utility>

#include <fmt/format.h>

#include "frame/util/ToolMgr.h"
#include "frame/util/Util.h"
#include "platform/core/Time.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "simulation/AdMgr.h"
#include "simulation/BattleMgr.h"
#include "simulation/CurrencyMgr.h"
#include "simulation/MyAdManager.h"
#include "simulation/NeedleMgr.h"
#include "simulation/SimulationHooks.h"
#include "simulation/TutorialMgr.h"
#include "ui/AcupunctureWindow.h"
#include "ui/FlyRewardWindow.h"
#include "ui/MapWindow.h"
#include "ui/SettingWindow.h"
#include "ui/WelcomeBack.h"

namespace {

using plat::SceneObject;

// A null object is skipped, so callers can pass a widget the layout lacks without testing it
// first.
void SetActive(SceneObject* obj, bool on) {
  if (obj) obj->SetActive(on);
}

// A missing object counts as inactive, so Update does no work for an offer the layout does not
// have.
bool IsActive(const SceneObject* obj) { return obj && obj->activeSelf(); }

void SetText(plat::ui::Text* text, std::string_view s) {
  if (text) text->SetText(s);
}

// The widget T at `path` under `under`, or null with an error naming the layout's gap.
template <class T>
T* Find(SceneObject* under, const std::string& path, const char* what) {
  if (!under) return nullptr;  // the parent's own gap was reported
  T* found = Util::GetChildControl<T>(under, path);
  if (!found)
    plat::Log::Error(fmt::format("ui/Win_MainWindow: no {} at \"{}\" under \"{}\"", what, path, under->name()));
  return found;
}

SceneObject* FindObj(SceneObject* under, const std::string& path) { return Find<SceneObject>(under, path, "object"); }
plat::Transform* FindTr(SceneObject* under, const std::string& path) {
  return Find<plat::Transform>(under, path, "object");
}

// The money of the current scene is only readable once its record exists.
BattleInfo& Record() { return BattleMgr::Instance().GetCurrentBattleInfo(); }

bool IsTutorial(TutorialType step) { return TutorialMgr::Instance().IsEqualsTutorial(step); }

// The "FREE" variants are offered once the ad manager allows them, and only while an ad can
// play: a badge that can only answer "no video" is a dead end.
bool AdVariants() { return AdMgr::Instance().isShowAdButton && MyAdManager::IsRewardADReady(); }

// The pictures of the layout, from the "UI" atlas. They are put on in code, so a sprite the
// atlas lacks costs that picture (with an error) and never the whole HUD.
constexpr std::pair<const char*, const char*> kIcons[] = {
    {"Root/MainTop/imgGold/imgCoin", "Coin"},
    {"Root/MainTop/btnSetting/icon", "Settings"},
    {"Root/MainTop/imgNeedle/Image", "NeedleLv3"},
    {"Root/MainTop/btnMap/Yes/icon", "Map"},
    {"Root/MainTop/btnMap/No/icon", "Map"},
    {"Root/MainTop/btnMap/No/lock", "Lock"},
    {"Root/Progress/icon", "EmojiHappy"},
    {"Root/upper left/Boost/icon", "BoostBadge"},
    {"Root/upper left/Needle/badge", "AdBadge"},
    {"Root/MainBottom/plane/Add/imgBG/icon", "IconAdd"},
    {"Root/MainBottom/plane/Merge/imgBG/icon", "IconMerge"},
    {"Root/MainBottom/plane/Income/imgBG/icon", "IconIncome"},
    {"Root/MainBottom/plane/Add/imgBG/imgCoin", "Coin"},
    {"Root/MainBottom/plane/Merge/imgBG/imgCoin", "Coin"},
    {"Root/MainBottom/plane/Income/imgBG/imgCoin", "Coin"},
    {"Root/MainBottom/plane/Add/imgAd/icon", "AdBadge"},
    {"Root/MainBottom/plane/Merge/imgAd/icon", "AdBadge"},
    {"Root/MainBottom/plane/Income/imgAd/icon", "AdBadge"},
    {"Root/MainBottom/plane/Add/Hand", "TapHand"},
    {"Root/MainBottom/plane/Merge/Hand", "TapHand"},
    {"Root/MainBottom/Start/imgBG/Hand", "TapHand"},
    {"Root/ClickTip/icon", "TapHand"},
    {"FlyReward/Button/fly/Bonus_1", "FlyAdSpeed"},
    {"FlyReward/Button/fly/Bonus_2", "FlyAdMoney"},
    {"FlyReward/Button/badge", "AdBadge"},
    {"mask/logo", "NeedleLv5"},
};

}  // namespace

// ---- Widgets ------------------------------------------------------------------------------------

void MainWindow::InitCtrl() {
  // Parents are looked up before their children. Find returns null silently for a null parent, so
  // one missing group costs one error instead of one for each widget under it. Moving a child's
  // lookup above its parent's would leave the child null.
  SceneObject* root = &sceneObject();
  objTop = FindObj(root, "Root/MainTop");
  traMoneIcon = FindTr(objTop, "imgGold/imgCoin");
  txtMoney = Find<plat::ui::Text>(objTop, "imgGold/txtGold", "text label");
  txtSpeed = Find<plat::ui::Text>(objTop, "imgGold/txtSpeed", "text label");
  btnSetting = Find<plat::ui::Button>(objTop, "btnSetting", "button");
  txtNeedleText = Find<plat::ui::Text>(objTop, "imgNeedle/Image/txtCount", "text label");
  objChangeYesBtn = FindObj(objTop, "btnMap/Yes");
  objChangeNoBtn = FindObj(objTop, "btnMap/No");
  btnChangeYes = Find<plat::ui::Button>(objChangeYesBtn, "", "button");
  btnChangeNo = Find<plat::ui::Button>(objChangeNoBtn, "", "button");
  promovePoint = FindTr(root, "Root/ProMovePoint");
  prohidePoint = FindTr(root, "Root/ProHidePoint");
  mainmovePoint = FindTr(root, "Root/MainMovePoint");
  mainhidePoint = FindTr(root, "Root/MainHidePoint");
  objBottom = FindObj(root, "Root/MainBottom");
  objPlane = FindObj(objBottom, "plane");
  objStartBtn = FindObj(objBottom, "Start");
  btnStart = Find<plat::ui::Button>(objStartBtn, "", "button");
  objStartHand = FindObj(objStartBtn, "imgBG/Hand");

  // The three purchase cards share one set of paths: "imgBG" is the paid button, "imgBG/imgBtn"
  // carries both the image and the shadow of its face, and "imgAd" is the rewarded-ad button. As
  // "imgAd" and "Hand" lie under the card, hiding the card hides them too.
  objAddNeedle = FindObj(objPlane, "Add");
  btnAddNeedle = Find<plat::ui::Button>(objAddNeedle, "imgBG", "button");
  imgAddNeedleBg = Find<plat::ui::Image>(objAddNeedle, "imgBG/imgBtn", "image");
  shaAddNeedleBg = Find<plat::ui::Shadow>(objAddNeedle, "imgBG/imgBtn", "shadow");
  txtAddNeedleMoney = Find<plat::ui::Text>(objAddNeedle, "imgBG/txtPrice", "text label");
  objAdAddNeedle = FindObj(objAddNeedle, "imgAd");
  btnAdAddNeedle = Find<plat::ui::Button>(objAdAddNeedle, "", "button");
  objAddNeedleHand = FindObj(objAddNeedle, "Hand");

  objMergeNeedle = FindObj(objPlane, "Merge");
  btnMergeNeedle = Find<plat::ui::Button>(objMergeNeedle, "imgBG", "button");
  imgMergeNeedleBg = Find<plat::ui::Image>(objMergeNeedle, "imgBG/imgBtn", "image");
  shaMergeNeedleBg = Find<plat::ui::Shadow>(objMergeNeedle, "imgBG/imgBtn", "shadow");
  txtMergeNeedleMoney = Find<plat::ui::Text>(objMergeNeedle, "imgBG/txtPrice", "text label");
  objAdMergeNeedle = FindObj(objMergeNeedle, "imgAd");
  btnAdMergeNeedle = Find<plat::ui::Button>(objAdMergeNeedle, "", "button");
  objMergeNeedleHand = FindObj(objMergeNeedle, "Hand");

  objUpProfit = FindObj(objPlane, "Income");
  btnUpProfit = Find<plat::ui::Button>(objUpProfit, "imgBG", "button");
  imgUpProfitBg = Find<plat::ui::Image>(objUpProfit, "imgBG/imgBtn", "image");
  shaUpProfitBg = Find<plat::ui::Shadow>(objUpProfit, "imgBG/imgBtn", "shadow");
  InitFeel();
  txtUpProfitMoney = Find<plat::ui::Text>(objUpProfit, "imgBG/txtPrice", "text label");
  objAdUpProfit = FindObj(objUpProfit, "imgAd");
  btnAdUpProfit = Find<plat::ui::Button>(objAdUpProfit, "", "button");

  objBoost = FindObj(root, "Root/upper left/Boost");
  txtBoostTime = Find<plat::ui::Text>(objBoost, "txtTime", "text label");
  objProgress = FindObj(root, "Root/Progress");
  imgProgressFill = Find<plat::ui::Image>(objProgress, "fill", "image");
  traMask = FindTr(root, "mask");
  objFlyAd = FindObj(root, "FlyReward");
  btnFlyAd = Find<plat::ui::Button>(objFlyAd, "Button", "button");
  objSpeedAd = FindObj(objFlyAd, "Button/fly/Bonus_1");
  objMoneyAd = FindObj(objFlyAd, "Button/fly/Bonus_2");
  flyTrail_ = FindObj(objFlyAd, "Button/fly");
  objClickTip = FindObj(root, "Root/ClickTip");
  // The hint starts hidden, whatever the layout says; the ShowClickTip and HideClickTip messages
  // switch it from then on.
  SetActive(objClickTip, false);
  retRoot = Find<plat::ui::RectTransform>(root, "Root", "rectangle");
  traClickPar = FindTr(root, "Root/Click");
  parClick = Find<plat::ParticleEffect>(root, "Root/Click", "particle effect");
  objAddLessNeedle = FindObj(root, "Root/upper left/Needle");
  btnAddLessNeedle = Find<plat::ui::Button>(objAddLessNeedle, "Image", "button");
  // Emptied first, so running InitCtrl again does not append the same pictures twice. The children
  // are taken in layout order, and their position in this list is what later ties a picture to a
  // needle level.
  objLessNeedleImage.clear();
  if (SceneObject* pictures = FindObj(objAddLessNeedle, "Needle"))
    for (std::size_t i = 0; i < pictures->childCount(); ++i)
      if (SceneObject* c = pictures->child(i); c->name().find("Needle_") != std::string::npos)
        objLessNeedleImage.push_back(c);

  // A path without an image is reported by Find and skipped, and the loop goes on with the next
  // picture.
  for (const auto& [path, sprite] : kIcons)
    if (auto* image = Find<plat::ui::Image>(root, path, "image")) Util::SetSprite(image, sprite, "UI", false);
  // Index 0 gets "NeedleLv1", index 1 gets "NeedleLv2" and so on. RefreshLessNeedle relies on this
  // offset of one when it picks a picture.
  for (std::size_t i = 0; i < objLessNeedleImage.size(); ++i)
    Util::SetSprite(objLessNeedleImage[i]->GetComponent<plat::ui::Image>(), fmt::format("NeedleLv{}", i + 1), "UI",
                    false);

  // The faces copy the pointers found above, so these calls have to stay after the lookups;
  // earlier, they would copy nulls and the cards would never change their look.
  FindFace(addFace_, objAddNeedle, imgAddNeedleBg, shaAddNeedleBg, txtAddNeedleMoney);
  FindFace(mergeFace_, objMergeNeedle, imgMergeNeedleBg, shaMergeNeedleBg, txtMergeNeedleMoney);
  FindFace(upFace_, objUpProfit, imgUpProfitBg, shaUpProfitBg, txtUpProfitMoney);
  ToolMgr& tool = ToolMgr::Instance();
  // These four colours are parsed once and kept, because SetFace needs them at each redraw of a
  // card.
  yesColor_ = tool.HexToColor(Btn_Yes_Color);
  noColor_ = tool.HexToColor(Btn_No_Color);
  shaYesColor_ = tool.HexToColor(Sha_Yes_Color);
  shaNoColor_ = tool.HexToColor(Sha_No_Color);
}

void MainWindow::FindFace(Face& face, SceneObject* group, plat::ui::Image* image, plat::ui::Shadow* shadow,
                          plat::ui::Text* price) {
  face.image = image;
  face.shadow = shadow;
  face.price = price;
  face.coin = Util::GetChildControl<SceneObject>(group, "imgBG/imgCoin");  // optional decoration
  // The layout's own distance is kept as the raised one. It has to be read before the first
  // SetFace, which overwrites the shadow's distance.
  if (shadow) face.shadowDistance = shadow->distance;
}

// The grey face is darker and flatter (a shallower shadow) and its price muted, so the state
// reads without its hue: the affordable face is the brighter by far.
void MainWindow::SetFace(const Face& face, bool yes, const std::string& label, bool isPrice) {
  // Each part is tested by itself, so a card that lacks its shadow or price still changes the
  // rest.
  if (face.image) face.image->color = yes ? yesColor_ : noColor_;
  if (face.shadow) {
    face.shadow->color = yes ? shaYesColor_ : shaNoColor_;
    // Scaled from the remembered distance and not from the shadow's present one, so repeated grey
    // redraws do not flatten it further: (0, -8) gives (0, -3.2) each time, and the bright face
    // brings back (0, -8).
    face.shadow->distance = yes ? face.shadowDistance : face.shadowDistance * 0.4f;
  }
  if (face.price) {
    face.price->SetText(label);
    face.price->color = yes ? glm::vec4(1.0f) : ToolMgr::Instance().HexToColor(Price_No_Color);
  }
  // The coin is shown beside a number only; "Free" and "Max" stand alone.
  SetActive(face.coin, isPrice);
}

// ---- Window hooks -------------------------------------------------------------------------------

void MainWindow::OnPreOpen() { Refresh(); }

// Each listener added here is removed in ClearMsg, and each bus handler in UnregisterHandlers. A
// new one needs a line in both places, or it stays behind when the window closes.
void MainWindow::InitMsg() {
  if (btnChangeYes) btnChangeYes->AddListener<&MainWindow::OnClickChangeWorldYes>(this);
  if (btnChangeNo) btnChangeNo->AddListener<&MainWindow::OnClickChangeWorldNo>(this);
  if (btnSetting) btnSetting->AddListener<&MainWindow::OnClickSetting>(this);
  if (btnStart) btnStart->AddListener<&MainWindow::OnClickStartTreat>(this);
  if (btnAddNeedle) btnAddNeedle->AddListener<&MainWindow::OnClickAddNeedle>(this);
  if (btnAdAddNeedle) btnAdAddNeedle->AddListener<&MainWindow::OnClickAdAddNeedle>(this);
  if (btnMergeNeedle) btnMergeNeedle->AddListener<&MainWindow::OnClickMergeNeedle>(this);
  if (btnAdMergeNeedle) btnAdMergeNeedle->AddListener<&MainWindow::OnClickAdMergeNeedle>(this);
  if (btnUpProfit) btnUpProfit->AddListener<&MainWindow::OnClickUpProfit>(this);
  if (btnAdUpProfit) btnAdUpProfit->AddListener<&MainWindow::OnClickAdUpProfit>(this);
  if (btnFlyAd) btnFlyAd->AddListener<&MainWindow::OnClickFlyAd>(this);
  if (btnAddLessNeedle) btnAddLessNeedle->AddListener<&MainWindow::OnClickLessNeedle>(this);

  // The callbacks are bound to this window, so they must be off the bus before it is destroyed.
  Send::RegisterMsg(SendType::ChangeBattleState, BroadcastCallBack::Bind<&MainWindow::OnChangeBattleState>(this));
  Send::RegisterMsg(SendType::MoneyChange, BroadcastCallBack::Bind<&MainWindow::OnMoneyChange>(this));
  Send::RegisterMsg(SendType::AddNeedle, BroadcastCallBack::Bind<&MainWindow::OnAddNeedle>(this));
  Send::RegisterMsg(SendType::UpgradeIcome, BroadcastCallBack::Bind<&MainWindow::OnUpgradeIcome>(this));
  Send::RegisterMsg(SendType::UpdataTreatProgress, BroadcastCallBack::Bind<&MainWindow::OnUpdataTreatProgress>(this));
  Send::RegisterMsg(SendType::UpdataNeedleCount, BroadcastCallBack::Bind<&MainWindow::OnUpdataNeedleCount>(this));
  Send::RegisterMsg(SendType::ButtonAdUpdata, BroadcastCallBack::Bind<&MainWindow::OnButtonAdUpdata>(this));
  Send::RegisterMsg(SendType::SetHandSeate, BroadcastCallBack::Bind<&MainWindow::OnSetHandSeate>(this));
  Send::RegisterMsg(SendType::ShowFlyAd, BroadcastCallBack::Bind<&MainWindow::OnShowFlyAd>(this));
  Send::RegisterMsg(SendType::HideFlyAd, BroadcastCallBack::Bind<&MainWindow::OnHideFlyAd>(this));
  Send::RegisterMsg(SendType::ShowFlyMoneyFx, BroadcastCallBack::Bind<&MainWindow::OnShowFlyMoneyFx>(this));
  Send::RegisterMsg(SendType::UpdataDoubleSpeedTimeTip,
                    BroadcastCallBack::Bind<&MainWindow::OnUpdataDoubleSpeedTimeTip>(this));
  Send::RegisterMsg(SendType::ChangeScnen, BroadcastCallBack::Bind<&MainWindow::OnChangeScnen>(this));
  Send::RegisterMsg(SendType::ShowClickTip, BroadcastCallBack::Bind<&MainWindow::OnShowClickTip>(this));
  Send::RegisterMsg(SendType::HideClickTip, BroadcastCallBack::Bind<&MainWindow::OnHideClickTip>(this));
  Send::RegisterMsg(SendType::RefeshTutorial, BroadcastCallBack::Bind<&MainWindow::OnRefeshTutorial>(this));
  Send::RegisterMsg(SendType::RefLessNeedle, BroadcastCallBack::Bind<&MainWindow::OnRefLessNeedle>(this));
}

// The buttons are handled here and the bus in a separate method, because OnDestroy needs the
// second half alone.
void MainWindow::ClearMsg() {
  if (btnChangeYes) btnChangeYes->RemoveListener<&MainWindow::OnClickChangeWorldYes>(this);
  if (btnChangeNo) btnChangeNo->RemoveListener<&MainWindow::OnClickChangeWorldNo>(this);
  if (btnSetting) btnSetting->RemoveListener<&MainWindow::OnClickSetting>(this);
  if (btnStart) btnStart->RemoveListener<&MainWindow::OnClickStartTreat>(this);
  if (btnAddNeedle) btnAddNeedle->RemoveListener<&MainWindow::OnClickAddNeedle>(this);
  if (btnAdAddNeedle) btnAdAddNeedle->RemoveListener<&MainWindow::OnClickAdAddNeedle>(this);
  if (btnMergeNeedle) btnMergeNeedle->RemoveListener<&MainWindow::OnClickMergeNeedle>(this);
  if (btnAdMergeNeedle) btnAdMergeNeedle->RemoveListener<&MainWindow::OnClickAdMergeNeedle>(this);
  if (btnUpProfit) btnUpProfit->RemoveListener<&MainWindow::OnClickUpProfit>(this);
  if (btnAdUpProfit) btnAdUpProfit->RemoveListener<&MainWindow::OnClickAdUpProfit>(this);
  if (btnFlyAd) btnFlyAd->RemoveListener<&MainWindow::OnClickFlyAd>(this);
  if (btnAddLessNeedle) btnAddLessNeedle->RemoveListener<&MainWindow::OnClickLessNeedle>(this);
  UnregisterHandlers();
}

void MainWindow::UnregisterHandlers() {
  // At shutdown the bus can be gone before the window; then there is nothing left to take the
  // handlers off.
  if (!Send::HasInstance()) return;
  // Bind is given the same method and object as in InitMsg, since together they name the entry to
  // remove.
  Send::UnregisterMsg(SendType::ChangeBattleState, BroadcastCallBack::Bind<&MainWindow::OnChangeBattleState>(this));
  Send::UnregisterMsg(SendType::MoneyChange, BroadcastCallBack::Bind<&MainWindow::OnMoneyChange>(this));
  Send::UnregisterMsg(SendType::AddNeedle, BroadcastCallBack::Bind<&MainWindow::OnAddNeedle>(this));
  Send::UnregisterMsg(SendType::UpgradeIcome, BroadcastCallBack::Bind<&MainWindow::OnUpgradeIcome>(this));
  Send::UnregisterMsg(SendType::UpdataTreatProgress,
                      BroadcastCallBack::Bind<&MainWindow::OnUpdataTreatProgress>(this));
  Send::UnregisterMsg(SendType::UpdataNeedleCount, BroadcastCallBack::Bind<&MainWindow::OnUpdataNeedleCount>(this));
  Send::UnregisterMsg(SendType::ButtonAdUpdata, BroadcastCallBack::Bind<&MainWindow::OnButtonAdUpdata>(this));
  Send::UnregisterMsg(SendType::SetHandSeate, BroadcastCallBack::Bind<&MainWindow::OnSetHandSeate>(this));
  Send::UnregisterMsg(SendType::ShowFlyAd, BroadcastCallBack::Bind<&MainWindow::OnShowFlyAd>(this));
  Send::UnregisterMsg(SendType::HideFlyAd, BroadcastCallBack::Bind<&MainWindow::OnHideFlyAd>(this));
  Send::UnregisterMsg(SendType::ShowFlyMoneyFx, BroadcastCallBack::Bind<&MainWindow::OnShowFlyMoneyFx>(this));
  Send::UnregisterMsg(SendType::UpdataDoubleSpeedTimeTip,
                      BroadcastCallBack::Bind<&MainWindow::OnUpdataDoubleSpeedTimeTip>(this));
  Send::UnregisterMsg(SendType::ChangeScnen, BroadcastCallBack::Bind<&MainWindow::OnChangeScnen>(this));
  Send::UnregisterMsg(SendType::ShowClickTip, BroadcastCallBack::Bind<&MainWindow::OnShowClickTip>(this));
  Send::UnregisterMsg(SendType::HideClickTip, BroadcastCallBack::Bind<&MainWindow::OnHideClickTip>(this));
  Send::UnregisterMsg(SendType::RefeshTutorial, BroadcastCallBack::Bind<&MainWindow::OnRefeshTutorial>(this));
  Send::UnregisterMsg(SendType::RefLessNeedle, BroadcastCallBack::Bind<&MainWindow::OnRefLessNeedle>(this));
}

// A window destroyed while open (the end of a test world) takes its handlers off the bus; its
// buttons go with it.
void MainWindow::OnDestroy() {
  if (hasOpen) UnregisterHandlers();
}

void MainWindow::Update() {
  ClickTipController();
  // This tick runs on unscaled time, so it does not follow the game's time scale; the two feedback
  // steps after it use game time and slow down or stop with the game.
  WelcomeBack::Tick(plat::Time::unscaledDeltaTime());
  UpdateFeel(plat::Time::deltaTime());
  EndPriceFlash(plat::Time::deltaTime());
  // An ad becomes ready, or stops being ready, without a message.
  if (const bool ready = AdVariants(); ready != adVariantsShown_) {
    // The last answer is stored so that the three cards are redrawn on a change and not at every
    // frame.
    adVariantsShown_ = ready;
    RefreshAddNeedle();
    RefreshMergeNeedle();
    RefreshUpProfit();
  }
  // An offer whose conditions went away without a message (a granted needle that found no
  // empty slot resets the offer but announces nothing) does not stay up.
  if (IsActive(objAddLessNeedle)) {
    // Checked each frame while the offer is up, so only quick tests are made here.
    // RefreshLessNeedle then decides again from all its conditions, the level rule included, and
    // hides the offer.
    const AdMgr& ad = AdMgr::Instance();
    if (!ad.isShowAdLessNeedle || BattleMgr::Instance().battleState != BattleState::Treat ||
        !NeedleMgr::Instance().GetLockNeedle())
      RefreshLessNeedle();
  }
  // A merge won by an ad is tried again every frame until the hand is free and there is a set to
  // merge. No time limit applies, so the reward is kept however long that takes.
  if (freeMergePending_ && !SimulationHooks::IsHandBusy() && !NeedleMgr::Instance().GetMergeNeedle().empty()) {
    // Cleared before the merge, so that whatever the merge sets off finds the reward already spent
    // and cannot grant it twice.
    freeMergePending_ = false;
    NeedleMgr::Instance().MergeNeedle(true);
  }
}

// ---- Buttons ------------------------------------------------------------------------------------

// Not while a screen change runs (the map's own scene switch): the map would show the scene being
// left as the current one.
void MainWindow::OnClickChangeWorldYes() {
  // The mask's own active flag serves as the sign of a running screen change. In a layout without
  // a mask the map opens at once.
  if (traMask && traMask->sceneObject().activeSelf()) return;
  WindowMgr::Instance().OpenWindow<MapWindow>();
}

void MainWindow::OnClickChangeWorldNo() { HudTips::ShowMapLocked(); }

void MainWindow::OnClickSetting() { WindowMgr::Instance().OpenWindow<SettingWindow>(); }

// Only a waiting customer can be started: the button keeps listening through its slide-out, and
// a second tap would run the bed-in sequence twice.
void MainWindow::OnClickStartTreat() {
  if (BattleMgr::Instance().battleState != BattleState::Idle) return;
  BattleMgr::Instance().SwitchGoBed();
}

// A card the money does not cover still calls the model, which refuses; the card answers.
void MainWindow::OnClickAddNeedle() {
  // The shake means "not enough money", so it is left out on a full board, where the card reads
  // "Max" and money is not the obstacle. The test comes before AddNeedle, which may change both
  // the money and the price.
  if (NeedleMgr::Instance().GetLockNeedle() && !Record().IsEnoughMoneyAddNeedle())
    ShakeCard(objAddNeedle, txtAddNeedleMoney);
  // False asks for a paid needle; SuccessAdAddNeedle passes true for one won by an ad. The merge
  // and the income upgrade use their flag in the same way.
  NeedleMgr::Instance().AddNeedle(false);
}

// An ad is only worth watching when its reward can be granted.
void MainWindow::OnClickAdAddNeedle() {
  if (!NeedleMgr::Instance().GetLockNeedle()) return;
  RequestRewardAd(AdType::FreeAddNeedle, &MainWindow::SuccessAdAddNeedle);
}

void MainWindow::SuccessAdAddNeedle() { NeedleMgr::Instance().AddNeedle(true); }

void MainWindow::OnClickMergeNeedle() {
  // Tested before the merge for the same reason as in OnClickAddNeedle: afterwards the money and
  // the price may be different ones.
  if (!Record().IsEnoughMoneyMergeNeedle()) ShakeCard(objMergeNeedle, txtMergeNeedleMoney);
  NeedleMgr::Instance().MergeNeedle(false);
}

void MainWindow::OnClickAdMergeNeedle() {
  // One flag holds the waiting merge, so a second ad is refused while a first reward is still
  // unspent; otherwise two ads could end in a single merge.
  if (freeMergePending_ || NeedleMgr::Instance().GetMergeNeedle().empty()) return;
  RequestRewardAd(AdType::FreeMergeNeedle, &MainWindow::SuccessAdMergeNeedle);
}

// The hand may have taken a needle while the ad played: the merge waits for it.
void MainWindow::SuccessAdMergeNeedle() {
  // The set is looked up again, because the one that existed when the ad was asked for may have
  // changed since. In either case the reward is put off, not lost: Update carries it out later.
  if (SimulationHooks::IsHandBusy() || NeedleMgr::Instance().GetMergeNeedle().empty()) {
    freeMergePending_ = true;
    return;
  }
  NeedleMgr::Instance().MergeNeedle(true);
}

void MainWindow::OnClickUpProfit() {
  // Strictly more, so equal money does not shake the card: at a price of 100 and money of 100 the
  // upgrade is paid without a shake, although the face is still grey.
  if (Record().upgradeIcomeMoney > CurrencyMgr::Instance().Money()) ShakeCard(objUpProfit, txtUpProfitMoney);
  Record().UpgradeUpgradeIcome(false);
}

// This card has no slot or set to check first, so the ad is requested directly.
void MainWindow::OnClickAdUpProfit() { RequestRewardAd(AdType::FreeUpProfit, &MainWindow::SuccessUpProfit); }

// The record is fetched when the ad succeeds, not when the button was tapped, so the upgrade goes
// to the scene that is current at that moment.
void MainWindow::SuccessUpProfit() { Record().UpgradeUpgradeIcome(true); }

void MainWindow::OnClickFlyAd() {
  // The amount handed over is worked out at the tap: a needle speed of 2 gives 180 * 2 = 360. A
  // later change of speed does not alter it.
  if (FlyRewardWindow* w = FlyRewardWindow::InstanceOrReport())
    w->ShowWindow(curAdType, 180.0 * NeedleMgr::Instance().currentNeedleSpeed);
  // The flying ad goes away even when the reward window is missing, so the same offer cannot be
  // tapped again.
  HideFlyAd();
}

void MainWindow::OnClickLessNeedle() {
  // The offered needle is one level below the best one: with a best level of 5 it is level 4.
  // RefreshLessNeedle picks its picture by the same rule, so the two have to change together.
  if (AcupunctureWindow* w = AcupunctureWindow::InstanceOrReport()) w->ShowWindow(Record().MaxNeedleLevel() - 1);
}

// The reward lives with the window's request: a window that is gone grants nothing.
void MainWindow::RequestRewardAd(AdType type, void (MainWindow::*success)()) {
  // One flow serves the three purchase ads. The member pointer says which reward to grant, and it
  // is called on this window once the ad reports success.
  ad_.Show(type, [this, success] { (this->*success)(); });
}

// ---- Message handlers ---------------------------------------------------------------------------

void MainWindow::OnMoneyChange(const Payload&) {
  // The money decides the face and the ad button of all three purchases, so each card is redrawn
  // along with the label.
  RefreshMoney();
  RefreshAddNeedle();
  RefreshMergeNeedle();
  RefreshUpProfit();
}

void MainWindow::OnAddNeedle(const Payload&) {
  // A new needle changes the count, may take the last free slot and may raise the best level, on
  // which the needle offer depends.
  RefreshNeedleCount();
  RefreshAddNeedle();
  RefreshLessNeedle();
}

void MainWindow::OnUpgradeIcome(const Payload&) { RefreshUpProfit(); }

void MainWindow::OnUpdataTreatProgress(const Payload& objs) {
  // The pointer form of any_cast gives null on a type mismatch instead of throwing. The type must
  // match exactly: a progress sent as a double or an int ends in the error below, as an empty
  // payload does.
  const float* fill = objs.empty() ? nullptr : std::any_cast<float>(&objs[0]);
  if (!fill) {
    plat::Log::Error("MainWindow: UpdataTreatProgress without a float progress");
    return;
  }
  if (imgProgressFill) imgProgressFill->SetFillAmount(*fill);
  // Called at each progress message, even in a layout without a progress bar; HudTips itself sees
  // to it that the tip shows once per treatment.
  tips_.OnTreatStep();
}

// A merge empties two slots: the add label must leave "Max" too.
void MainWindow::OnUpdataNeedleCount(const Payload&) {
  RefreshNeedleCount();
  RefreshAddNeedle();
  RefreshMergeNeedle();
  RefreshLessNeedle();
}

void MainWindow::OnButtonAdUpdata(const Payload&) {
  RefreshAddNeedle();
  RefreshMergeNeedle();
  RefreshUpProfit();
}

void MainWindow::OnSetHandSeate(const Payload&) {
  // The delayed call can come after the window has been destroyed, so it holds a handle instead of
  // the bare pointer. It also checks hasOpen, because a closed window may still exist.
  const plat::Handle<MainWindow> self = HandleAs(this);
  // Whether the hand is busy is read when the delay of 0.1 seconds is over, not when the message
  // arrives, and that answer decides whether the merge card shows.
  ToolMgr::Instance().DelayCallBack(
      [self] {
        if (MainWindow* w = self.get(); w && w->hasOpen) w->RefreshMergeNeedle();
      },
      0.1f);
}

void MainWindow::OnUpdataDoubleSpeedTimeTip(const Payload&) { RefreshDoubleSpeedTime(); }

void MainWindow::OnChangeScnen(const Payload&) { Refresh(); }

void MainWindow::OnShowClickTip(const Payload&) { SetActive(objClickTip, true); }

void MainWindow::OnHideClickTip(const Payload&) { SetActive(objClickTip, false); }

void MainWindow::OnRefeshTutorial(const Payload&) {
  // RefreshMergeNeedle can itself move the tutorial on. The map buttons and the start hand are set
  // after it, so they follow the step that holds by then.
  RefreshAddNeedle();
  RefreshMergeNeedle();
  RefreshChangeWord();
  ApplyStartHand();
}

void MainWindow::OnRefLessNeedle(const Payload&) { RefreshLessNeedle(); }

// ---- Refresh rules ------------------------------------------------------------------------------

void MainWindow::Refresh() {
  // Snapped before RefreshMoney, so a HUD just opened, or one in a new scene, starts at the real
  // amount instead of counting up to it from an old one.
  counter_.Snap(CurrencyMgr::Instance().Money());
  // Back to the field's initial value, so no speed shown earlier is carried over.
  shownSpeed_ = -1;
  RefreshLessNeedle();
  // No animation and no follow-up: a refresh sets the panel's state without driving any step of
  // the treatment cycle.
  ButtomHideAnimation(false, nullptr);
  RefreshChangeWord();
  RefreshMoney();
  RefreshNeedleCount();
  // The bar starts empty, and the next progress message fills it. It is set here because no
  // manager is asked for the progress.
  if (imgProgressFill) imgProgressFill->SetFillAmount(0.0f);
  RefreshAddNeedle();
  RefreshMergeNeedle();
  RefreshUpProfit();
  RefreshDoubleSpeedTime();
}


void MainWindow::RefreshNeedleCount() {
  // The current count over the limit in the scene's record: 4 needles with a limit of 9 read
  // "4/9".
  SetText(txtNeedleText, fmt::format("{0}/{1}", NeedleMgr::Instance().currentNeedleCount, Record().needleMaxCount));
}

void MainWindow::RefreshAddNeedle() {
  const BattleInfo& record = Record();
  const double price = record.addNeedleMoney;
  const bool enough = record.IsEnoughMoneyAddNeedle();
  const bool slot = NeedleMgr::Instance().GetLockNeedle() != nullptr;
  // The missing slot is tested first, so a full board reads "Max" on a grey face however much
  // money there is. With a slot, a price of exactly 0 reads "Free", and any other price is shown
  // as a shortened number with its coin.
  if (!slot) SetFace(addFace_, false, "Max", false);
  else if (price == 0) SetFace(addFace_, enough, "Free", false);
  else SetFace(addFace_, enough, ToolMgr::Instance().ACNum(price, false, 3), true);
  // Offered as the way out when money is the only obstacle. On a full board it stays hidden, since
  // the needle would have no slot to go to.
  SetActive(objAdAddNeedle, !enough && slot && AdVariants());
  // The hand never points at a card the money does not cover; the tutorial's line says why.
  SetActive(objAddNeedleHand, IsTutorial(TutorialType::ClickAddNeedle) && enough && slot);
}

void MainWindow::RefreshMergeNeedle() {
  const BattleInfo& record = Record();
  const double price = record.mergeNeedleMoney;
  const bool enough = record.IsEnoughMoneyMergeNeedle();
  // Three alike, or a pair on a full board: the same card.
  const bool possible = !NeedleMgr::Instance().GetMergeNeedle().empty() && !SimulationHooks::IsHandBusy();
  // The whole card disappears when there is nothing to merge or the hand is busy. The lines below
  // still set its parts, so they are up to date when it comes back.
  SetActive(objMergeNeedle, possible);
  // The first possible merge ends the tutorial's waiting step. The test of the step keeps later
  // refreshes from moving the tutorial on again.
  if (possible && IsTutorial(TutorialType::IdleMergerNeedle)) TutorialMgr::Instance().NextTutorial();
  if (price == 0) SetFace(mergeFace_, enough, "Free", false);
  else SetFace(mergeFace_, enough, ToolMgr::Instance().ACNum(price, false, 3), true);
  // Whether a merge is possible is not tested here, because this button lies inside the card and
  // is hidden with it.
  SetActive(objAdMergeNeedle, !enough && AdVariants());
  // The step is read after the advance above, so the hand can appear in the same refresh.
  SetActive(objMergeNeedleHand, IsTutorial(TutorialType::ClickMergerNeedle));
}

// Yes only when the price is strictly below the money, although a paid upgrade accepts equal
// money: the face reads grey at the exact price.
void MainWindow::RefreshUpProfit() {
  const double price = Record().upgradeIcomeMoney;
  const double money = CurrencyMgr::Instance().Money();
  // At a price of 100, money of 100 gives the grey face and, if an ad can play, the free variant;
  // money of 101 gives the bright face and hides that variant.
  const bool yes = price < money;
  if (price == 0) SetFace(upFace_, yes, "Free", false);
  else SetFace(upFace_, yes, ToolMgr::Instance().ACNum(price, false, 3), true);
  SetActive(objAdUpProfit, !(price < money) && AdVariants());
}

void MainWindow::RefreshChangeWord() {
  const BattleState state = BattleMgr::Instance().battleState;
  // The map opens once the tutorial is over and while no treatment runs, which means in the GoIdle
  // or Idle state.
  const bool yes = IsTutorial(TutorialType::End) && (state == BattleState::GoIdle || state == BattleState::Idle);
  // The two buttons take opposite values, so one of them is up at any time. The locked one still
  // takes taps, to explain why the map is closed.
  SetActive(objChangeYesBtn, yes);
  SetActive(objChangeNoBtn, !yes);
}

void MainWindow::RefreshLessNeedle() {
  const int maxLevel = Record().MaxNeedleLevel();
  // All four conditions must hold. A best level of 3 is the lowest that counts, so the offered
  // needle, one level below, is at least level 2.
  const bool shown = AdMgr::Instance().isShowAdLessNeedle && BattleMgr::Instance().battleState == BattleState::Treat &&
                     NeedleMgr::Instance().GetLockNeedle() != nullptr && maxLevel >= 3;
  SetActive(objAddLessNeedle, shown);
  if (!shown) return;
  // The picture of the offered level, MaxNeedleLevel - 1; a layout with fewer pictures shows none.
  const int index = maxLevel - 2;
  // The list starts at 0 for level 1: a best level of 5 offers level 4, whose picture is at index
  // 3. With a best level of 3 or more the index is at least 1, so it is the upper bound that can
  // fail.
  const bool fits = index >= 0 && index < static_cast<int>(objLessNeedleImage.size());
  if (!fits)
    plat::Log::Error(fmt::format("ui/Win_MainWindow: no needle offer picture {} (the layout has {})", index,
                                 objLessNeedleImage.size()));
  // Every picture is set, not just the wanted one, so the picture of an earlier offer is switched
  // off. If none fits, all go dark while the offer itself stays up.
  for (std::size_t i = 0; i < objLessNeedleImage.size(); ++i)
    objLessNeedleImage[i]->SetActive(fits && static_cast<int>(i) == index);
}

// The hand points at the start button during the ClickStart step and is hidden at any other; it is
// read afresh, so calling this again does no harm.
void MainWindow::ApplyStartHand() { SetActive(objStartHand, IsTutorial(TutorialType::ClickStart)); }
