/*
 * Rolls a new customer's look while the battle state is GoIdle and announces it with
 * CreactCustomerIdle. The isCreact flag closes after a roll and reopens on DeleCustomerIdle, so a
 * long wait in GoIdle yields one customer. Init registers the message handlers and Clear removes
 * them.
 */
#include "simulation/CustomerMgr.h"

#include "frame/util/ToolMgr.h"
#include "platform/core/Time.h"
#include "simulation/BattleMgr.h"

void CustomerMgr::Init() { InitMsg(); }

void CustomerMgr::InitMsg() {
  Send::RegisterMsg(SendType::DeleCustomerIdle, BroadcastCallBack::Bind<&CustomerMgr::OnDeleCustomerIdle>(this));
  Send::RegisterMsg(SendType::ChangeScnen, BroadcastCallBack::Bind<&CustomerMgr::OnChangeScnen>(this));
}

void CustomerMgr::ClearMsg() {
  Send::UnregisterMsg(SendType::DeleCustomerIdle, BroadcastCallBack::Bind<&CustomerMgr::OnDeleCustomerIdle>(this));
  Send::UnregisterMsg(SendType::ChangeScnen, BroadcastCallBack::Bind<&CustomerMgr::OnChangeScnen>(this));
}

void CustomerMgr::Clear() { ClearMsg(); }

void CustomerMgr::Updata(float speed) { CreactCustomerController(speed); }

void CustomerMgr::CreactCustomerController(float speed) {
  if (BattleMgr::Instance().battleState != BattleState::GoIdle || !isCreact) return;
  currentCreactTime += plat::Time::deltaTime() * speed;
  if (currentCreactTime >= CreactCustomerCd) {
    currentCreactTime = 0;
    CraectCustomer();
  }
}

void CustomerMgr::CraectCustomer() {
  isCreact = false;
  ToolMgr& tool = ToolMgr::Instance();
  SexState sex;
  // With mainData at 2, rolls 0 and 1 out of 0 to 3 give a man, and mainData drops to 1, leaving
  // only roll 0 for the next. At 0 no roll gives a man and at 4 every roll does, so the value
  // stays within 0 to 4.
  if (tool.RangeWithMax(0, 3) < mainData) {
    sex = SexState::Man;
    --mainData;
  } else {
    sex = SexState::Women;
    ++mainData;
  }
  const auto hairstyle = static_cast<Hairstyle>(tool.RangeWithMax(0, 6));
  const auto clothing = static_cast<Clothing>(tool.RangeWithMax(0, 1));
  if (customerInfo)
    customerInfo->RefSetData(sex, hairstyle, clothing);
  else
    customerInfo.emplace(sex, hairstyle, clothing);
  Send::SendMsg(SendType::CreactCustomerIdle, {});
}

void CustomerMgr::OnDeleCustomerIdle(const Payload&) { isCreact = true; }

void CustomerMgr::OnChangeScnen(const Payload&) {}
