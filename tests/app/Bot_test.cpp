// The bots' choices, made from what a screen shows: the dump of a HUD or a dialog.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/automation/Bot.h"
#include "frame/tables/RefDataMgr.h"
#include "frame/tables/RefUnits.h"
#include "frame/util/ToolMgr.h"
#include "support/FreshWorld.h"

using nlohmann::json;

namespace {

// Paths in the form a dump's button list holds them: the window first, then the children down to
// the pressed object. A bot's answer is compared with these strings as a whole, so a screen and
// its expected answer must use the same constant.
constexpr const char* kAdd = "Win_MainWindow/Root/MainBottom/plane/Add/imgBG";
constexpr const char* kMerge = "Win_MainWindow/Root/MainBottom/plane/Merge/imgBG";
constexpr const char* kIncome = "Win_MainWindow/Root/MainBottom/plane/Income/imgBG";
constexpr const char* kAdAdd = "Win_MainWindow/Root/MainBottom/plane/Add/imgAd";
constexpr const char* kAdMerge = "Win_MainWindow/Root/MainBottom/plane/Merge/imgAd";
constexpr const char* kStart = "Win_MainWindow/Root/MainBottom/Start";
constexpr const char* kMap = "Win_MainWindow/Root/MainTop/btnMap/Yes";
constexpr const char* kFlyAd = "Win_MainWindow/FlyReward/Button";
constexpr const char* kAdClose = "Win_AdPanel/Root/Close";
constexpr const char* kMapClose = "Win_MapWindow/imgBG/btnClose";
constexpr const char* kUnlock2 = "Win_MapWindow/imgBG/Map/Parts_2/btnUnlock";
// This is the key of a label, not a button: the map screen puts the unlock price under it, and the
// bot learns the price from there.
constexpr const char* kCost2 = "Win_MapWindow/imgBG/Map/Parts_2/btnUnlock/txtCost";
constexpr const char* kGo1 = "Win_MapWindow/imgBG/Map/Parts_1/btnOptional/imgSelect";
constexpr const char* kGo2 = "Win_MapWindow/imgBG/Map/Parts_2/btnOptional/imgSelect";

// A screen as the dump shows it.
struct Screen {
  // The defaults describe a treatment under way in clinic 1 with nothing but the HUD open; a case
  // sets what differs from that.
  std::string state = "Treat";
  double money = 0;
  int scene = 1;
  std::map<std::string, std::string> prices;  // HUD labels: add, merge, upgrade
  std::vector<std::string> visible;           // HUD groups shown
  std::vector<std::string> buttons;           // what a finger can press now
  std::vector<std::string> open = {"MainWindow"};
  std::map<std::string, std::string> labels;  // dialog texts by path

  // The prices share one object with the list of visible groups, so a price keyed "visible" would
  // be overwritten. Members without content still appear, as empty arrays or objects.
  json Dump() const {
    json d;
    d["state"] = state;
    d["money"] = money;
    d["scene"] = scene;
    d["hud"] = json::object();
    for (const auto& [k, v] : prices) d["hud"][k] = v;
    d["hud"]["visible"] = visible;
    d["buttons"] = buttons;
    d["openWindows"] = open;
    d["labels"] = labels;
    return d;
  }
};

// A treatment screen whose three purchase cards are both shown and pressable. The prices are label
// texts the bot has to read, while the money is a number. Cases then take a card out of visible or
// out of buttons, which are two separate reasons not to buy it.
Screen Shop(double money, std::string add, std::string merge, std::string upgrade) {
  Screen s;
  s.money = money;
  s.prices = {{"add", add}, {"merge", merge}, {"upgrade", upgrade}};
  s.visible = {"add", "merge", "upgrade", "progress"};
  s.buttons = {kAdd, kMerge, kIncome};
  return s;
}

// The shipped unit table, which the money texts on screen are written in.
struct BotChoices : FreshWorldTest {
  void SetUp() override {
    RefDataMgr::LoadGeneric<int, RefUnits>(RefUnits::cacheMap);  // the shipped unit table
    // A fatal failure in SetUp keeps the test body from running, so a table that did not load
    // shows up here and not as odd choices later.
    ASSERT_GE(RefUnits::cacheMap.size(), 4u);
  }
};

}  // namespace

TEST_F(BotChoices, MoneyTextsReadBackAsTheAmountsTheNotationWrote) {
  // The amounts run from zero through plain numbers to ones that need a unit. For 1234 the allowed
  // error is 12.34 + 0.5 = 12.84, so a text that reads back as 1230 passes; the added half also
  // leaves a margin at zero, where one per cent is nothing.
  for (double amount : {0.0, 7.0, 999.0, 1000.0, 1234.0, 99999.0, 117900.0, 5.5e6, 59.99e9, 1e15, 3.3e20}) {
    const std::string text = ToolMgr::Instance().ACNum(amount, false, 3);
    const auto back = ParseMoneyText(text);
    ASSERT_TRUE(back) << text;
    // Three significant digits at least, so within 1 % (and exact below a thousand).
    EXPECT_NEAR(*back, amount, amount * 0.01 + 0.5) << text;
  }
  // Free is an amount, namely zero. That is what lets a player with no money take a free card in
  // the greedy test.
  EXPECT_EQ(ParseMoneyText("Free"), 0.0);
  // A text that is no amount must give no value instead of zero: a "Max" read as zero would make a
  // card with no slot left look free.
  for (const char* notAnAmount : {"Max", "", "K", "12Q", "1.2.3K", "--:--"})
    EXPECT_FALSE(ParseMoneyText(notAnAmount)) << notAnAmount;
}

// A case passes when the bot taps the cheapest card that is shown, pressable and affordable. The
// income card has a stricter rule: 1000 in hand does not buy it at 1K. An ad button counts when
// the money pays for no card, but the flying ad goes before any purchase.
TEST_F(BotChoices, TheGreedyPlayerBuysTheCheapestPurchaseItsMoneyPays) {
  struct Case {
    const char* what;
    Screen screen;
    std::string tap;
  };
  Screen hidden = Shop(1000, "500", "300", "100");
  hidden.visible = {"add", "upgrade"};  // no three equal needles: no merge card
  // At 100 the income card would be the cheapest, but it cannot be pressed, so the answer moves on
  // to the merge card at 300.
  Screen covered = Shop(1000, "500", "300", "100");
  covered.buttons = {kAdd, kMerge};  // the income card is under something
  // With 10 in hand no card can be paid. Both ad buttons are pressable, yet adMerge is the one ad
  // group listed as visible, so the add card's ad must not be chosen.
  Screen adOffer = Shop(10, "500", "300", "100");
  adOffer.visible.push_back("adMerge");
  adOffer.buttons.push_back(kAdAdd);
  adOffer.buttons.push_back(kAdMerge);
  Screen flyAd = Shop(1000, "500", "300", "100");
  flyAd.visible.push_back("flyAd");
  flyAd.buttons.push_back(kFlyAd);
  // The panel is recognisable by its close button alone: the window list still names just the HUD,
  // and the cards stay pressable. The bot must neither close the ad nor buy behind it.
  Screen adPanel = Shop(1000, "500", "300", "100");
  adPanel.buttons.insert(adPanel.buttons.begin(), kAdClose);
  // The unit rows catch a bot that compares bare numbers. With 1200 in hand and prices of 1.5K, 2K
  // and 900, the bare 1.5 would look cheapest, but read with units just the 900 can be paid.
  const std::vector<Case> cases = {
      {"the cheapest of three", Shop(1000, "500", "300", "100"), kIncome},
      {"only what the money pays", Shop(400, "500", "300", "100"), kIncome},
      {"free comes first", Shop(0, "Free", "300", "100"), kAdd},
      {"units are read", Shop(1200, "1.5K", "2K", "900"), kIncome},
      {"units are read the other way", Shop(2e6, "1.5K", "2M", "900K"), kAdd},
      {"the income card wants more than its price", Shop(1000, "1.2K", "1.1K", "1K"), ""},
      {"a merge wins a tie", Shop(1000, "300", "300", "300"), kMerge},
      {"no slot left", Shop(1000, "Max", "800", "900"), kMerge},
      {"a hidden card is not bought", hidden, kIncome},
      {"a covered card is not bought", covered, kMerge},
      {"nothing affordable: the ad variant", adOffer, kAdMerge},
      {"nothing affordable and no ad", Shop(10, "500", "300", "100"), ""},
      {"the flying ad first", flyAd, kFlyAd},
      {"an ad on screen is watched to its end", adPanel, ""},
  };
  for (const Case& c : cases) {
    // Each case gets a new bot, because a bot remembers things between calls (the map test depends
    // on it) and one case must not steer the next.
    Bot bot(Bot::Kind::Greedy, 1);
    EXPECT_EQ(bot.Choose(c.screen.Dump()), c.tap) << c.what;
  }
}

TEST_F(BotChoices, EachBotAnswersTheDialogsItsOwnWay) {
  struct Case {
    const char* window;
    std::vector<std::string> buttons;
    std::string greedy;
    std::string idle;
  };
  // Greedy takes the offer of a speed-up, coins or a doubled reward, and idle declines it. Both
  // refuse to rate, both close the settings without touching the sound, and both press the single
  // button of a window, even one with an unfamiliar name.
  const std::vector<Case> cases = {
      {"FlyRewardWindow",
       {"Win_FlyRewardWindow/Root/btnClose", "Win_FlyRewardWindow/Root/Speed/btnSpeed"},
       "Win_FlyRewardWindow/Root/Speed/btnSpeed",
       "Win_FlyRewardWindow/Root/btnClose"},
      {"FlyRewardWindow",
       {"Win_FlyRewardWindow/Root/btnClose", "Win_FlyRewardWindow/Root/Coin/btnCoin"},
       "Win_FlyRewardWindow/Root/Coin/btnCoin",
       "Win_FlyRewardWindow/Root/btnClose"},
      {"AcupunctureWindow",
       {"Win_AcupunctureWindow/Root/btnClose", "Win_AcupunctureWindow/Root/Coin/btnCoin"},
       "Win_AcupunctureWindow/Root/Coin/btnCoin",
       "Win_AcupunctureWindow/Root/btnClose"},
      {"RateWindow",
       {"Win_RateWindow/imgBG/button/btnNo", "Win_RateWindow/imgBG/button/btnYes"},
       "Win_RateWindow/imgBG/button/btnNo",
       "Win_RateWindow/imgBG/button/btnNo"},
      {"WelcomeBackWindow",
       {"Win_WelcomeBackWindow/Root/btnDouble", "Win_WelcomeBackWindow/Root/btnCollect"},
       "Win_WelcomeBackWindow/Root/btnDouble",
       "Win_WelcomeBackWindow/Root/btnCollect"},
      {"SettingWindow",
       {"Win_SettingWindow/Root/Sound/btnSound", "Win_SettingWindow/Root/btnClose"},
       "Win_SettingWindow/Root/btnClose",
       "Win_SettingWindow/Root/btnClose"},
      {"NewNeedleWindow", {"Win_NewNeedleWindow/Root/btnOK"}, "Win_NewNeedleWindow/Root/btnOK",
       "Win_NewNeedleWindow/Root/btnOK"},
      {"SomeNewWindow", {"Win_SomeNewWindow/Root/btnGo"}, "Win_SomeNewWindow/Root/btnGo",
       "Win_SomeNewWindow/Root/btnGo"},
  };
  for (const Case& c : cases) {
    // The 1000 in hand pays for every card and the card buttons stay in the list, so a bot that
    // overlooked the dialog would answer with a HUD path.
    Screen s = Shop(1000, "500", "300", "100");
    s.open = {"MainWindow", c.window};
    s.buttons.insert(s.buttons.begin(), c.buttons.begin(), c.buttons.end());
    Bot greedy(Bot::Kind::Greedy, 1);
    Bot idle(Bot::Kind::Idle, 1);
    EXPECT_EQ(greedy.Choose(s.Dump()), c.greedy) << c.window;
    EXPECT_EQ(idle.Choose(s.Dump()), c.idle) << c.window;
  }
  // The idle player buys nothing and starts every customer.
  Bot idle(Bot::Kind::Idle, 1);
  EXPECT_EQ(idle.Choose(Shop(1e9, "5", "5", "5").Dump()), "");
  Screen waiting;
  waiting.state = "Idle";
  waiting.visible = {"start", "mapYes"};
  // The map button is listed first, so a bot that simply took the first button would fail here.
  waiting.buttons = {kMap, kStart};
  EXPECT_EQ(idle.Choose(waiting.Dump()), kStart);
}

// One bot goes through the whole sequence, and the order of the calls matters: it learns the price
// of 50K from the map, keeps it from one wait to the next, and looks at the map at most once in a
// wait unless it can pay.
TEST_F(BotChoices, TheGreedyPlayerLooksAtTheMapOnceAndUnlocksTheNextClinicWhenItCanPay) {
  Bot bot(Bot::Kind::Greedy, 1);
  const auto waiting = [](double money, int scene = 1) {
    Screen s;
    s.state = "Idle";
    s.money = money;
    s.scene = scene;
    s.visible = {"start", "mapYes"};
    s.buttons = {kMap, kStart};
    return s.Dump();
  };
  // While locked, the map shows the price and the unlock button of clinic 2. Once unlocked, it
  // offers the way to the other clinic: kGo2 from clinic 1, kGo1 from clinic 2.
  const auto map = [](double money, bool locked, int scene = 1) {
    Screen s;
    s.state = "Idle";
    s.money = money;
    s.scene = scene;
    s.open = {"MainWindow", "MapWindow"};
    s.buttons = {kMapClose};
    if (locked) {
      s.labels[kCost2] = "50K";
      s.buttons.push_back(kUnlock2);
    } else {
      s.buttons.push_back(scene == 1 ? kGo2 : kGo1);
    }
    return s.Dump();
  };
  // It does not know the price yet: it looks, finds it too dear, and closes the map.
  EXPECT_EQ(bot.Choose(waiting(10000)), kMap);
  EXPECT_EQ(bot.Choose(map(10000, true)), kMapClose);
  // Back on the HUD in the same wait, it starts the customer instead of looking again.
  EXPECT_EQ(bot.Choose(waiting(10000)), kStart);
  // A later wait with too little money: it remembers the price.
  EXPECT_EQ(bot.Choose(Shop(10, "500", "300", "100").Dump()), "");
  // The treatment screen just before ended the first wait, so starting here comes from the
  // remembered price, 20000 being short of 50000, and not from having looked already.
  EXPECT_EQ(bot.Choose(waiting(20000)), kStart);
  // Enough money: map, unlock, go.
  EXPECT_EQ(bot.Choose(waiting(50000)), kMap);
  // Money equal to the price is enough here, unlike for the income card.
  EXPECT_EQ(bot.Choose(map(50000, true)), kUnlock2);
  EXPECT_EQ(bot.Choose(map(0, false)), kGo2);
  // In the last clinic, with nothing left to buy, it never goes back.
  EXPECT_EQ(bot.Choose(map(0, false, 2)), kMapClose);
  // The last map did offer kGo1, and still no amount of money draws the bot back to the map from
  // clinic 2.
  EXPECT_EQ(bot.Choose(waiting(1e12, 2)), kStart);
}

TEST(RandomBot, TapsEveryPressableButtonAlikeAndNothingElse) {
  Bot bot(Bot::Kind::Random, 7);
  // No money and no open dialog in the window list: the random bot is expected to ignore both and
  // draw from the buttons alone.
  Screen s = Shop(0, "500", "300", "100");
  s.buttons = {kAdd, kMerge, "Win_RateWindow/imgBG/button/btnYes"};
  std::map<std::string, int> taps;
  constexpr int kDraws = 3000;
  for (int i = 0; i < kDraws; ++i) ++taps[bot.Choose(s.Dump())];
  // A tap on anything else, or no tap at all, would add a fourth key. Each button then expects
  // 1000 of the 3000 draws, give or take 150, nearly six standard deviations, so an even draw
  // stays well inside.
  ASSERT_EQ(taps.size(), 3u);
  for (const std::string& b : s.buttons) EXPECT_NEAR(taps[b], kDraws / 3, kDraws / 20) << b;
  s.buttons.clear();
  EXPECT_EQ(bot.Choose(s.Dump()), "");
}
