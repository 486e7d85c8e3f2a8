#pragma once
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>

#include "frame/tables/D2Table.h"
#include "frame/tables/RefBase.h"
#include "frame/util/EnumNames.h"
#include "frame/util/NumberText.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

// Parses tab-separated table text and turns its rows into row objects.
class D2TableMgr {
 public:
  static D2Table LoadTable(const std::optional<plat::TextResource>& res, int fieldLine, int contentLine);
  // `file` names the table's file in messages (the table name when empty). A row with fewer
  // cells than there are fields is an error naming the file, the line and the first missing
  // column, and is left out: a file cut mid-line never loads half a row.
  static D2Table LoadTableByText(std::string_view tableName, std::string_view tableText, int fieldLine,
                                 int contentLine, std::string_view file = {});

  // Every parsed row becomes a TValue in `map`; a row that fails is logged and left out.
  template <class TKey, class TValue>
  static bool LoadByTable(std::map<TKey, TValue>& map, const D2Table& table) {
    const std::string name = RefBase::TableName(TValue::kClassName);
    int line = 3;
    for (D2Row row : table) {
      std::string why;
      if (!LoadGenericLineBySelf(map, row, line, &why)) {
        plat::Log::Error(fmt::format("{0}: row {1}: {2}", table.source(), line, why));
        plat::Log::Error(fmt::format("{0}表第{1}行解析错误 字段填写错误或是枚举不存在或是存在空行", name, line));
      }
      ++line;
    }
    plat::Log::Info(fmt::format("LoadTable:<{0}> end !!! cnt:{1}", name, map.size()));
    return true;
  }

  // One row object from one parsed row, stored under its typed key (a later row with the same
  // key replaces the earlier). False, with the reason in `why`, when the row cannot be built.
  template <class TKey, class TValue>
  static bool LoadGenericLineBySelf(std::map<TKey, TValue>& map, const D2Row& row, int line,
                                    std::string* why = nullptr) {
    try {
      TValue value;
      const auto keyText = row.Find(value.GetFirstKeyName());
      TKey key{};
      if constexpr (std::is_same_v<TKey, int>) {
        int k = 0;
        if (keyText && NumberText::ParseInt(*keyText, k)) key = k;
      } else if constexpr (std::is_same_v<TKey, std::string>) {
        if (!keyText) throw RefRowError(fmt::format("{0}: no key column {1}", value.ClassName(), value.GetFirstKeyName()));
        key = std::string(*keyText);
      } else if constexpr (std::is_enum_v<TKey>) {
        const auto e = keyText ? EnumFromString<TKey>(*keyText) : std::nullopt;
        if (!e)
          throw RefRowError(fmt::format("{0}: key \"{1}\" is no value of {2}", value.ClassName(),
                                        keyText.value_or(std::string_view()), EnumTypeName<TKey>()));
        key = *e;
      }
      value.LoadByLine(row, line);
      RefBase::ClearData();
      map.insert_or_assign(std::move(key), std::move(value));
      return true;
    } catch (const std::exception& e) {
      RefBase::ClearData();
      if (why) *why = e.what();
      return false;
    }
  }
};
