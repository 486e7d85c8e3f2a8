#include "platform/core/WorldReset.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/log/Log.h"

namespace plat {
namespace {
struct Entry {
  ResetStage stage;
  ResetFn reset;
};

std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

// The log sits below this registry, so its reset is listed here.
const ResetRegistration kLogReset{ResetStage::Settings, [] {
                                    Log::SetLevel(LogLevel::Info);
                                    Log::SetConsole(true);
                                    Log::SetFile("");
                                  }};
}  // namespace

void RegisterReset(ResetStage stage, ResetFn reset) {
  auto& list = Entries();
  const bool known = std::any_of(list.begin(), list.end(), [&](const Entry& e) { return e.reset == reset; });
  if (!known) list.push_back({stage, reset});
}

void ResetWorldForTests() {
  // A copy: a reset may touch state whose first use registers more resets.
  std::vector<Entry> list = Entries();
  // Stage by stage in registration order. No sort: a sort's scratch buffer would come from the
  // nothrow allocator, which the tests that count allocations do not replace.
  for (int stage = static_cast<int>(ResetStage::Objects); stage <= static_cast<int>(ResetStage::Settings); ++stage)
    for (const Entry& e : list)
      if (static_cast<int>(e.stage) == stage) e.reset();
}

}  // namespace plat
