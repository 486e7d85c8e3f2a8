/*
 * Holds sex, hairstyle and clothing as plain public values, which RefSetData overwrites in place
 * for a later customer.
 */
#pragma once
#include "simulation/CustomerLook.h"

// The look of one customer.
class CustomerInfo {
 public:
  CustomerInfo(SexState m_sexState, Hairstyle m_hairstyle, Clothing m_clothing);
  void RefSetData(SexState m_sexState, Hairstyle m_hairstyle, Clothing m_clothing);

  SexState sexState;
  Hairstyle hairstyle;
  Clothing clothing;
};
