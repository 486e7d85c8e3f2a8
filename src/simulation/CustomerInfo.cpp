/*
 * Sets the three parts of a look together, at construction or later, so one record can serve
 * successive customers.
 */
#include "simulation/CustomerInfo.h"

CustomerInfo::CustomerInfo(SexState m_sexState, Hairstyle m_hairstyle, Clothing m_clothing)
    : sexState(m_sexState), hairstyle(m_hairstyle), clothing(m_clothing) {}

void CustomerInfo::RefSetData(SexState m_sexState, Hairstyle m_hairstyle, Clothing m_clothing) {
  sexState = m_sexState;
  hairstyle = m_hairstyle;
  clothing = m_clothing;
}
