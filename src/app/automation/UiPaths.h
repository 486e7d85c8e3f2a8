#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/ui/UiMath.h"

namespace plat {
class SceneObject;
}

// Finds UI objects by the paths scripts and dumps use: the window's scene object name, then the
// child path inside it ("Win_MainWindow/Root/MainBottom/Start").
plat::SceneObject* FindUiObject(std::string_view path);
// The path of `obj` from the nearest "Win_" ancestor; empty when it is under none.
std::string UiPathOf(const plat::SceneObject& obj);
// Where a player's tap would press `obj` now: its centre, or, for a window's close catcher (which
// lies behind the window's content), the first point of a grid over it that no content covers.
// False with the reason when nothing of it takes a press: hidden, covered, or switched off.
struct TapPoint {
  glm::vec2 at{0.0f};
  plat::ui::UiRect rect;  // the object's screen rectangle, to tell whether it still moves
};
bool FindTapPoint(plat::SceneObject& obj, TapPoint& out, std::string& why);
// The tap paths of every button a player could press now, topmost open window first: shown,
// switched on, and not under another window's mask or content.
std::vector<std::string> ActiveButtonPaths();
