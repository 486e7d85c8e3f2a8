#pragma once
#include <string_view>

#include "platform/scene/Component.h"

namespace plat {

// A component that answers the events of the animator on its object: the clip names a method,
// and each receiver on the object is asked in turn. True when this receiver knew the name.
class AnimationEventReceiver : public Component {
 public:
  virtual bool OnAnimationEvent(std::string_view function) = 0;
};

}  // namespace plat
