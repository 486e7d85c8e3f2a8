#pragma once
#include "platform/scene/Handle.h"

class BattleInfo;
namespace plat {
class SceneObject;
}
namespace plat::ui {
class Button;
class Image;
class Shadow;
class Text;
}  // namespace plat::ui

// One entry of the map: a scene's icon and title, and its unlock price and button while locked,
// else the marker of the current scene or the button that switches to it. Not a window: a record
// around the entry's scene object, which the map keeps.
class MapBtnProxy {
 public:
  static constexpr const char* Btn_Yes_Color = "#4997E5FF";
  static constexpr const char* Sha_Yes_Color = "#357DC5FF";
  static constexpr const char* Btn_No_Color = "#BCBCBCFF";
  static constexpr const char* Sha_No_Color = "#9A9A9AFF";

  explicit MapBtnProxy(plat::SceneObject* obj);

  plat::Handle<plat::SceneObject> ItemGo;
  plat::ui::Image* imgIcon = nullptr;
  plat::ui::Text* txtTitle = nullptr;
  plat::SceneObject* objUnlock = nullptr;
  plat::ui::Button* btnUnlock = nullptr;
  plat::ui::Image* imgUnlock = nullptr;
  plat::ui::Shadow* shaUnlock = nullptr;
  plat::ui::Text* txtUnlockMoney = nullptr;
  plat::SceneObject* objSelect = nullptr;
  plat::SceneObject* objNoSelect = nullptr;
  plat::ui::Button* btnSelect = nullptr;
  BattleInfo* battleInfo = nullptr;  // none: the entry keeps what its layout shows
  int index = 0;

  void SetData(BattleInfo* info);
  void Refresh();
  void InitMsg();
  void ClearMsg();
  void OnClickUnlock();
  void OnClickSelect();
};
