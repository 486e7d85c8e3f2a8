/*
 * Works out and offers a payment for the time between two runs. On its first call Tick goes
 * through Offer, which takes the time away from the options or the stored clock, prices it with
 * Compute and opens the card; after that Tick stores the treatment speed and the clock for the
 * next run. The offer has to come first, since the same call then overwrites the stored clock it
 * was measured from.
 */
#include "ui/WelcomeBack.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "frame/save/LocalSave.h"
#include "platform/core/WorldReset.h"
#include "platform/log/Log.h"
#include "simulation/BattleMgr.h"
#include "simulation/NeedleMgr.h"
#include "ui/WelcomeBackWindow.h"

namespace {

struct State {
  WelcomeBack::Options options;
  bool offered = false;   // the first tick of the run has looked
  // Starts at 1 so that the first tick with a wall clock writes at once, not a second later.
  double sinceWrite = 1;  // seconds since the clock was last kept
  // No positive speed equals -1, so the first one seen in a run is written.
  double keptSpeed = -1;
};

State& S() {
  static State s;
  return s;
}

const plat::ResetRegistration kReset{plat::ResetStage::Installed, &WelcomeBack::ResetForTests};

std::int64_t Now() {
  if (S().options.clock) return S().options.clock();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::optional<std::int64_t> StoredTime() {
  const std::string text = LocalSave::GetString(WelcomeBack::LastSaveTimeName, "");
  std::int64_t t = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), t);
  // Empty text, the default for a missing entry, passes without a warning. Otherwise the whole
  // text has to be one integer: "1700x" stops before the end and is refused.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    if (!text.empty()) plat::Log::Warning("Welcome back: the kept clock \"" + text + "\" is not a time; nothing paid");
    return std::nullopt;
  }
  return t;
}

double StoredSpeed() {
  const float s = LocalSave::GetFloat(WelcomeBack::LastIncomeSpeedName, 0.0f);
  return std::isfinite(s) && s > 0 ? s : 0.0;
}

void Offer() {
  const State& s = S();
  double away = 0;
  if (s.options.awaySeconds) {
    away = *s.options.awaySeconds;
  } else if (s.options.wallClock) {
    const std::optional<std::int64_t> last = StoredTime();
    if (!last) return;
    away = static_cast<double>(Now() - *last);
  } else {
    return;  // headless and offscreen runs stay deterministic
  }
  const WelcomeBack::Pay pay = WelcomeBack::Compute(away, StoredSpeed());
  if (!(pay.money > 0)) return;
  plat::Log::Info(fmt::format("Welcome back after {:.0f} s: {:.2f} offered", pay.seconds, pay.money));
  if (WelcomeBackWindow* w = WelcomeBackWindow::InstanceOrReport()) w->ShowWindow(pay.money, pay.seconds);
}

}  // namespace

WelcomeBack::Pay WelcomeBack::Compute(double away, double speed) {
  Pay pay;
  pay.seconds = away;
  // NaN would slip through the range checks below, as each comparison is false for it.
  if (!std::isfinite(away)) return pay;
  if (away < 0) {
    plat::Log::Warning(fmt::format("Welcome back: the clock went back {:.0f} s since the last save; nothing paid", -away));
    return pay;
  }
  if (away > kClockLimitSeconds) {
    plat::Log::Warning(fmt::format("Welcome back: {:.0f} days since the last save is past the {:.0f}-day limit of the "
                                   "clock; nothing paid",
                                   away / 86400, kClockLimitSeconds / 86400));
    return pay;
  }
  if (away < kMinAwaySeconds || !(speed > 0) || !std::isfinite(speed)) return pay;
  // At speed 50, three hours away (10800 s) pay on 7200 s: 0.1 * 50 * 7200 = 36000, while
  // pay.seconds keeps the full 10800 for the card. 120 s pay 600, 119 s nothing.
  pay.money = kShare * speed * std::min(away, kMaxPaidSeconds);
  return pay;
}

void WelcomeBack::Configure(Options options) { S().options = std::move(options); }

bool WelcomeBack::Enabled() { return LocalSave::GetBool(WelcomeBackOnName, true); }
void WelcomeBack::SetEnabled(bool on) { LocalSave::SetBool(WelcomeBackOnName, on); }

void WelcomeBack::Tick(double unscaledDelta) {
  State& s = S();
  if (!s.offered) {
    // Set even when the feature is off, so switching it on later in the run brings no card until
    // the next start.
    s.offered = true;
    if (Enabled()) Offer();
  }
  // The income of the treatment that runs now is what the next return pays on.
  if (BattleMgr::Instance().battleState == BattleState::Treat) {
    const double speed = NeedleMgr::Instance().currentNeedleSpeed;
    if (speed > 0 && speed != s.keptSpeed) {
      s.keptSpeed = speed;
      LocalSave::SetFloat(LastIncomeSpeedName, static_cast<float>(speed));
    }
  }
  if (!s.options.wallClock) return;
  s.sinceWrite += unscaledDelta > 0 ? unscaledDelta : 0;
  if (s.sinceWrite < 1) return;
  // Back to zero, not down by one: a frame of 5 s causes one write, not one on each of the next
  // frames as well.
  s.sinceWrite = 0;
  LocalSave::SetString(LastSaveTimeName, std::to_string(Now()));
}

void WelcomeBack::ResetForTests() { S() = State{}; }
