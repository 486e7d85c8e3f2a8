#pragma once
#include <map>
#include <string>
#include <string_view>

#include "frame/tables/RefBase.h"

// One money unit suffix of the table "refdata/units"; unit u (one per factor 1000) is row u - 1.
class RefUnits : public RefBase {
 public:
  static constexpr const char* kClassName = "RefUnits";

  int UnitsID = 0;
  std::string Part;

  static std::map<int, RefUnits> cacheMap;
  static const RefUnits* GetRef(int id);

  std::string_view GetFirstKeyName() const override { return "UnitsID"; }
  void LoadByLine(const D2Row& row, int lineNo) override;
  const char* ClassName() const override { return kClassName; }
};
