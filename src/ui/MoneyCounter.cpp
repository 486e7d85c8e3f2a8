/*
 * Moves the shown amount toward its target. Snap and a fall in SetTarget take effect at once,
 * while a rise advances only in Step. Coins in flight pause the count until one lands or the hold
 * runs out.
 */
#include "ui/MoneyCounter.h"

#include <algorithm>

void MoneyCounter::Snap(double money) {
  *this = MoneyCounter{};
  shown_ = from_ = target_ = money;
}

void MoneyCounter::SetTarget(double money) {
  if (money < shown_) {  // spent: no one wants to watch money go
    shown_ = from_ = target_ = money;
    counting_ = false;
    return;
  }
  if (counting_) {  // more on the way: count on from where the label is
    from_ = shown_;
    t_ = 0;
  }
  target_ = money;
}

void MoneyCounter::CoinsLaunched(int count) {
  if (count <= 0) return;
  if (inFlight_ == 0) {
    landed_ = false;
    heldFor_ = 0;
  }
  inFlight_ += count;
}

bool MoneyCounter::CoinLanded() {
  if (inFlight_ == 0) return false;
  landed_ = true;
  return --inFlight_ == 0;
}

double MoneyCounter::Step(float dt) {
  dt = std::max(dt, 0.0f);
  if (shown_ == target_) {
    counting_ = false;
    return shown_;
  }
  if (holding()) {
    heldFor_ += dt;
    return shown_;
  }
  if (!counting_) {
    counting_ = true;
    from_ = shown_;
    t_ = 0;
  }
  t_ += dt;
  // From 100 to 200, 0.1 s in shows 125. At the end the target itself is assigned, so the equality
  // tests hold exactly.
  shown_ = t_ >= kCountSeconds ? target_ : from_ + (target_ - from_) * (t_ / kCountSeconds);
  if (shown_ == target_) counting_ = false;
  return shown_;
}
