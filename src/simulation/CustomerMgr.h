#pragma once
#include <optional>

#include "frame/bus/Send.h"
#include "frame/bus/Singleton.h"
#include "simulation/CustomerInfo.h"

// Rolls the look of the next customer whenever the clinic waits for one, one customer per cycle.
class CustomerMgr : public Singleton<CustomerMgr> {
 public:
  static constexpr float CreactCustomerCd = 0;

  void Init();
  void InitMsg();
  void ClearMsg();
  void Clear();
  void Updata(float speed);

  void OnDeleCustomerIdle(const Payload& objs);
  void OnChangeScnen(const Payload& objs);

  // Empty until the first customer; then one record overwritten for every later customer.
  std::optional<CustomerInfo> customerInfo;
  float currentCreactTime = 0;
  bool isCreact = true;
  // Chance of a man is mainData / 4; each man lowers it, each woman raises it, so runs end.
  int mainData = 2;

 private:
  void CreactCustomerController(float speed);
  void CraectCustomer();
};
