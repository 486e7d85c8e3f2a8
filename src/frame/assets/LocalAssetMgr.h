#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/resources/Resources.h"

// The game's door to shipped resources.
class LocalAssetMgr {
 public:
  // Loads "refdata/" + name synchronously and calls back at once, with nothing when it is missing.
  static void Load_RefData(const std::string& name,
                           const std::function<void(const std::optional<plat::TextResource>&)>& callback);
};
