#pragma once
#include <memory>
#include <string>

#include "frame/bus/Send.h"
#include "frame/bus/Singleton.h"
#include "presentation/CustomerIdleView.h"
#include "presentation/CustomerTreatView.h"

// The one customer of the treatment cycle: its standing model (walks in, waits, leaves) and its
// lying model (the treatment). Both views are replaced for each customer and each treatment; the
// models come from the pool.
//
// Bus messages sent: DeleCustomerIdle [] (by CustomerIdleView::Clear); ShowFlyMoneyFx
// [0] glm::vec3 (0, 0, 0), [1] int 15, one second after the treatment bonus.
class CustomerViewMgr : public Singleton<CustomerViewMgr> {
 public:
  static constexpr double kTreatBonusFactor = 30;
  static constexpr int kBonusCoins = 15;
  static constexpr float kBonusCoinsDelay = 1.0f;

  std::unique_ptr<CustomerIdleView> customerIdleView;
  std::unique_ptr<CustomerTreatView> customerTreatView;

  void Init();
  void InitMsg();
  void ClearMsg();
  void Clear();

  void OnCreactCustomerIdle(const Payload& objs);
  void OnChangeCustomerTreat(const Payload& objs);
  void OnDeleCustomerTreat(const Payload& objs);
  void OnChangeScnen(const Payload& objs);

  // Model names of a look: "Idle_{0}_{1}_{2}", "Sleep_{0}_{1}_{2}", "Sleep_Back_{0}".
  static std::string IdleModelName(const CustomerInfo& info);
  static std::string SleepModelName(const CustomerInfo& info, ::SceneType sceneType);
};
