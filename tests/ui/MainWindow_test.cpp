// The HUD's layout, refresh rules and buttons.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/fx/ParticleEffect.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "simulation/MyAdManager.h"
#include "ui/AcupunctureWindow.h"
#include "ui/FlyRewardWindow.h"
#include "ui/HudTestFixture.h"
#include "ui/UIRootTwoD.h"

namespace {

using plat::LogLevel;

class MainWindowTest : public HudTest {
 protected:
  // Errors other than the pictures the atlas does not have yet.
  std::vector<std::string> LayoutErrors() const {
    std::vector<std::string> out;
    for (const auto& l : log.Lines())
      if (l.level == LogLevel::Error && l.text.find("Load_UISprite") == std::string::npos &&
          l.text.find("Sprite is null") == std::string::npos)
        out.push_back(l.text);
    return out;
  }
  // Fills slots 1..n with placed needles of `level`, without a message.
  static void Fill(int n, int level) {
    for (int s = 1; s <= n; ++s) Slot(s).SetLevel(level);
    NeedleMgr::Instance().RefData();
    PlaceNeedles();
  }
  static void AdButtons(bool on) { AdMgr::Instance().isShowAdButton = on; }
  static void Money(double money, bool adButtons) {
    AdButtons(adButtons);
    SetMoney(money);
  }
  using SimFixture::Money;
  // One needle bought (the next costs 5), then the money.
  static void OneAdded(double money, bool adButtons) {
    Fill(1, 1);
    Record().UpdataAddNeedleCount();
    Money(money, adButtons);
  }
  // A fresh install with the HUD open again; the old HUD goes with its world.
  void Reboot() {
    plat::SceneObject::Destroy(&hud->sceneObject());
    plat::PreferenceStore::Main().DeleteAll();
    Restart();
    OpenHud();
  }
  bool FaceIs(const plat::ui::Image* face, const plat::ui::Shadow* shadow, bool yes) const {
    return face && shadow && face->color == Hex(yes ? MainWindow::Btn_Yes_Color : MainWindow::Btn_No_Color) &&
           shadow->color == Hex(yes ? MainWindow::Sha_Yes_Color : MainWindow::Sha_No_Color);
  }
};

TEST_F(MainWindowTest, LayoutHasEveryWidgetAndOpensAsTheHud) {
  EXPECT_EQ(LayoutErrors(), std::vector<std::string>{});
  const std::vector<const void*> widgets = {
      hud->objTop, hud->traMoneIcon, hud->txtMoney, hud->txtNeedleText, hud->objChangeYesBtn, hud->objChangeNoBtn,
      hud->btnChangeYes, hud->promovePoint, hud->prohidePoint, hud->mainmovePoint, hud->mainhidePoint,
      hud->objBottom, hud->objPlane, hud->objStartBtn, hud->btnStart, hud->objStartHand, hud->objAddNeedle,
      hud->btnAddNeedle, hud->imgAddNeedleBg, hud->shaAddNeedleBg, hud->txtAddNeedleMoney, hud->objAdAddNeedle,
      hud->btnAdAddNeedle, hud->objAddNeedleHand, hud->objMergeNeedle, hud->btnMergeNeedle, hud->imgMergeNeedleBg,
      hud->shaMergeNeedleBg, hud->txtMergeNeedleMoney, hud->objAdMergeNeedle, hud->btnAdMergeNeedle,
      hud->objMergeNeedleHand, hud->objUpProfit, hud->btnUpProfit, hud->imgUpProfitBg, hud->shaUpProfitBg,
      hud->txtUpProfitMoney, hud->objAdUpProfit, hud->btnAdUpProfit, hud->objBoost, hud->txtBoostTime,
      hud->objProgress, hud->imgProgressFill, hud->traMask, hud->objFlyAd, hud->btnFlyAd, hud->objSpeedAd,
      hud->objMoneyAd, hud->objClickTip, hud->retRoot, hud->traClickPar, hud->parClick, hud->objAddLessNeedle,
      hud->btnAddLessNeedle};
  for (std::size_t i = 0; i < widgets.size(); ++i) EXPECT_NE(widgets[i], nullptr) << "widget " << i;
  ASSERT_EQ(hud->objLessNeedleImage.size(), 9u);
  EXPECT_EQ(hud->objLessNeedleImage[0]->name(), "Needle_1");
  EXPECT_EQ(hud->objLessNeedleImage[8]->name(), "Needle_9");
  EXPECT_EQ(hud->sceneObject().name(), "Win_MainWindow");
  EXPECT_EQ(&hud->sceneObject().parent()->transform(), UIRootTwoD::Instance()->normalCanvas());
  EXPECT_EQ(WindowMgr::Instance().openList, std::vector<std::string>{"MainWindow"});

  // What the player sees on a fresh install, before the first customer: money and needles, no
  // panel, mask, flying ad, hint or boost.
  EXPECT_EQ(Label(hud->txtMoney), "0");
  EXPECT_EQ(Label(hud->txtNeedleText), "0/12");
  for (const plat::SceneObject* hidden : {hud->objBottom, hud->objProgress, &hud->traMask->sceneObject(),
                                          hud->objFlyAd, hud->objClickTip, hud->objBoost, hud->objAddLessNeedle})
    EXPECT_FALSE(Shown(hidden)) << hidden->name();
  EXPECT_EQ(hud->imgProgressFill->fillAmount, 0.0f);
}

// The purchase faces, table-driven: label, yes/no colours and the ad variant.
struct FaceCase {
  const char* name;
  std::function<void()> setup;
  const char* add;
  bool addYes;
  bool addAd;
  const char* income;
  bool incomeYes;
  bool incomeAd;
};

TEST_F(MainWindowTest, PurchaseFacesFollowPricesMoneyAndSlots) {
  const FaceCase cases[] = {
      {"fresh scene: first needle free", [] {}, "Free", true, false, "100", false, false},
      {"short of the add price, no ad variants yet", [] { OneAdded(4, false); }, "5", false, false, "100", false, false},
      {"short of the add price, ad variants on", [] { OneAdded(4, true); }, "5", false, true, "100", false, true},
      {"exactly the add price is enough", [] { OneAdded(5, false); }, "5", true, false, "100", false, false},
      // Equal money buys the upgrade, yet its face stays grey and its ad shows: the strict test.
      {"exactly the income price", [] { Money(100, true); }, "Free", true, false, "100", false, true},
      {"above the income price", [] { Money(101, true); }, "Free", true, false, "100", true, false},
      {"every slot filled: Max, grey, no ad",
       [] {
         Fill(12, 1);
         Money(1e9, true);
       },
       "Max", false, false, "100", true, false},
  };
  for (const FaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Reboot();
    c.setup();
    hud->Refresh();
    EXPECT_EQ(Label(hud->txtAddNeedleMoney), c.add);
    EXPECT_TRUE(FaceIs(hud->imgAddNeedleBg, hud->shaAddNeedleBg, c.addYes));
    EXPECT_EQ(Shown(hud->objAdAddNeedle), c.addAd);
    EXPECT_EQ(Label(hud->txtUpProfitMoney), c.income);
    EXPECT_TRUE(FaceIs(hud->imgUpProfitBg, hud->shaUpProfitBg, c.incomeYes));
    EXPECT_EQ(Shown(hud->objAdUpProfit), c.incomeAd);
  }
}

TEST_F(MainWindowTest, GreyFaceIsFlatterAndStillBuys) {
  ShowPanel(BattleState::Treat);
  SetMoney(100);  // exactly the first upgrade
  const glm::vec2 grey = hud->shaUpProfitBg->distance;
  SetMoney(101);
  const glm::vec2 yes = hud->shaUpProfitBg->distance;
  EXPECT_LT(std::abs(grey.y), std::abs(yes.y));
  SetMoney(100);
  Tap(hud->btnUpProfit->sceneObject().Find("imgBtn"));  // the grey face
  EXPECT_EQ(Record().UpgradeIcomeCount(), 1);
  EXPECT_EQ(Money(), 0);
  EXPECT_EQ(Label(hud->txtUpProfitMoney), "400");
}

TEST_F(MainWindowTest, AdVariantsAppearOnlyWithButtonAdUpdata) {
  Fill(3, 3);  // the global level that starts the ad timers
  NeedleMgr::Instance().maxNeedleLevel = 3;
  Record().UpdataAddNeedleCount();
  SetMoney(0);
  for (int i = 0; i < 14 * 60; ++i) {
    plat::Time::BeginFrame(kStep);
    AdMgr::Instance().Updata();
  }
  EXPECT_FALSE(Shown(hud->objAdAddNeedle));
  EXPECT_EQ(bus.Count(SendType::ButtonAdUpdata), 0);
  for (int i = 0; i < 61 && bus.Count(SendType::ButtonAdUpdata) == 0; ++i) {
    plat::Time::BeginFrame(kStep);
    AdMgr::Instance().Updata();
  }
  ASSERT_EQ(bus.Count(SendType::ButtonAdUpdata), 1);
  EXPECT_TRUE(Shown(hud->objAdAddNeedle));  // refreshed by that message alone
  EXPECT_TRUE(Shown(hud->objAdUpProfit));
}

// A "FREE" badge only while an ad can play: one that could only say "no video" is not offered.
TEST_F(MainWindowTest, AdVariantsShowOnlyWhileARewardedAdIsReady) {
  ShowPanel(BattleState::Treat);
  Record().UpdataAddNeedleCount();  // the first add is free, and free needs no ad
  SetMoney(0);
  AdMgr::Instance().isShowAdButton = true;
  SetAds(LocalAdLayer::Mode::None);
  Send::SendMsg(SendType::ButtonAdUpdata);
  Advance(kStep);
  EXPECT_FALSE(Shown(hud->objAdAddNeedle));
  EXPECT_FALSE(Shown(hud->objAdUpProfit));

  // Ready again: the badges come back with no message, at the next frame.
  SetAds(LocalAdLayer::Mode::Ready);
  Advance(kStep);
  EXPECT_TRUE(Shown(hud->objAdAddNeedle));
  EXPECT_TRUE(Shown(hud->objAdUpProfit));

  // One watched: the next ad is still loading, the badges go until it is.
  Tap(hud->btnAdUpProfit);
  EXPECT_FALSE(AdLayer::Current().IsRewardADReady());
  Advance(kStep);
  EXPECT_FALSE(Shown(hud->objAdAddNeedle));
  Advance(static_cast<float>(LocalAdLayer::kRewardViewSeconds + LocalAdLayer::kReloadSeconds) + 0.5f);
  EXPECT_TRUE(Shown(hud->objAdAddNeedle));
}

TEST_F(MainWindowTest, MergeGroupWaitsForThePlacedNeedlesAndTheHand) {
  Fill(2, 1);
  hud->Refresh();
  EXPECT_FALSE(Shown(hud->objMergeNeedle));
  Fill(3, 1);
  handBusy = true;
  hud->Refresh();
  EXPECT_FALSE(Shown(hud->objMergeNeedle));  // the hand carries a needle
  handBusy = false;
  Send::SendMsg(SendType::SetHandSeate);
  Advance(0.05f);
  EXPECT_FALSE(Shown(hud->objMergeNeedle));
  Advance(0.07f);
  EXPECT_TRUE(Shown(hud->objMergeNeedle));  // 0.1 s after the hand's word
  EXPECT_EQ(Label(hud->txtMergeNeedleMoney), "Free");
  EXPECT_TRUE(FaceIs(hud->imgMergeNeedleBg, hud->shaMergeNeedleBg, true));

  Record().UpdataMergeNeedleCount();  // next merge 300
  AdButtons(true);
  SetMoney(299);
  EXPECT_EQ(Label(hud->txtMergeNeedleMoney), "300");
  EXPECT_TRUE(FaceIs(hud->imgMergeNeedleBg, hud->shaMergeNeedleBg, false));
  EXPECT_TRUE(Shown(hud->objAdMergeNeedle));
}

TEST_F(MainWindowTest, TutorialHandsAndTheMergeStep) {
  struct Case {
    TutorialType step;
    bool start, add, merge;
  };
  for (const Case c : {Case{TutorialType::ClickStart, true, false, false},
                       Case{TutorialType::ClickAddNeedle, false, true, false},
                       Case{TutorialType::ClickMergerNeedle, false, false, true}}) {
    TutorialMgr::Instance().SetTutorialProgress(static_cast<int>(c.step));
    Send::SendMsg(SendType::RefeshTutorial);
    EXPECT_EQ(hud->objStartHand->activeSelf(), c.start);
    EXPECT_EQ(hud->objAddNeedleHand->activeSelf(), c.add);
    EXPECT_EQ(hud->objMergeNeedleHand->activeSelf(), c.merge);
  }
  // Waiting for a merge ends at the refresh that finds one.
  TutorialMgr::Instance().SetTutorialProgress(static_cast<int>(TutorialType::IdleMergerNeedle));
  Fill(3, 1);
  Send::SendMsg(SendType::UpdataNeedleCount);
  EXPECT_EQ(TutorialMgr::Instance().TutorialProgress(), static_cast<int>(TutorialType::ClickMergerNeedle));
  EXPECT_TRUE(hud->objMergeNeedleHand->activeSelf());
}

TEST_F(MainWindowTest, MapFaceOnlyBetweenTreatmentsAfterTheTutorial) {
  struct Case {
    TutorialType step;
    BattleState state;
    bool active;
  };
  for (const Case c : {Case{TutorialType::End, BattleState::Idle, true}, Case{TutorialType::End, BattleState::GoIdle, true},
                       Case{TutorialType::End, BattleState::Treat, false},
                       Case{TutorialType::End, BattleState::TreatEnd, false},
                       Case{TutorialType::ClickMergerNeedle, BattleState::Idle, false}}) {
    TutorialMgr::Instance().SetTutorialProgress(static_cast<int>(c.step));
    BattleMgr::Instance().battleState = c.state;
    hud->RefreshChangeWord();
    EXPECT_EQ(hud->objChangeYesBtn->activeSelf(), c.active);
    EXPECT_EQ(hud->objChangeNoBtn->activeSelf(), !c.active);
  }
}

TEST_F(MainWindowTest, NeedleOfferShowsThePictureOfTheOfferedLevel) {
  AdMgr::Instance().isShowAdLessNeedle = true;
  BattleMgr::Instance().battleState = BattleState::Treat;
  Record().SetMaxNeedleLevel(2);
  Send::SendMsg(SendType::RefLessNeedle);
  EXPECT_FALSE(Shown(hud->objAddLessNeedle));

  Record().SetMaxNeedleLevel(5);
  Send::SendMsg(SendType::RefLessNeedle);
  ASSERT_TRUE(Shown(hud->objAddLessNeedle));
  for (std::size_t i = 0; i < hud->objLessNeedleImage.size(); ++i)
    EXPECT_EQ(hud->objLessNeedleImage[i]->activeSelf(), i == 3) << i;  // the fourth picture
  Tap(hud->btnAddLessNeedle);
  ASSERT_NE(AcupunctureWindow::Instance(), nullptr);
  EXPECT_EQ(AcupunctureWindow::Instance()->level, 4);
  EXPECT_TRUE(IsOpen("AcupunctureWindow"));

  // No empty slot, or outside a treatment: no offer.
  Fill(12, 1);
  Send::SendMsg(SendType::RefLessNeedle);
  EXPECT_FALSE(Shown(hud->objAddLessNeedle));
}

TEST_F(MainWindowTest, NeedleOfferPictureBeyondAShortLayoutShowsNone) {
  AdMgr::Instance().isShowAdLessNeedle = true;
  BattleMgr::Instance().battleState = BattleState::Treat;
  Record().SetMaxNeedleLevel(9);
  hud->objLessNeedleImage.resize(3);  // a layout with three pictures
  Send::SendMsg(SendType::RefLessNeedle);
  EXPECT_TRUE(Shown(hud->objAddLessNeedle));
  for (const plat::SceneObject* p : hud->objLessNeedleImage) EXPECT_FALSE(p->activeSelf());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no needle offer picture 7 (the layout has 3)"));
}

TEST_F(MainWindowTest, StaleOfferAndMaxAreRefreshed) {
  // A granted needle that found no slot resets the offer without a message: it goes next frame.
  AdMgr::Instance().isShowAdLessNeedle = true;
  BattleMgr::Instance().battleState = BattleState::Treat;
  Record().SetMaxNeedleLevel(4);
  Send::SendMsg(SendType::RefLessNeedle);
  ASSERT_TRUE(Shown(hud->objAddLessNeedle));
  Fill(12, 1);
  AdMgr::Instance().RefsetAdLessNeedle();
  NeedleMgr::Instance().DesignateAddNeedle(3);  // adds nothing, says nothing
  Advance(kStep);
  EXPECT_FALSE(Shown(hud->objAddLessNeedle));

  // A merge empties two slots: "Max" gives way to the price.
  Send::SendMsg(SendType::MoneyChange);
  ASSERT_EQ(Label(hud->txtAddNeedleMoney), "Max");
  bus.Clear();
  NeedleMgr::Instance().MergeNeedle(true);
  auto done = PayloadAt<std::function<void()>>(bus.Last(SendType::MergeNeedle), 1);
  done();
  EXPECT_EQ(Label(hud->txtNeedleText), "10/12");
  EXPECT_EQ(Label(hud->txtAddNeedleMoney), "Free");
}

TEST_F(MainWindowTest, ButtonsCallTheirOperations) {
  ShowPanel(BattleState::Treat);
  SetMoney(1000);
  Tap(hud->btnAddNeedle);
  EXPECT_EQ(SlotLevels()[0], 1);
  EXPECT_EQ(Label(hud->txtNeedleText), "1/12");
  Fill(3, 1);
  hud->RefreshMergeNeedle();
  Tap(hud->btnMergeNeedle);
  EXPECT_EQ(Record().MergeNeedleCount(), 1);
  Tap(hud->btnUpProfit);
  EXPECT_EQ(Record().UpgradeIcomeCount(), 1);

  // The map, offered between treatments after the tutorial.
  BattleMgr::Instance().battleState = BattleState::Idle;
  TutorialMgr::Instance().SetTutorialProgress(static_cast<int>(TutorialType::End));
  hud->RefreshChangeWord();
  Tap(hud->btnChangeYes);
  EXPECT_TRUE(IsOpen("MapWindow"));
  WindowMgr::Instance().CloseWindow("MapWindow");
  Advance(0.5f);

  // The gear in the top bar, at any time: the only way to the sound switches on a phone.
  BattleMgr::Instance().battleState = BattleState::Treat;
  Tap(hud->btnSetting);
  EXPECT_TRUE(IsOpen("SettingWindow"));
}

TEST_F(MainWindowTest, RewardedAdButtonsGrantOnceAfterTheAd) {
  Fill(1, 1);
  Record().UpdataAddNeedleCount();
  AdButtons(true);
  SetMoney(0);
  ShowPanel(BattleState::Treat);
  ASSERT_TRUE(Shown(hud->objAdAddNeedle));

  SetAds(LocalAdLayer::Mode::None);
  Tap(hud->btnAdAddNeedle);
  EXPECT_TRUE(IsOpen("NimboMsgTipWindow"));
  Advance(3.0f);
  EXPECT_EQ(NeedleMgr::Instance().currentNeedleCount, 1);

  SetAds(LocalAdLayer::Mode::Fail);
  Tap(hud->btnAdAddNeedle);
  Advance(3.0f);
  EXPECT_EQ(NeedleMgr::Instance().currentNeedleCount, 1);
  EXPECT_FALSE(hud->adPending());  // a failed ad frees the buttons

  SetAds(LocalAdLayer::Mode::Ready);
  Tap(hud->btnAdAddNeedle);
  Tap(hud->btnAdAddNeedle);  // a second tap during the ad
  Tap(hud->btnAdUpProfit);   // another ad button during it
  EXPECT_TRUE(hud->adPending());
  Advance(3.0f);
  EXPECT_EQ(NeedleMgr::Instance().currentNeedleCount, 2);
  EXPECT_EQ(Record().UpgradeIcomeCount(), 0);
  EXPECT_EQ(Money(), 0);  // free
}

TEST_F(MainWindowTest, AdMergeWaitsForTheHand) {
  SetMoney(0);
  Record().UpdataMergeNeedleCount();  // a paid merge now costs 300
  AdButtons(true);
  SetAds(LocalAdLayer::Mode::Ready);
  Fill(3, 1);
  ShowPanel(BattleState::Treat);
  ASSERT_TRUE(Shown(hud->objAdMergeNeedle));
  // One needle no longer placed: no merge to win, so no ad to watch.
  Slot(1).isGetMoney = false;
  Tap(hud->btnAdMergeNeedle);
  EXPECT_FALSE(hud->adPending());
  Slot(1).isGetMoney = true;
  Tap(hud->btnAdMergeNeedle);
  ASSERT_TRUE(hud->adPending());
  handBusy = true;  // the hand took a needle while the ad played
  Advance(2.0f);
  EXPECT_EQ(Record().MergeNeedleCount(), 1);
  EXPECT_TRUE(hud->freeMergePending());
  handBusy = false;
  Advance(kStep);
  EXPECT_EQ(Record().MergeNeedleCount(), 2);
  EXPECT_FALSE(hud->freeMergePending());
  EXPECT_EQ(Money(), 0);
}

TEST_F(MainWindowTest, ListenersStayOnePerButtonOverReopens) {
  for (int i = 0; i < 3; ++i) {
    WindowMgr::Instance().CloseWindow<MainWindow>();
    OpenHud();
  }
  ShowPanel(BattleState::Treat);
  for (const plat::ui::Button* b : {hud->btnStart, hud->btnAddNeedle, hud->btnAdAddNeedle, hud->btnMergeNeedle,
                                    hud->btnAdMergeNeedle, hud->btnUpProfit, hud->btnAdUpProfit, hud->btnFlyAd,
                                    hud->btnChangeYes, hud->btnAddLessNeedle})
    EXPECT_EQ(b->listenerCount(), 1u) << b->sceneObject().name();
  EXPECT_EQ(Send::Instance().HandlerCount(SendType::MoneyChange), 2u);  // the HUD and the recorder
  SetMoney(10);
  Tap(hud->btnAddNeedle);
  EXPECT_EQ(NeedleMgr::Instance().currentNeedleCount, 1);
  Tap(hud->btnAddNeedle);
  EXPECT_EQ(Money(), 5);  // one payment per tap
}

}  // namespace
