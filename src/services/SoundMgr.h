#pragma once
#include "platform/scene/Component.h"

// The sound component on the boot scene object. The game plays no sound through it yet; the
// audio front end attaches its mixer here.
class SoundMgr : public plat::Component {
 public:
  static constexpr const char* kTypeName = "SoundMgr";
  std::string TypeName() const override { return kTypeName; }
};
