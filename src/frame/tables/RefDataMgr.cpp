/*
 * Fills the cacheMap of the scene and unit row classes at boot, one table after the other, from a
 * single routine.
 */
#include "frame/tables/RefDataMgr.h"

#include "frame/boot/CoDelegator.h"
#include "frame/tables/RefScene.h"
#include "frame/tables/RefUnits.h"
#include "platform/core/WorldReset.h"

namespace {
// Loads cut short by a reset must not keep the next boot waiting.
const plat::ResetRegistration kReset{plat::ResetStage::Data, [] { RefDataMgr::pendings = 0; }};
}  // namespace

plat::Routine RefDataMgr::Init() {
  plat::Log::Info("RefDataMgr Init Start!!!");
  plat::Routine scene = Co_LoadGeneric<int, RefScene>(RefScene::cacheMap);
  plat::Routine units = Co_LoadGeneric<int, RefUnits>(RefUnits::cacheMap);
  // Each await must finish before the next table is handed over, so the end message comes after
  // both.
  co_await CoDelegator::StartRoutine(std::move(scene), "LoadTable scene");
  co_await CoDelegator::StartRoutine(std::move(units), "LoadTable units");
  plat::Log::Info("RefDataMgr Init End!!!");
}
