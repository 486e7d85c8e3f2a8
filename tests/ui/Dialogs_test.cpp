#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/boot/CoDelegator.h"
#include "frame/save/LocalSave.h"
#include "frame/util/ToolMgr.h"
#include "platform/anim/Animator.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/SoundMgr.h"
#include "ui/AcupunctureWindow.h"
#include "ui/DialogTestWorld.h"
#include "ui/FlyRewardWindow.h"
#include "ui/MapWindow.h"
#include "ui/NewNeedleWindow.h"
#include "ui/NimboMsgTipWindow.h"
#include "ui/RateWindow.h"
#include "ui/SettingWindow.h"
#include "ui/WelcomeBack.h"

namespace {

using plat::LogLevel;

class DialogsTest : public DialogTest {
 protected:
  static NimboMsgTipWindow& Tip() { return *NimboMsgTipWindow::Instance(); }
  static AcupunctureWindow& Offer() { return *AcupunctureWindow::Instance(); }
  static NewNeedleWindow& NewLevel() { return *NewNeedleWindow::Instance(); }
  static float PanelScale() { return Tip().m_anim->transform().localScale().x; }
  static std::size_t ClosingRoutines() { return CoDelegator::Instance()->host().runningCount(); }

  // The index of the one active picture, -1 for none, -2 for more than one.
  static int ActivePicture(const std::vector<plat::SceneObject*>& pictures) {
    int found = -1;
    for (std::size_t i = 0; i < pictures.size(); ++i)
      if (pictures[i]->activeSelf()) found = found == -1 ? static_cast<int>(i) : -2;
    return found;
  }
  static void FillEverySlot() {
    for (auto& [slot, info] : NeedleMgr::Instance().currentNeedleInfoDic) info->SetLevel(1);
  }
  static int CountLevel(int level) {
    int n = 0;
    for (int l : SlotLevels()) n += l == level;
    return n;
  }
};

// ---- The tip --------------------------------------------------------------------------------

TEST_F(DialogsTest, TipShowsTheLanguageTextAndClosesItselfAfterTwoSeconds) {
  Tip().ShowNoAdTip();
  ASSERT_TRUE(IsOpen("NimboMsgTipWindow"));
  const std::string& text = LanguageMgr::Instance().GetText(NimboMsgTipWindow::kNoAdTip);
  EXPECT_NE(text, NimboMsgTipWindow::kNoAdTip) << "the table has a text for the key";
  EXPECT_EQ(Tip().txtTitle->text(), text);

  Run(1.4f);
  EXPECT_FALSE(Tip().IsClosing());
  EXPECT_FLOAT_EQ(PanelScale(), 1.0f);  // popped in and holding
  Run(0.2f);
  EXPECT_TRUE(Tip().IsClosing());
  EXPECT_TRUE(Tip().m_anim->IsInState("Close"));
  Run(0.2f);  // 1.8 s: the panel is visibly on its way out
  EXPECT_GT(PanelScale(), 0.0f);
  EXPECT_LT(PanelScale(), 1.0f);
  Run(0.15f);
  EXPECT_TRUE(IsOpen("NimboMsgTipWindow"));
  Run(0.15f);  // 2.1 s
  EXPECT_FALSE(IsOpen("NimboMsgTipWindow"));
  EXPECT_FALSE(Tip().sceneObject().activeSelf());
  EXPECT_FALSE(Tip().coDelay.IsValid());
  EXPECT_TRUE(WindowMgr::Instance().openList.empty());  // the camera drag and the tap boost come back
}

TEST_F(DialogsTest, TapOnTheTipClosesItHalfASecondAfterTheNextFrame) {
  Tip().ShowNoAdTip();
  Run(0.3f);
  Tap(Tip().btnClose);
  Run(kStep);
  EXPECT_TRUE(Tip().IsClosing());
  Tap(Tip().btnClose);  // during the closing: nothing more
  Run(0.45f);
  EXPECT_TRUE(IsOpen("NimboMsgTipWindow"));
  Run(0.1f);
  EXPECT_FALSE(IsOpen("NimboMsgTipWindow"));
}

TEST_F(DialogsTest, SecondRequestOnlyChangesTheText) {
  Tip().ShowNoAdTip();
  Run(1.0f);
  Tip().ShowTip(AcupunctureWindow::kSlotsFullTip);
  EXPECT_EQ(Tip().txtTitle->text(), AcupunctureWindow::kSlotsFullTip);
  Run(1.1f);  // 2.1 s after the first request
  EXPECT_FALSE(IsOpen("NimboMsgTipWindow"));
}

// A tip closed some other way while its closing routine ran, then shown again: the old routine
// is gone with the close, and the new tip keeps its own two seconds and then closes.
TEST_F(DialogsTest, TipClosedDuringItsClosingStopsTheRoutineAndTheNextTipRunsItsCourse) {
  Tip().ShowNoAdTip();
  Run(1.6f);
  ASSERT_TRUE(Tip().IsClosing());
  WindowMgr::Instance().CloseWindow<NimboMsgTipWindow>();
  EXPECT_EQ(ClosingRoutines(), 0u);
  EXPECT_FALSE(Tip().coDelay.IsValid());

  Tip().ShowNoAdTip();
  EXPECT_FLOAT_EQ(PanelScale(), 0.7f);  // the animator starts again with the pop-in
  Run(1.9f);
  EXPECT_TRUE(IsOpen("NimboMsgTipWindow"));
  Run(0.2f);
  EXPECT_FALSE(IsOpen("NimboMsgTipWindow"));
}

// ---- The needle offer -------------------------------------------------------------------------

TEST_F(DialogsTest, NeedleOfferGrantsItsLevelOnceAndRestartsTheOffer) {
  AdMgr::Instance().isShowAdLessNeedle = true;
  AdMgr::Instance().currentLessNeedleAdTime = 50;
  Offer().ShowWindow(4);
  EXPECT_EQ(ActivePicture(Offer().objNeedles), 3);
  Run(0.3f);
  Tap(Offer().btnAddNeedle);
  Tap(Offer().btnAddNeedle);  // while the ad plays
  EXPECT_EQ(AdRequests(), 1);
  Run(kAdSeconds);
  EXPECT_EQ(Slot(1).Level(), 4);
  EXPECT_EQ(CountLevel(4), 1);
  EXPECT_EQ(bus.Count(SendType::AddNeedle), 1);
  EXPECT_FALSE(AdMgr::Instance().isShowAdLessNeedle);
  EXPECT_EQ(AdMgr::Instance().currentLessNeedleAdTime, 0);
  EXPECT_FALSE(IsOpen("AcupunctureWindow"));
  EXPECT_TRUE(IsOpen("NewNeedleWindow"));  // level 4 was new
}

TEST_F(DialogsTest, NeedleOfferShowsNoAdWhenTheNeedleCannotBeGiven) {
  struct Case {
    const char* name;
    int level;
    bool fillSlots;
    const char* tip;  // nullptr: no tip, an error instead
  };
  for (const Case& c : {Case{"every slot full", 3, true, AcupunctureWindow::kSlotsFullTip},
                        Case{"no such level", 0, false, nullptr}, Case{"beyond the top", 10, false, nullptr}}) {
    SCOPED_TRACE(c.name);
    if (c.fillSlots) FillEverySlot();
    Offer().ShowWindow(c.level);
    Run(0.3f);
    log.Clear();
    Tap(Offer().btnAddNeedle);
    EXPECT_EQ(AdRequests(), 0);
    EXPECT_TRUE(IsOpen("AcupunctureWindow"));
    if (c.tip) EXPECT_EQ(Tip().txtTitle->text(), c.tip);
    else EXPECT_EQ(LogCount(LogLevel::Error, "no needle of level"), 1);
    WindowMgr::Instance().CloseWindow<AcupunctureWindow>();
    WindowMgr::Instance().CloseWindow<NimboMsgTipWindow>();
    Run(0.3f);
  }
}

TEST_F(DialogsTest, NeedleOfferWithoutAnAdShowsTheTipAndAFailedAdLetsTheNextTapAsk) {
  Offer().ShowWindow(3);
  Run(0.3f);
  Ads(LocalAdLayer::Mode::None);
  Tap(Offer().btnAddNeedle);
  EXPECT_TRUE(IsOpen("NimboMsgTipWindow"));
  EXPECT_TRUE(IsOpen("AcupunctureWindow"));

  Ads(LocalAdLayer::Mode::Fail);
  Tap(Offer().btnAddNeedle);
  Run(2.0f);  // the failure notice has gone
  EXPECT_FALSE(Offer().adPending());
  Tap(Offer().btnAddNeedle);
  Run(kAdSeconds);
  EXPECT_EQ(AdRequests(), 2);
  EXPECT_EQ(CountLevel(0), SimScenes::kScene1Slots);
  EXPECT_TRUE(IsOpen("AcupunctureWindow"));
}

// The offer is what was on screen when the ad was asked for; a reward that comes after the
// window was closed and opened again on another level grants the old level and leaves the new
// offer open.
TEST_F(DialogsTest, LateNeedleRewardGrantsItsOwnLevelAndKeepsTheNewOfferOpen) {
  Offer().ShowWindow(3);
  Run(0.3f);
  Tap(Offer().btnAddNeedle);
  Tap(Offer().btnClear);
  Run(0.3f);
  Offer().ShowWindow(5);
  Run(kAdSeconds);
  EXPECT_EQ(Slot(1).Level(), 3);
  EXPECT_TRUE(IsOpen("AcupunctureWindow"));
  EXPECT_EQ(ActivePicture(Offer().objNeedles), 4);
}

TEST_F(DialogsTest, NeedlePicturesShowOneLevelAndNoneBeyondTheLayout) {
  struct Case {
    int level;
    int offerPicture;     // AcupunctureWindow: level - 1
    int newLevelPicture;  // NewNeedleWindow: level - 2
  };
  for (const Case& c : {Case{1, 0, -1}, Case{2, 1, 0}, Case{9, 8, 7}, Case{10, -1, -1}, Case{-3, -1, -1}}) {
    SCOPED_TRACE(c.level);
    log.Clear();
    Offer().level = c.level;
    Offer().Refresh();
    NewLevel().level = c.level;
    NewLevel().Refresh();
    EXPECT_EQ(ActivePicture(Offer().objNeedles), c.offerPicture);
    EXPECT_EQ(ActivePicture(NewLevel().needleObjS), c.newLevelPicture);
    EXPECT_EQ(LogCount(LogLevel::Warning, "none shown"), (c.offerPicture < 0) + (c.newLevelPicture < 0));
  }
}

// A second tap while the ad runs asks for nothing, and a layer that answers twice grants once;
// the next open asks afresh.
TEST_F(DialogsTest, RewardedAdsAreAskedOneAtATimeAndGrantOncePerRequest) {
  struct Case {
    const char* name;
    void (*open)();
    plat::ui::Button* (*button)();
    int (*granted)();
  };
  const Case cases[] = {
      {"FlyRewardWindow", [] { FlyRewardWindow::Instance()->ShowWindow(FlyAdType::Money, 100); },
       [] { return FlyRewardWindow::Instance()->btnGetMoney; }, [] { return static_cast<int>(Money() / 100); }},
      {"AcupunctureWindow", [] { AcupunctureWindow::Instance()->ShowWindow(3); },
       [] { return AcupunctureWindow::Instance()->btnAddNeedle; }, [] { return CountLevel(3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedAdLayer& ads = ScriptedAds();
    c.open();
    Run(0.3f);
    Tap(c.button());
    Tap(c.button());
    ASSERT_EQ(ads.requests.size(), 1u);
    ads.requests[0].done();
    ads.requests[0].done();
    EXPECT_EQ(c.granted(), 1);
    Run(0.4f);
    EXPECT_FALSE(IsOpen(c.name));
    c.open();
    Run(0.3f);
    Tap(c.button());
    EXPECT_EQ(ads.requests.size(), 2u);
    WindowMgr::Instance().CloseWindow(c.name);
    Run(0.4f);
  }
}

// ---- The new level ------------------------------------------------------------------------------

TEST_F(DialogsTest, FirstLevelTwoOpensTheNewLevelWithItsTurningLight) {
  NeedleMgr::Instance().DesignateAddNeedle(1);
  EXPECT_FALSE(IsOpen("NewNeedleWindow"));
  NeedleMgr::Instance().DesignateAddNeedle(2);
  ASSERT_TRUE(IsOpen("NewNeedleWindow"));
  EXPECT_EQ(ActivePicture(NewLevel().needleObjS), 0);
  EXPECT_EQ(NewLevel().needleObjS.size(), 8u);  // levels 2 to 9

  Run(1.0f);  // 10 s a turn, clockwise
  EXPECT_NEAR(NewLevel().traLight->localEulerAngles().z, 360.0f - 35.9f, 0.5f);

  NewLevel().ShowWindw(3);  // open already: stored, not shown
  EXPECT_EQ(NewLevel().level, 3);
  EXPECT_EQ(ActivePicture(NewLevel().needleObjS), 0);

  log.Clear();
  Tap(NewLevel().btnOk);
  EXPECT_TRUE(log.Contains("Ad request: interstitial"));
  Run(0.35f);
  EXPECT_FALSE(IsOpen("NewNeedleWindow"));
  EXPECT_FALSE(NewLevel().sceneObject().activeSelf());
}

// ---- The rate question --------------------------------------------------------------------------

TEST_F(DialogsTest, RateWindowComesAtTheFifthAddOnlyOnceAndYesOpensTheStorePrompt) {
  for (int i = 0; i < 4; ++i) NeedleMgr::Instance().AddNeedle(true);
  EXPECT_FALSE(IsOpen("RateWindow"));
  NeedleMgr::Instance().AddNeedle(true);
  ASSERT_TRUE(IsOpen("RateWindow"));
  Run(0.3f);
  Tap(RateWindow::Instance()->btnYesLike);
  EXPECT_TRUE(log.Contains("Show Rate"));
  Run(0.3f);
  EXPECT_FALSE(IsOpen("RateWindow"));

  // Never again: not at the fifth add of the other scene either.
  BattleMgr::Instance().GetBattleInfo(2).SetIsUnlock(true);
  BattleMgr::Instance().ChangeBattle(2);
  for (int i = 0; i < 5; ++i) NeedleMgr::Instance().AddNeedle(true);
  EXPECT_FALSE(IsOpen("RateWindow"));
}

TEST_F(DialogsTest, RateWindowNoOnlyCloses) {
  WindowMgr::Instance().OpenWindow<RateWindow>();
  Run(0.3f);
  Tap(RateWindow::Instance()->btnNoLike);
  Run(0.3f);
  EXPECT_FALSE(IsOpen("RateWindow"));
  EXPECT_FALSE(log.Contains("Show Rate"));
}

// ---- Settings ------------------------------------------------------------------------------------

TEST_F(DialogsTest, SettingsSwitchTheSoundAndShowTheVersion) {
  plat::SceneObject* boot = plat::SceneObject::Create("Boot");
  SoundMgr* sound = boot->AddComponent<SoundMgr>();
  SoundOptions options;
  options.noDevice = true;
  sound->Init(std::move(options));

  WindowMgr::Instance().OpenWindow<SettingWindow>();
  SettingWindow& settings = *SettingWindow::Instance();
  Run(0.3f);
  EXPECT_EQ(settings.txtVersion->text(), std::string("Version ") + SettingWindow::kVersion);
  const auto expectSwitch = [](const SettingWindow::Switch& s, bool on) {
    EXPECT_EQ(s.state->text(), on ? "ON" : "OFF");
    EXPECT_EQ(s.knob->transform().localPosition().x, on ? SettingWindow::kKnobTravel : -SettingWindow::kKnobTravel);
    EXPECT_EQ(s.image->color, ToolMgr::Instance().HexToColor(on ? "#4CBF6BFF" : "#BCBCBCFF"));
  };
  expectSwitch(settings.sound, true);
  expectSwitch(settings.music, true);

  // Each switch moves its own kind of sound only, and the store keeps it.
  Tap(settings.sound.button);
  EXPECT_FALSE(sound->EffectsOn());
  EXPECT_TRUE(sound->MusicOn());
  EXPECT_FALSE(LocalSave::GetBool(SoundMgr::EffectsOnName, true));
  expectSwitch(settings.sound, false);
  expectSwitch(settings.music, true);
  Tap(settings.music.button);
  EXPECT_FALSE(sound->MusicOn());
  EXPECT_FALSE(LocalSave::GetBool(SoundMgr::MusicOnName, true));
  expectSwitch(settings.music, false);
  Tap(settings.sound.button);
  EXPECT_TRUE(sound->EffectsOn());
  expectSwitch(settings.sound, true);
  expectSwitch(settings.music, false);

  // Under the desktop's mute both read off; turning one on lifts the mute for that one alone.
  Tap(settings.music.button);
  sound->SetMuted(true);
  settings.Refresh();
  expectSwitch(settings.sound, false);
  expectSwitch(settings.music, false);
  Tap(settings.music.button);
  EXPECT_FALSE(sound->IsMuted());
  expectSwitch(settings.music, true);
  expectSwitch(settings.sound, false);

  // The "Welcome back" card has its own switch, kept in the store.
  expectSwitch(settings.welcomeBack, true);
  Tap(settings.welcomeBack.button);
  EXPECT_FALSE(WelcomeBack::Enabled());
  EXPECT_FALSE(LocalSave::GetBool(WelcomeBack::WelcomeBackOnName, true));
  expectSwitch(settings.welcomeBack, false);
  expectSwitch(settings.sound, false);

  // Without a sound component the switches show off and do not move.
  Tap(settings.btnClose);
  Run(0.3f);
  EXPECT_FALSE(IsOpen("SettingWindow"));
  plat::SceneObject::Destroy(boot);
  WindowMgr::Instance().OpenWindow<SettingWindow>();
  Run(0.3f);
  EXPECT_EQ(settings.sound.state->text(), "OFF");
  EXPECT_FALSE(settings.sound.button->interactable);
  EXPECT_FALSE(settings.music.button->interactable);
}

// ---- Every dialog's layout --------------------------------------------------------------------

TEST_F(DialogsTest, LayoutsHaveEveryPathAndOnlyTheLightDialogsCloseOnATapOutside) {
  struct Case {
    const char* name;
    void (*open)();
    bool closesOnTapOutside;
  };
  const Case cases[] = {
      {"MapWindow", [] { WindowMgr::Instance().OpenWindow<MapWindow>(); }, true},
      {"AcupunctureWindow", [] { AcupunctureWindow::Instance()->ShowWindow(3); }, true},
      {"SettingWindow", [] { WindowMgr::Instance().OpenWindow<SettingWindow>(); }, true},
      {"FlyRewardWindow", [] { FlyRewardWindow::Instance()->ShowWindow(FlyAdType::Money, 100); }, false},
      {"NewNeedleWindow", [] { NewNeedleWindow::Instance()->ShowWindw(2); }, false},
      {"RateWindow", [] { WindowMgr::Instance().OpenWindow<RateWindow>(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    c.open();
    ASSERT_TRUE(IsOpen(c.name));
    for (const auto& line : log.Lines())
      EXPECT_EQ(line.text.find(std::string("Win_") + c.name + ": no "), std::string::npos) << line.text;
    Run(0.4f);
    BaseWindow* w = WindowMgr::Instance().GetWindow(c.name);
    ASSERT_NE(w->mask, nullptr);  // every dialog dims what lies under it
    plat::ui::UiRoot* root = plat::ui::UiRoot::Main();
    root->Layout();
    // The corner of the screen is outside every card; a tap there either closes or is swallowed.
    const plat::ui::RaycastHit corner = root->Raycast({8.0f, 8.0f});
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner.button != nullptr, c.closesOnTapOutside);
    if (corner.button) {
      corner.button->Click();
      Run(0.4f);
      EXPECT_FALSE(IsOpen(c.name));
    } else {
      WindowMgr::Instance().CloseWindow(c.name);
      Run(0.4f);
    }
  }
  // The tip takes no taps outside its message and dims nothing.
  Tip().ShowNoAdTip();
  EXPECT_EQ(Tip().mask, nullptr);
  plat::ui::UiRoot::Main()->Layout();
  EXPECT_FALSE(plat::ui::UiRoot::Main()->Raycast({8.0f, 8.0f}));
}

}  // namespace
