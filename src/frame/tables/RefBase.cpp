/*
 * Gives row classes typed access to the cells of the row being loaded. LoadByLine puts that row
 * into the static lineValue, the getters look their column up in it, and ClearData empties it
 * again. Since the row is shared by all row objects, only one can be loaded at a time, and a
 * getter is useful only between those two calls. The getters here log a missing column and return
 * a plain default instead of failing the row.
 */
#include "frame/tables/RefBase.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/util/NumberText.h"
#include "platform/core/WorldReset.h"
#include "platform/log/Log.h"

D2Row RefBase::lineValue;
namespace {
// The shared row outlives the object being loaded, so a reset empties it as well.
const plat::ResetRegistration kReset{plat::ResetStage::Data, &RefBase::ClearData};
}

void RefValueParser::Fail(std::string_view typeName, std::string_view value, std::string_view why) {
  plat::Log::Error(fmt::format("ParseValue type:{0}, value:{1}, failed: {2}", typeName, value, why));
}

// Overrides must call this before any getter, or the getters would search the previous or an empty
// row.
void RefBase::LoadByLine(const D2Row& row, int lineNo) {
  lineValue = row;
  line = lineNo;
}

// Three characters are cut without checking that they are "Ref"; a name of three or fewer gives an
// empty string.
std::string RefBase::TableName(std::string_view className) {
  std::string name(className.size() > 3 ? className.substr(3) : std::string_view());
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

void RefBase::ColumnError(std::string_view key, std::string_view cell) const {
  plat::Log::Error(fmt::format("表\"{0}\"：第{1}行第{2}列数据填写错误: {3}", ClassName(), line, key, cell));
}

void RefBase::EnumError(std::string_view key, std::string_view enumName, std::string_view cell) {
  plat::Log::Error(fmt::format("字段名{0}:填写错误 {1}枚举不存在{2}这个值, 将返回一个默认值", key, enumName, cell));
}

void RefBase::ListEmptyError(std::string_view text) { plat::Log::Error(fmt::format("原字符串{0}：为空", text)); }

void RefBase::ListPartError(std::string_view text) {
  plat::Log::Error(fmt::format("字符串转换失败,原字符串为{0}", text));
}

int RefBase::GetInt(std::string_view key) const {
  const auto cell = lineValue.Find(key);
  if (!cell) {
    ColumnError(key, {});
    return 0;
  }
  // Text that is not a whole number, such as "12.5", gives 0 without a message.
  int v = 0;
  return NumberText::ParseInt(*cell, v) ? v : 0;
}

int RefBase::GetCount(std::string_view key, int lo, int hi) const {
  // 0 for a range of 0..64, but 5 for 5..10, so the default also stays within the bounds.
  const int fallback = std::clamp(0, lo, hi);  // what GetInt gives a missing or non-integer cell
  const auto cell = lineValue.Find(key);
  if (!cell) {
    ColumnError(key, {});
    return fallback;
  }
  long long v = 0;
  // With 0..64, "70" parses here and ends as 64. "1e3" fails here, reads as 1000 below and also
  // ends as 64. "12.5" is within range but not whole, so it gives the fallback 0.
  if (!NumberText::ParseInt64(*cell, v)) {
    // Too many digits for 64 bits, or an exponent: a number still, and out of range is out of range.
    double d = 0;
    if (NumberText::ParseDouble(*cell, d) != NumberText::Fault::None || std::isnan(d) || (d >= lo && d <= hi))
      return fallback;
    // Converting a huge d to an integer would be undefined, so only the side it lies on is kept.
    v = d < lo ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
  }
  if (v >= lo && v <= hi) return static_cast<int>(v);
  const int used = v < lo ? lo : hi;
  plat::Log::Error(fmt::format("{0}: {1} {2}, column {3}: {4} is outside {5}..{6}; using {7}", TableName(ClassName()),
                               GetFirstKeyName(), lineValue.Get(GetFirstKeyName()), key, *cell, lo, hi, used));
  return used;
}

float RefBase::GetFloat(std::string_view key) const {
  const auto cell = lineValue.Find(key);
  if (!cell) {
    ColumnError(key, {});
    return 0;
  }
  double v = 0;
  if (NumberText::ParseDouble(*cell, v) != NumberText::Fault::None) return 0;
  // Narrowing a double beyond the float range is undefined, so "1e39" gives 0 instead.
  return std::fabs(v) <= std::numeric_limits<float>::max() ? static_cast<float>(v) : 0.0f;
}

bool RefBase::GetBool(std::string_view key) const {
  const auto cell = lineValue.Find(key);
  if (!cell) {
    ColumnError(key, {});
    return false;
  }
  // An empty cell counts as false and is no error; other text that is not a boolean is logged.
  if (cell->empty()) return false;
  bool v = false;
  if (NumberText::ParseBool(*cell, v)) return v;
  ColumnError(key, *cell);
  return false;
}

std::string RefBase::GetString(std::string_view key) const {
  const auto cell = lineValue.Find(key);
  if (!cell) {
    ColumnError(key, {});
    return {};
  }
  return std::string(*cell);
}
