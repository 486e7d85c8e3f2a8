/*
 * Holds the loaded unit rows by id and fills one row from its cells; a reset clears the map and
 * ends the life of pointers that GetRef returned.
 */
#include "frame/tables/RefUnits.h"

#include "platform/core/WorldReset.h"
#include "platform/log/Log.h"

std::map<int, RefUnits> RefUnits::cacheMap;
namespace {
const plat::ResetRegistration kReset{plat::ResetStage::Data, [] { RefUnits::cacheMap.clear(); }};
}

const RefUnits* RefUnits::GetRef(int id) {
  auto it = cacheMap.find(id);
  if (it != cacheMap.end()) return &it->second;
  plat::Log::Error("error RefUnits key:" + std::to_string(id));
  return nullptr;
}

void RefUnits::LoadByLine(const D2Row& row, int lineNo) {
  RefBase::LoadByLine(row, lineNo);
  UnitsID = GetInt("UnitsID");
  Part = GetString("Part");
}
