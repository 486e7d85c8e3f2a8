/*
 * Holds the loaded scene rows by id and fills one row's fields from its cells; a reset empties the
 * map, so pointers from GetRef must not be kept across it.
 */
#include "frame/tables/RefScene.h"

#include "frame/util/Util.h"
#include "platform/core/WorldReset.h"
#include "platform/log/Log.h"

std::map<int, RefScene> RefScene::cacheMap;
namespace {
const plat::ResetRegistration kReset{plat::ResetStage::Data, [] { RefScene::cacheMap.clear(); }};
}

const RefScene* RefScene::GetRef(int id) {
  auto it = cacheMap.find(id);
  if (it != cacheMap.end()) return &it->second;
  plat::Log::Error("error RefScene key:" + std::to_string(id));
  return nullptr;
}

void RefScene::LoadByLine(const D2Row& row, int lineNo) {
  RefBase::LoadByLine(row, lineNo);
  Index = GetInt("Index");
  WordId = GetInt("WordId");
  SceneName = GetString("SceneName");
  // A missing SceneType column throws here, so the row is never stored.
  SceneType = GetEnum<::SceneType>("SceneType");
  NeeleMaxCount = GetCount("NeeleMaxCount", 0, kMaxNeeleMaxCount);
  Util::TryDoubleParse(GetString("UnlockMoney"), UnlockMoney);
}
