#pragma once
#include <string>

#include "platform/scene/Component.h"

namespace plat::ui {

// Marks a direct child of the UI root as a canvas layer. Layers draw in increasing sort order
// (sibling order between equals), each over the ones before; children of the root without this
// mark draw with sort order 0.
class CanvasLayer final : public Component {
 public:
  int sortOrder = 0;

  std::string TypeName() const override { return "CanvasLayer"; }
};

}  // namespace plat::ui
