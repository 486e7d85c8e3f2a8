// What makes the HUD's money felt: the count-up of the money label as coins land and its punch
// when the last one does, the income per second under it, the bonus banner over the customer,
// the answer to a tap on a card the money does not cover, what the next income upgrade gives,
// and the tutorial's line of words beside its hand.
#include <cmath>
#include <iterator>
#include <string>

#include <fmt/format.h>

#include "frame/util/ToolMgr.h"
#include "frame/util/Util.h"
#include "platform/core/Time.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRoot.h"
#include "services/LanguageMgr.h"
#include "simulation/BattleMgr.h"
#include "simulation/CurrencyMgr.h"
#include "simulation/NeedleMgr.h"
#include "simulation/TutorialMgr.h"
#include "ui/MainWindow.h"

namespace {

using plat::SceneObject;

std::string Money(double m) { return ToolMgr::Instance().ACNum(m, false, 3); }

}  // namespace

// "4", "1.5", "1.02": two decimals at most, none that are zero.
std::string MainWindow::RatioText(double ratio) {
  std::string s = fmt::format("{:.2f}", ratio);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

namespace {

bool IsTutorial(TutorialType step) { return TutorialMgr::Instance().IsEqualsTutorial(step); }

// A short scale pop about the object's own size.
void Punch(SceneObject* obj, float peak) {
  if (!obj) return;
  plat::Tweens::Kill(obj);
  const plat::Handle<SceneObject> h = obj->handle();
  plat::Tween::Scale(obj, peak, 0.08f).OnComplete([h] {
    if (SceneObject* o = h.get()) plat::Tween::Scale(o, 1.0f, 0.14f);
  });
}

}  // namespace

void MainWindow::InitFeel() {
  SceneObject* root = &sceneObject();
  objBonus = Util::GetChildControl<SceneObject>(root, "Root/Bonus");
  txtBonus = objBonus ? objBonus->GetComponent<plat::ui::Text>() : nullptr;
  objTutorialLine = Util::GetChildControl<SceneObject>(root, "Root/TutorialLine");
  txtTutorialLine = Util::GetChildControl<plat::ui::Text>(root, "Root/TutorialLine/txt");
  txtUpProfitTitle = Util::GetChildControl<plat::ui::Text>(objUpProfit, "imgBG/txtTitle");
  if (objBonus) objBonus->SetActive(false);
  if (objTutorialLine) objTutorialLine->SetActive(false);
}

// ---- The money label ----------------------------------------------------------------------------

void MainWindow::RefreshMoney() {
  counter_.SetTarget(CurrencyMgr::Instance().Money());
  if (counter_.settled()) ShowMoney(counter_.shown());
}

void MainWindow::ShowMoney(double shown) {
  if (txtMoney) txtMoney->SetText(Money(std::floor(shown)));
}

void MainWindow::OnCoinsLaunched(glm::vec3 from, int count) {
  counter_.CoinsLaunched(count);
  // The banner shows what the coins bring, known once this frame's money has come in.
  bannerFrom_ = from;
  bannerPending_ = true;
}

void MainWindow::OnCoinLanded() {
  if (counter_.CoinLanded() && txtMoney) Punch(&txtMoney->sceneObject(), 1.3f);
}

void MainWindow::UpdateFeel(float dt) {
  const double before = counter_.shown();
  const double shown = counter_.Step(dt);
  if (shown != before) ShowMoney(shown);

  if (bannerPending_) {
    bannerPending_ = false;
    if (counter_.held() >= 1) ShowBonus(bannerFrom_, counter_.held());
  }
  if (bannerLeft_ > 0 && (bannerLeft_ -= dt) <= 0 && objBonus) objBonus->SetActive(false);

  // Income per second, under the money, while anything earns.
  const double speed = NeedleMgr::Instance().currentPaidSpeed;
  if (speed != shownSpeed_) {
    shownSpeed_ = speed;
    if (txtSpeed) txtSpeed->SetText(speed > 0 ? "+" + Money(speed) + "/s" : "");
    RefreshIncomeGain();
  }
  RefreshTutorialLine();
}

// The sum the coins bring, over where they burst from, for a moment.
void MainWindow::ShowBonus(glm::vec3 from, double amount) {
  if (!objBonus || !txtBonus) return;
  txtBonus->SetText("+" + Money(amount));
  objBonus->SetActive(true);
  // Coins fly in the UI's world: canvas units are world units times 100.
  const glm::vec3 at = from / plat::ui::UiRoot::kWorldPerUnit;
  plat::Transform& t = objBonus->transform();
  if (SceneObject* parent = objBonus->parent()) {
    const glm::vec3 local = parent->transform().InverseTransformPoint(from);
    t.SetLocalPosition({local.x, local.y + 150.0f, 0.0f});
  } else {
    t.SetLocalPosition({at.x, at.y + 150.0f, 0.0f});
  }
  t.SetLocalScale(glm::vec3(0.3f));
  plat::Tweens::Kill(objBonus);
  plat::Tween::Scale(objBonus, 1.0f, 0.18f);
  bannerLeft_ = kBonusSeconds;
}

// ---- Cards ----------------------------------------------------------------------------------------

// A tap the money does not cover: the card shakes and its price flashes.
void MainWindow::ShakeCard(SceneObject* group, plat::ui::Text* price) {
  if (!group) return;
  SceneObject* face = Util::GetChildControl<SceneObject>(group, "imgBG");
  if (!face) return;
  plat::Tweens::Kill(face);
  face->transform().SetLocalPosition({0.0f, face->transform().localPosition().y, 0.0f});
  const plat::Handle<SceneObject> h = face->handle();
  const float y = face->transform().localPosition().y;
  auto step = [h, y](float x, float d) {
    if (SceneObject* o = h.get()) return plat::Tween::MoveLocal(o, {x, y, 0.0f}, d);
    return plat::TweenHandle{};
  };
  step(-14.0f, 0.05f).OnComplete([step] {
    step(12.0f, 0.07f).OnComplete([step] {
      step(-7.0f, 0.06f).OnComplete([step] { step(0.0f, 0.05f); });
    });
  });
  if (price) {
    price->color = ToolMgr::Instance().HexToColor(kPriceFlashColor);
    flashLeft_ = kFlashSeconds;
    flashed_ = price;
  }
}

void MainWindow::EndPriceFlash(float dt) {
  if (flashLeft_ <= 0 || (flashLeft_ -= dt) > 0) return;
  RefreshAddNeedle();
  RefreshMergeNeedle();
  RefreshUpProfit();
  flashed_ = nullptr;
}

// What the next income upgrade gives: the income it leads to over the income now.
void MainWindow::RefreshIncomeGain() {
  if (!txtUpProfitTitle) return;
  const int upgrades = BattleMgr::Instance().GetCurrentBattleInfo().UpgradeIcomeCount();
  double now = 0, next = 0;
  for (const auto& [slot, info] : NeedleMgr::Instance().currentNeedleInfoDic) {
    if (!info || info->Level() <= 0) continue;
    // What the needles pay per tick now and after one more upgrade, as "+N/s" shows it.
    now += info->getMoney * (upgrades + 1);
    next += info->getMoney * (upgrades + 2);
  }
  if (!(now > 0) || !(next > now)) {
    txtUpProfitTitle->SetText("Income");
    return;
  }
  txtUpProfitTitle->SetText("Income \u00d7" + RatioText(next / now));
}

// ---- Tutorial -------------------------------------------------------------------------------------

// One line of words beside the hand; a card the money does not cover gets no hand, but a hint.
void MainWindow::RefreshTutorialLine() {
  // Keys made once: looking a text up by a key made on the spot would allocate every frame.
  static const std::string start(kTutorialStart), add(kTutorialAdd), earn(kTutorialEarn), merge(kTutorialMerge);
  const LanguageMgr& texts = LanguageMgr::Instance();
  std::string& line = tutorialLine_;
  line.clear();
  if (IsTutorial(TutorialType::ClickStart) && objStartBtn && objStartBtn->activeInHierarchy()) {
    line.assign(texts.GetText(start));
  } else if (IsTutorial(TutorialType::ClickAddNeedle) && objAddNeedle && objAddNeedle->activeInHierarchy()) {
    const BattleInfo& record = BattleMgr::Instance().GetCurrentBattleInfo();
    if (record.IsEnoughMoneyAddNeedle() || !NeedleMgr::Instance().GetLockNeedle()) {
      line.assign(texts.GetText(add));
    } else {
      const double missing = std::ceil(record.addNeedleMoney - CurrencyMgr::Instance().Money());
      fmt::format_to(std::back_inserter(line), fmt::runtime(texts.GetText(earn)), Money(std::max(missing, 1.0)));
    }
  } else if (IsTutorial(TutorialType::ClickMergerNeedle) && objMergeNeedle && objMergeNeedle->activeInHierarchy()) {
    line.assign(texts.GetText(merge));
  }
  if (objTutorialLine) objTutorialLine->SetActive(!line.empty());
  if (txtTutorialLine && txtTutorialLine->text() != line) txtTutorialLine->SetText(line);
}
