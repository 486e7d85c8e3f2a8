/*
 * Keeps one reset function per singleton type, in order of creation, and runs them backwards when
 * the world is reset.
 */
#include "frame/bus/Singleton.h"

#include <algorithm>
#include <vector>

#include "platform/core/WorldReset.h"

namespace {
std::vector<singleton_detail::Resetter>& Resetters() {
  static std::vector<singleton_detail::Resetter> r;
  return r;
}

const plat::ResetRegistration kReset{plat::ResetStage::Singletons, &ResetAllSingletonsForTests};
}  // namespace

void singleton_detail::RegisterResetter(Resetter r) {
  auto& list = Resetters();
  if (std::find(list.begin(), list.end(), r) == list.end()) list.push_back(r);
}

void ResetAllSingletonsForTests() {
  // Latest first: later singletons may refer to earlier ones while going away.
  auto list = std::move(Resetters());
  // Emptied before the loop, so a singleton created anew while others go away registers in the
  // fresh list, not in the one being walked.
  Resetters().clear();
  for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)();
}
