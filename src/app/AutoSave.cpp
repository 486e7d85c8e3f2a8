/*
 * Counts the interval from the last save, so late ticks never bunch up.
 */
#include "app/AutoSave.h"

#include "frame/save/LocalSave.h"

void AutoSave::Tick(double unscaledTime) {
  if (unscaledTime - last_ < kInterval) return;
  last_ = unscaledTime;
  LocalSave::SaveAll();
}
