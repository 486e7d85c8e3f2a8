#pragma once
#include "frame/bus/Singleton.h"

// The one door to the player's money, which is always the current scene's money (kept and
// persisted by that scene's BattleInfo).
//
// Bus message sent: MoneyChange [] after every change, also one that changes nothing.
class CurrencyMgr : public Singleton<CurrencyMgr> {
 public:
  void Init() {}
  void IntMsg() {}
  void ClearMsg() {}

  double Money() const;
  void SetMoney(double value);
  void AddMoney(double value) { SetMoney(Money() + value); }
  void MinusMoney(double value) { SetMoney(Money() - value); }
};
