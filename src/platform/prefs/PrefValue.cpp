#include "platform/prefs/PrefValue.h"

#include <cmath>
#include <limits>

namespace plat {

std::optional<PrefValue> DecodePref(const StoredPref& row) {
  using Type = StoredPref::Type;
  switch (row.kind) {
    case StoredPref::kKindInt:
      if (row.type == Type::Integer && row.integer >= std::numeric_limits<int>::min() &&
          row.integer <= std::numeric_limits<int>::max())
        return PrefValue(static_cast<int>(row.integer));
      return std::nullopt;
    case StoredPref::kKindFloat: {
      if (row.type == Type::Null) return PrefValue(std::numeric_limits<float>::quiet_NaN());  // SQLite keeps NaN as NULL
      double v = 0;
      if (row.type == Type::Real) v = row.real;
      else if (row.type == Type::Integer) v = static_cast<double>(row.integer);
      else return std::nullopt;
      // Beyond float range the conversion is undefined; the game never writes such a value.
      if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) return std::nullopt;
      return PrefValue(static_cast<float>(v));
    }
    case StoredPref::kKindText:
      if (row.type == Type::Text) return PrefValue(std::string(row.text));
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

StoredPref EncodePref(const PrefValue& value) {
  StoredPref row;
  if (const int* i = std::get_if<int>(&value)) {
    row.kind = StoredPref::kKindInt;
    row.type = StoredPref::Type::Integer;
    row.integer = *i;
  } else if (const float* f = std::get_if<float>(&value)) {
    row.kind = StoredPref::kKindFloat;
    // SQLite stores a NaN double as NULL; say so here rather than leave it to the binding.
    row.type = std::isnan(*f) ? StoredPref::Type::Null : StoredPref::Type::Real;
    row.real = *f;
  } else {
    row.kind = StoredPref::kKindText;
    row.type = StoredPref::Type::Text;
    row.text = std::get<std::string>(value);
  }
  return row;
}

}  // namespace plat
