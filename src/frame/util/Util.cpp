/*
 * Adapts NumberText::ParseDouble to a yes-or-no result; the kind of fault reaches only the log,
 * not the caller.
 */
#include "frame/util/Util.h"

#include "frame/util/NumberText.h"
#include "platform/log/Log.h"

bool Util::TryDoubleParse(const std::string& str, double& value) {
  double v = 0;
  const auto fault = NumberText::ParseDouble(str, v);
  if (fault == NumberText::Fault::None) {
    value = v;
    return true;
  }
  value = 0;
  plat::Log::Error(str + " Error:" + NumberText::Describe(fault));
  return false;
}
