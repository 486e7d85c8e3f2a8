/*
 * Builds a text snapshot of what a player could see and press. DumpGameState takes the numbers
 * from the simulation managers, but the labels and shown groups from the live UI objects, found by
 * path. The HUD is read through a fixed list of paths, while open windows and the ad panel are
 * walked from their root down. Managers are asked for HasInstance first, so a dump taken early
 * holds nulls and empty values in their place.
 */
#include "app/automation/GameDump.h"

#include <nlohmann/json.hpp>

#include "app/automation/UiPaths.h"
#include "frame/util/EnumNames.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"
#include "simulation/AdMgr.h"
#include "simulation/BattleMgr.h"
#include "simulation/CurrencyMgr.h"
#include "simulation/NeedleMgr.h"
#include "simulation/TutorialMgr.h"
#include "ui/AdPanelView.h"
#include "ui/WindowMgr.h"

namespace {

constexpr const char* kHud = "Win_MainWindow/";

// A missing object, an object without a Text and an empty label all give an empty string. Hidden
// labels are read too, so a text here does not mean that the player sees it.
std::string Label(const char* path) {
  plat::SceneObject* obj = FindUiObject(std::string(kHud) + path);
  auto* text = obj ? obj->GetComponent<plat::ui::Text>() : nullptr;
  return text ? text->text() : std::string();
}

// Every label a player can read on the dialogs above the HUD and on an ad panel, by path.
void CollectLabels(const plat::SceneObject& obj, const std::string& path, nlohmann::json& out) {
  // A hidden object cuts off everything below it. activeSelf is enough, because the callers check
  // the root with activeInHierarchy and the walk goes down through active objects only.
  if (!obj.activeSelf()) return;
  if (auto* text = obj.GetComponent<plat::ui::Text>(); text && text->enabled() && !text->text().empty())
    out[path] = text->text();
  for (std::size_t i = 0; i < obj.childCount(); ++i) {
    const plat::SceneObject& child = *obj.child(i);
    CollectLabels(child, path + "/" + child.name(), out);
  }
}

nlohmann::json DialogLabels() {
  nlohmann::json out = nlohmann::json::object();
  if (AdPanelView* ad = AdPanelView::Instance(); ad && ad->sceneObject().activeInHierarchy())
    CollectLabels(ad->sceneObject(), AdPanelView::kObjectName, out);
  if (!WindowMgr::HasInstance()) return out;
  for (const std::string& name : WindowMgr::Instance().openList) {
    if (name == "MainWindow") continue;  // the HUD has its own part
    const std::string root = "Win_" + name;
    if (plat::SceneObject* win = FindUiObject(root); win && win->activeInHierarchy()) CollectLabels(*win, root, out);
  }
  return out;
}

// Parents count as well: "addHand" is not shown while the Add button around it is hidden, even if
// the hand itself is active.
bool Shown(const char* path) {
  plat::SceneObject* obj = FindUiObject(std::string(kHud) + path);
  return obj && obj->activeInHierarchy();
}

}  // namespace

std::string DumpGameState() {
  using nlohmann::json;
  json out;
  // Reading never makes a manager: one made here would build its records from whatever is loaded.
  const bool sim = BattleMgr::HasInstance() && CurrencyMgr::HasInstance() && TutorialMgr::HasInstance() &&
                   NeedleMgr::HasInstance();
  if (sim) {
    BattleMgr& battle = BattleMgr::Instance();
    out["scene"] = battle.SceneId();
    const char* state = EnumToString(battle.battleState);
    out["state"] = state ? state : std::to_string(static_cast<int>(battle.battleState));
    out["money"] = CurrencyMgr::Instance().Money();
    out["tutorial"] = TutorialMgr::Instance().TutorialProgress();
    json slots = json::array();
    // An empty slot is written as 0, so level 1, nothing and level 3 become [1, 0, 3] and the
    // length stays the number of slots.
    for (const auto& [index, info] : NeedleMgr::Instance().currentNeedleInfoDic)
      slots.push_back(info ? info->Level() : 0);
    out["slots"] = slots;
  } else {
    // The keys stay present as null, so a reader can tell "not ready yet" from a real 0.
    for (const char* key : {"scene", "state", "money", "tutorial", "slots"}) out[key] = nullptr;
  }
  out["openWindows"] = WindowMgr::HasInstance() ? json(WindowMgr::Instance().openList) : json::array();

  json hud;
  hud["money"] = Label("Root/MainTop/imgGold/txtGold");
  hud["needles"] = Label("Root/MainTop/imgNeedle/Image/txtCount");
  hud["add"] = Label("Root/MainBottom/plane/Add/imgBG/txtPrice");
  hud["merge"] = Label("Root/MainBottom/plane/Merge/imgBG/txtPrice");
  hud["upgrade"] = Label("Root/MainBottom/plane/Income/imgBG/txtPrice");
  hud["boost"] = Label("Root/upper left/Boost/txtTime");
  struct Group {
    const char* name;
    const char* path;
  };
  // The names on the left are what readers of the dump look for. A path that matches no object
  // raises no error; its name is just left out of "visible".
  static constexpr Group kGroups[] = {
      {"start", "Root/MainBottom/Start"},
      {"startHand", "Root/MainBottom/Start/imgBG/Hand"},
      {"add", "Root/MainBottom/plane/Add"},
      {"merge", "Root/MainBottom/plane/Merge"},
      {"upgrade", "Root/MainBottom/plane/Income"},
      {"addHand", "Root/MainBottom/plane/Add/Hand"},
      {"mergeHand", "Root/MainBottom/plane/Merge/Hand"},
      {"adAdd", "Root/MainBottom/plane/Add/imgAd"},
      {"adMerge", "Root/MainBottom/plane/Merge/imgAd"},
      {"adUpgrade", "Root/MainBottom/plane/Income/imgAd"},
      {"boost", "Root/upper left/Boost"},
      {"progress", "Root/Progress"},
      {"flyAd", "FlyReward"},
      {"lessNeedle", "Root/upper left/Needle"},
      {"clickTip", "Root/ClickTip"},
      {"mapYes", "Root/MainTop/btnMap/Yes"},
  };
  json visible = json::array();
  for (const Group& g : kGroups)
    if (Shown(g.path)) visible.push_back(g.name);
  hud["visible"] = visible;
  out["hud"] = hud;

  out["doubleSpeed"] = AdMgr::HasInstance() && AdMgr::Instance().isDoubleSpeed;
  const float max = sim ? BattleMgr::Instance().MaxTreatTime : 0.0f;
  // Without the managers max is 0, which avoids both the division and the Instance() call.
  // Otherwise 12 s of 30 s gives 0.4, and a time past the maximum stays at 1.
  out["treatProgress"] = max > 0 ? std::clamp(BattleMgr::Instance().currentTreatTime / max, 0.0f, 1.0f) : 0.0f;
  out["labels"] = DialogLabels();
  out["buttons"] = ActiveButtonPaths();
  return out.dump(2);
}
