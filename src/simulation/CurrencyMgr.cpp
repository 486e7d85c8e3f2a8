/*
 * Reads and writes the current scene's record, storing the new amount before MoneyChange tells
 * listeners to look again.
 */
#include "simulation/CurrencyMgr.h"

#include "frame/bus/Send.h"
#include "simulation/BattleMgr.h"

double CurrencyMgr::Money() const { return BattleMgr::Instance().GetCurrentBattleInfo().CurrentScenenMoney(); }

void CurrencyMgr::SetMoney(double value) {
  BattleMgr::Instance().GetCurrentBattleInfo().SetCurrentScenenMoney(value);
  Send::SendMsg(SendType::MoneyChange);
}
