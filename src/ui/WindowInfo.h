#pragma once
#include <string>

#include <glm/vec3.hpp>

#include "platform/scene/Component.h"
#include "ui/WindowType.h"

namespace plat {
class ComponentRegistry;
}

// The settings of one window, on its root object; set in the window's layout asset.
class WindowInfo : public plat::Component {
 public:
  WindowType windowType = WindowType::Normal;
  OpenAnimType openAnimType = OpenAnimType::None;
  OpenAnimType closeAnimType = OpenAnimType::None;
  float animTime = 0.3f;  // seconds of every open and close tween
  bool closeOnEmpty = false;
  bool mask = false;
  glm::vec3 defaultPos{0.0f};  // where a Position animation starts and ends (off screen)
  glm::vec3 openPos{0.0f};     // where a Position window shows
  int group = 0;               // 0: no group

  std::string TypeName() const override { return "WindowInfo"; }

  // Asset entry: {"type": "WindowInfo", "windowType": "Modal", "openAnimType": "Scale",
  // "closeAnimType": "Scale", "animTime": 0.25, "closeOnEmpty": true, "mask": true,
  // "defaultPos": [0, -1400, 0], "openPos": [0, 0, 0], "group": 1}; every field optional, the
  // enumerations by name or number.
  static void Register(plat::ComponentRegistry& registry);
};
