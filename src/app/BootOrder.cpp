/*
 * Packs the game's side of the boot sequence into a Launch::GameLogic made of callbacks and hands
 * it over in one call. Installing runs no manager: each lambda looks up its singletons when it is
 * called.
 */
#include "app/BootOrder.h"

#include "frame/boot/Launch.h"
#include "frame/pool/ObjectPool.h"
#include "frame/save/LocalSave.h"
#include "frame/util/Util.h"
#include "services/GradeMgr.h"
#include "services/LanguageMgr.h"
#include "services/ScoreMgr.h"
#include "services/SettingsMgr.h"
#include "services/ShopMgr.h"
#include "services/SignMgr.h"
#include "services/SoundMgr.h"
#include "services/TaskMgr.h"
#include "simulation/AdMgr.h"
#include "simulation/BattleMgr.h"
#include "simulation/CurrencyMgr.h"
#include "simulation/CustomerMgr.h"
#include "simulation/NeedleMgr.h"
#include "simulation/TutorialMgr.h"

void InstallBootOrder() {
  Launch::GameLogic logic;
  logic.attachServices = [](plat::SceneObject& boot) { Util::AddMissingComponent<SoundMgr>(&boot); };
  // Calls run top to bottom, so each Init finds the ones above it already returned. Moving a line
  // changes what that manager can rely on.
  logic.initManagers = [] {
    LanguageMgr::Instance().Init();
    ObjectPool::Instance().Init();
    BattleMgr::Instance().Init();
    GradeMgr::Instance().Init();
    CurrencyMgr::Instance().Init();
    ScoreMgr::Instance().Init();
    ShopMgr::Instance().Init();
    TaskMgr::Instance().Init();
    SignMgr::Instance().Init();
    SettingsMgr::Instance().Init();
    TutorialMgr::Instance().Init();
    AdMgr::Instance().Init();
    BattleMgr::Instance().Init();  // again, by design: it must tolerate a second call
    CustomerMgr::Instance().Init();
    NeedleMgr::Instance().Init();
  };
  logic.isDoubleSpeed = [] { return AdMgr::Instance().IsDoubleSpeed(); };
  // AdMgr goes first and takes no speed; the other three get the same speed value within one tick.
  logic.tickManagers = [](float speed) {
    AdMgr::Instance().Updata();
    BattleMgr::Instance().Updata(speed);
    CustomerMgr::Instance().Updata(speed);
    NeedleMgr::Instance().Updata(speed);
  };
  logic.saveStore = [] { LocalSave::SaveAll(); };
  Launch::Install(std::move(logic));
}
