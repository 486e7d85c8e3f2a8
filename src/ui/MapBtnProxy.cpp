/*
 * Draws one map entry from its BattleInfo and handles the taps on its two buttons. Refresh puts
 * the entry in one of three states: locked with a price, current scene, or open to switch to. A
 * switch takes two stages: OnClickSelect checks the request, closes the map and raises the HUD's
 * mask, and SwitchScene then checks again and changes the battle. Each widget pointer is tested
 * before use, so an entry lacking a part still shows the rest.
 */
#include "ui/MapBtnProxy.h"

#include <string>

#include "frame/util/ToolMgr.h"
#include "frame/util/Util.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "simulation/BattleMgr.h"
#include "simulation/CurrencyMgr.h"
#include "ui/MainWindow.h"
#include "ui/MapWindow.h"
#include "ui/WindowLookup.h"

namespace {
const std::string kWindow = "MapWindow";

// Works from the id alone, since the map has been closed by the time this runs.
void SwitchScene(int id) {
  // Asked again now that the mask covers the screen: a customer may have come in meanwhile.
  if (!MapWindow::CanChangeScene()) {
    // A treatment began under the mask; its own sequence moves the mask from here.
    plat::Log::Info("MapWindow: the treatment began; no change to scene " + std::to_string(id));
    return;
  }
  BattleMgr::Instance().ChangeBattle(id);
  // Uncovered only after the change, so the swap stays hidden. The HUD is looked up again because
  // this also runs when there is none.
  if (MainWindow* hud = MainWindow::Instance()) hud->MaskHideAnimation({});
}
}  // namespace

MapBtnProxy::MapBtnProxy(plat::SceneObject* obj) {
  if (!obj) return;
  ItemGo = obj->handle();
  imgIcon = window_lookup::Child<plat::ui::Image>(kWindow, obj, "bg/icon");
  txtTitle = window_lookup::Child<plat::ui::Text>(kWindow, obj, "bg/txtTitle");
  objUnlock = window_lookup::Child<plat::SceneObject>(kWindow, obj, "btnUnlock");
  btnUnlock = window_lookup::Child<plat::ui::Button>(kWindow, objUnlock, "");
  imgUnlock = window_lookup::Child<plat::ui::Image>(kWindow, objUnlock, "");
  shaUnlock = window_lookup::Child<plat::ui::Shadow>(kWindow, objUnlock, "");
  txtUnlockMoney = window_lookup::Child<plat::ui::Text>(kWindow, objUnlock, "txtCost");
  objSelect = window_lookup::Child<plat::SceneObject>(kWindow, obj, "btnSelect");
  objNoSelect = window_lookup::Child<plat::SceneObject>(kWindow, obj, "btnOptional");
  // The button lies under objNoSelect, so hiding that object for a locked or current scene takes
  // the button away too.
  btnSelect = window_lookup::Child<plat::ui::Button>(kWindow, objNoSelect, "imgSelect");
  window_lookup::SetIcons(kWindow, obj,
                          {{"btnUnlock/imgCoin", "Coin"}, {"btnUnlock/imgLock", "Lock"}, {"btnSelect/imgPin", "MapPin"}});
}

void MapBtnProxy::SetData(BattleInfo* info) {
  battleInfo = info;
  Refresh();
}

void MapBtnProxy::Refresh() {
  if (!battleInfo) return;
  const char* type = EnumToString(battleInfo->sceneType);
  // A scene type without a name falls back to its number: value 7 would give the title "7" and the
  // icon "7_Icon".
  const std::string typeName = type ? type : std::to_string(static_cast<int>(battleInfo->sceneType));
  const std::string icon = typeName + "_Icon";
  // Refresh runs on each money change while the map listens, so a sprite that already has the
  // right name is left alone.
  if (imgIcon && !(imgIcon->sprite() && imgIcon->sprite()->name == icon)) Util::SetSprite(imgIcon, icon, "UI", false);
  if (txtTitle) txtTitle->SetText(typeName);

  if (battleInfo->IsUnlock()) {
    const bool current = battleInfo->id == BattleMgr::Instance().SceneId();
    if (objUnlock) objUnlock->SetActive(false);
    if (objSelect) objSelect->SetActive(current);
    if (objNoSelect) objNoSelect->SetActive(!current);
    return;
  }
  // Only a locked entry gets this far, so price and colours are not updated once the scene is
  // unlocked.
  if (objUnlock) objUnlock->SetActive(true);
  if (objSelect) objSelect->SetActive(false);
  if (objNoSelect) objNoSelect->SetActive(false);
  // The current scene's money pays for the unlock; equal money is enough.
  const bool enough = CurrencyMgr::Instance().Money() >= battleInfo->unlcokMoney;
  ToolMgr& tools = ToolMgr::Instance();
  if (imgUnlock) imgUnlock->SetColor(tools.HexToColor(enough ? Btn_Yes_Color : Btn_No_Color));
  if (shaUnlock) shaUnlock->color = tools.HexToColor(enough ? Sha_Yes_Color : Sha_No_Color);
  if (txtUnlockMoney) txtUnlockMoney->SetText(tools.ACNum(battleInfo->unlcokMoney, false, 3));
}

void MapBtnProxy::InitMsg() {
  if (btnUnlock) btnUnlock->AddListener<&MapBtnProxy::OnClickUnlock>(this);
  if (btnSelect) btnSelect->AddListener<&MapBtnProxy::OnClickSelect>(this);
}

void MapBtnProxy::ClearMsg() {
  if (btnUnlock) btnUnlock->RemoveListener<&MapBtnProxy::OnClickUnlock>(this);
  if (btnSelect) btnSelect->RemoveListener<&MapBtnProxy::OnClickSelect>(this);
}

void MapBtnProxy::OnClickUnlock() {
  // No redraw here: MapWindow refreshes its entries when the unlock or the money change is
  // broadcast.
  if (battleInfo) battleInfo->UnlockScene();
}

void MapBtnProxy::OnClickSelect() {
  // An entry the simulation offers no scene for has nothing to switch to.
  if (!battleInfo || !battleInfo->IsUnlock()) return;
  // Copied so that the mask's callback captures a plain number and neither this entry nor its
  // battleInfo.
  const int id = battleInfo->id;
  if (id == BattleMgr::Instance().SceneId()) return;
  if (!MapWindow::CanChangeScene()) {
    plat::Log::Info("MapWindow: scenes change only between treatments, after the tutorial");
    return;
  }
  WindowMgr::Instance().CloseWindow<MapWindow>();
  MainWindow* hud = MainWindow::Instance();
  if (!hud) {
    // With no HUD there is no mask to wait for, so the scene changes at once.
    SwitchScene(id);
    return;
  }
  hud->ButtomHideAnimation(false, {});
  hud->MaskShowAnimation([id] { SwitchScene(id); });
}
