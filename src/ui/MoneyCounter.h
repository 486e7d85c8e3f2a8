#pragma once

// The money label's count: a rise is counted up over kCountSeconds instead of jumping, and while
// coins fly to the label it waits for the first of them to land. A fall (a purchase) shows at
// once. Coins that never land (a screen change took them) hold it kMaxHoldSeconds at most.
class MoneyCounter {
 public:
  static constexpr float kCountSeconds = 0.4f;
  static constexpr float kMaxHoldSeconds = 3.0f;

  // Shows `money` at once, with nothing counting or flying.
  void Snap(double money);
  // The money is now `money`.
  void SetTarget(double money);
  void CoinsLaunched(int count);
  // True when this was the last coin of those in flight.
  bool CoinLanded();
  // Advances by dt seconds and gives what the label shows.
  double Step(float dt);

  double shown() const { return shown_; }
  double target() const { return target_; }
  // Money on its way with coins that have not started landing.
  double held() const { return holding() ? target_ - shown_ : 0.0; }
  bool settled() const { return shown_ == target_; }

 private:
  bool holding() const { return inFlight_ > 0 && !landed_ && heldFor_ < kMaxHoldSeconds; }

  double shown_ = 0, from_ = 0, target_ = 0;
  float t_ = 0;
  bool counting_ = false;
  int inFlight_ = 0;
  bool landed_ = false;  // a coin of the flight in the air has landed
  float heldFor_ = 0;
};
