/*
 * Keeps the two customer views in step with the battle by answering bus messages.
 * CreactCustomerIdle builds the standing view, ChangeCustomerTreat hides it and builds a lying one
 * with the same look, and DeleCustomerTreat clears the lying one, brings the standing one back and
 * pays the bonus; ChangeScnen clears both. Pool names are put together from the customer's look,
 * so the model assets must follow these formats exactly.
 */
#include "presentation/CustomerViewMgr.h"

#include <fmt/format.h>

#include <glm/vec3.hpp>

#include "frame/pool/ObjectPool.h"
#include "frame/util/EnumNames.h"
#include "frame/util/ToolMgr.h"
#include "platform/log/Log.h"
#include "presentation/BattleViewMgr.h"
#include "simulation/BattleMgr.h"
#include "simulation/CurrencyMgr.h"
#include "simulation/CustomerMgr.h"
#include "simulation/NeedleMgr.h"

namespace {
constexpr const char* kIdleFolder = "CustomerIdle";
constexpr const char* kSleepFolder = "CustomerSleep";
constexpr const char* kHeadPath = "ROOT/TP/TP Pelvis/TP Spine/TP Spine1/TP Spine2/TP Neck/TP Head";

template <class E>
const char* NameOf(E value) {
  // fmt throws on a null char pointer, so a value without a name becomes "?", which then shows in
  // the logged model name.
  const char* name = EnumToString(value);
  return name ? name : "?";
}

// Only the hair children of the head that match the look stay shown.
void ShowHairstyle(plat::SceneObject& model, Hairstyle hairstyle) {
  plat::SceneObject* head = model.Find(kHeadPath);
  if (!head) {
    plat::Log::Error("CustomerViewMgr: model " + model.name() + " has no head at \"" + kHeadPath + "\"");
    return;
  }
  const std::string wanted = fmt::format("Hair{0}", NameOf(hairstyle));
  for (std::size_t i = 0; i < head->childCount(); ++i) {
    plat::SceneObject* child = head->child(i);
    // Set both ways, since a pooled model may still wear its last customer's hair. Children that
    // are not hair are hidden too, among them the head's "Pin point" node; that does no harm for
    // Back, the one case that calls this, as its points lie on the spine.
    child->SetActive(child->name().find(wanted) != std::string::npos);
  }
}

// Null until a look exists. The pointer leads into CustomerMgr's own record, so both callers copy
// the look before they call anything that could change it.
const CustomerInfo* CurrentLook() {
  const auto& info = CustomerMgr::Instance().customerInfo;
  if (!info) plat::Log::Error("CustomerViewMgr: no customer look has been rolled yet");
  return info ? &*info : nullptr;
}
}  // namespace

std::string CustomerViewMgr::IdleModelName(const CustomerInfo& info) {
  return fmt::format("Idle_{0}_{1}_{2}", NameOf(info.sexState), NameOf(info.clothing), NameOf(info.hairstyle));
}

std::string CustomerViewMgr::SleepModelName(const CustomerInfo& info, ::SceneType sceneType) {
  // Back models differ by sex alone: clothing plays no part and ShowHairstyle picks the hair
  // afterwards. The other models have clothing and hair built into their names.
  if (sceneType == ::SceneType::Back) return fmt::format("Sleep_Back_{0}", NameOf(info.sexState));
  return fmt::format("Sleep_{0}_{1}_{2}", NameOf(info.sexState), NameOf(info.clothing), NameOf(info.hairstyle));
}

void CustomerViewMgr::Init() { InitMsg(); }

void CustomerViewMgr::InitMsg() {
  Send::RegisterMsg(SendType::CreactCustomerIdle, BroadcastCallBack::Bind<&CustomerViewMgr::OnCreactCustomerIdle>(this));
  Send::RegisterMsg(SendType::ChangeCustomerTreat, BroadcastCallBack::Bind<&CustomerViewMgr::OnChangeCustomerTreat>(this));
  Send::RegisterMsg(SendType::DeleCustomerTreat, BroadcastCallBack::Bind<&CustomerViewMgr::OnDeleCustomerTreat>(this));
  Send::RegisterMsg(SendType::ChangeScnen, BroadcastCallBack::Bind<&CustomerViewMgr::OnChangeScnen>(this));
}

// Must mirror InitMsg entry for entry; a handler left registered would still be called on this
// object.
void CustomerViewMgr::ClearMsg() {
  Send::UnregisterMsg(SendType::CreactCustomerIdle, BroadcastCallBack::Bind<&CustomerViewMgr::OnCreactCustomerIdle>(this));
  Send::UnregisterMsg(SendType::ChangeCustomerTreat, BroadcastCallBack::Bind<&CustomerViewMgr::OnChangeCustomerTreat>(this));
  Send::UnregisterMsg(SendType::DeleCustomerTreat, BroadcastCallBack::Bind<&CustomerViewMgr::OnDeleCustomerTreat>(this));
  Send::UnregisterMsg(SendType::ChangeScnen, BroadcastCallBack::Bind<&CustomerViewMgr::OnChangeScnen>(this));
}

void CustomerViewMgr::Clear() { ClearMsg(); }

void CustomerViewMgr::OnCreactCustomerIdle(const Payload&) {
  const CustomerInfo* look = CurrentLook();
  if (!look) return;
  const CustomerInfo info = *look;
  plat::SceneObject* model = ObjectPool::Instance().Get(kIdleFolder, IdleModelName(info), true);
  // Placed before SetData, whose walk starts from wherever the model stands.
  if (model) model->transform().SetPosition(BattleViewMgr::Instance().CreactPointPosition());
  else plat::Log::Error(std::string("CustomerViewMgr: no model ") + kIdleFolder + "/" + IdleModelName(info) +
                        "; the customer comes unseen");
  // Not Clear, which would send DeleCustomerIdle and report a customer gone just as the new one
  // arrives.
  if (customerIdleView) customerIdleView->ReleaseModel();
  customerIdleView = std::make_unique<CustomerIdleView>(model);
  customerIdleView->SetData(info);
}

void CustomerViewMgr::OnChangeCustomerTreat(const Payload&) {
  const CustomerInfo* look = CurrentLook();
  if (!look) return;
  const CustomerInfo info = *look;
  if (customerIdleView) customerIdleView->HideCustomerIdle();
  // CustomerTreatView has no destructor that recycles, so its model must be handed back before the
  // view is replaced below.
  if (customerTreatView) customerTreatView->Clear();

  const ::SceneType sceneType = BattleMgr::Instance().GetCurrentBattleInfo().sceneType;
  const std::string name = SleepModelName(info, sceneType);
  plat::SceneObject* model = ObjectPool::Instance().Get(kSleepFolder, name, false);
  if (!model) plat::Log::Error(std::string("CustomerViewMgr: no model ") + kSleepFolder + "/" + name +
                               "; the treatment has no pin points");
  else if (sceneType == ::SceneType::Back) ShowHairstyle(*model, info.hairstyle);
  customerTreatView = std::make_unique<CustomerTreatView>(model);
  customerTreatView->SetData(info);
}

void CustomerViewMgr::OnDeleCustomerTreat(const Payload&) {
  if (customerTreatView) customerTreatView->Clear();
  if (customerIdleView) customerIdleView->ShowCustomer();
  CurrencyMgr& money = CurrencyMgr::Instance();
  // The money is credited at once, and only the coin effect waits. Its callback captures nothing,
  // so it does not depend on this manager or its views.
  money.SetMoney(money.Money() + kTreatBonusFactor * NeedleMgr::Instance().currentNeedleSpeed);
  ToolMgr::Instance().DelayCallBack([] { Send::SendMsg(SendType::ShowFlyMoneyFx, {glm::vec3(0.0f), kBonusCoins}); },
                                    kBonusCoinsDelay);
}

void CustomerViewMgr::OnChangeScnen(const Payload&) {
  if (customerTreatView) customerTreatView->Clear();
  // Comes second because it sends DeleCustomerIdle: by then the lying model is already back in the
  // pool.
  if (customerIdleView) customerIdleView->Clear();
}
