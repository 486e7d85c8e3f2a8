#pragma once
#include <vector>

#include "ui/BaseWindow.h"

namespace plat {
class Transform;
}
namespace plat::ui {
class Button;
class Text;
}  // namespace plat::ui

// The announcement of a newly reached needle level, the needle before a slowly turning light.
// The renderer draws no meshes in the UI, so each level's "model" is its needle picture.
class NewNeedleWindow : public BaseWindowWrapper<NewNeedleWindow> {
 public:
  static constexpr float kLightTurnSeconds = 10.0f;
  static constexpr int kLightTurns = 9999;

  plat::ui::Button* btnOk = nullptr;
  std::vector<plat::SceneObject*> needleObjS;  // element i shows level i + 2
  plat::Transform* traLight = nullptr;
  int level = 0;

  // Stores the level and opens the window; an open window keeps showing the level it opened with.
  void ShowWindw(int m_level);
  void Refresh();

  void InitCtrl() override;
  void OnPreOpen() override;
  void InitMsg() override;
  void ClearMsg() override;
  void OnClickOk();

 private:
  plat::ui::Text* txtLevel_ = nullptr;  // "LEVEL 2" under the needle
};
