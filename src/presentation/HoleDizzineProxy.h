#pragma once
#include <string>

#include "platform/scene/Component.h"

// Keeps its object's forward axis on world up, whatever its parent does (the dizziness swirl
// over a customer's head stays level while the customer walks and turns).
class HoleDizzineProxy final : public plat::Component {
 public:
  void Update() override;
  std::string TypeName() const override { return "HoleDizzineProxy"; }
};
