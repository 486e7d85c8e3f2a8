/*
 * Builds a free name for a damaged save from the local time to the minute, asking the caller
 * whether each candidate is taken.
 */
#include "platform/prefs/AsideName.h"

#include <ctime>

namespace plat {

std::string AsideName(const std::string& name, const std::function<bool(const std::string&)>& taken) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M", &local);
  const std::string base = name + ".corrupt-" + stamp;
  // Tries at most 9999 names: the bare one, then "-2" to "-9999".
  for (int n = 1; n < 10000; ++n) {
    std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
    if (!taken(candidate)) return candidate;
  }
  return "";
}

}  // namespace plat
