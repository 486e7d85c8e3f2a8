#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class SceneObject;
}

// Finds UI objects by the paths scripts and dumps use: the window's scene object name, then the
// child path inside it ("Win_MainWindow/Root/MainBottom/Start").
plat::SceneObject* FindUiObject(std::string_view path);
// The path of `obj` from the nearest "Win_" ancestor; empty when it is under none.
std::string UiPathOf(const plat::SceneObject& obj);
// The tap paths of every button that is active now, topmost open window first.
std::vector<std::string> ActiveButtonPaths();
