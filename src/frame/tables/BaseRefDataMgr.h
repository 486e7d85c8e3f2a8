#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "frame/assets/LocalAssetMgr.h"
#include "frame/bus/Singleton.h"
#include "frame/tables/D2TableMgr.h"
#include "frame/tables/RefBase.h"
#include "frame/tables/RefValueParser.h"
#include "platform/log/Log.h"
#include "platform/routine/Routine.h"

// Generic table loader of registry T.
template <class T>
class BaseRefDataMgr : public Singleton<T> {
 public:
  // Table loads of this registry started and not yet finished.
  static inline int pendings = 0;

  // Loads the table of TValue into `map`; ends once every load of this registry has finished.
  template <class TKey, class TValue>
  static plat::Routine Co_LoadGeneric(std::map<TKey, TValue>& map) {
    ++pendings;
    LocalAssetMgr::Load_RefData(RefBase::TableName(TValue::kClassName),
                                [&map](const std::optional<plat::TextResource>& res) {
                                  const D2Table parsed = D2TableMgr::LoadTable(res, 2, 3);
                                  if (D2TableMgr::LoadByTable(map, parsed)) --pendings;
                                });
    while (pendings > 0) co_await plat::WaitFrame{};
  }

  template <class TKey, class TValue>
  static void LoadGeneric(std::map<TKey, TValue>& map) {
    const std::string name = RefBase::TableName(TValue::kClassName);
    plat::Log::Info(fmt::format("LoadTable:<{0}> start ...", name));
    LocalAssetMgr::Load_RefData(name, [&map](const std::optional<plat::TextResource>& res) {
      D2TableMgr::LoadByTable(map, D2TableMgr::LoadTable(res, 2, 3));
    });
  }

  // One value of type V from text; nothing (and an error line) when it does not convert.
  template <class V>
  static std::optional<V> ParseValue(std::string_view _value) {
    return RefValueParser::Parse<V>(_value);
  }
};
