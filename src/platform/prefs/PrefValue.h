#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace plat {

// One value of the preference store.
using PrefValue = std::variant<int, float, std::string>;

// A value as one row of the store's file holds it: the kind column, and the value column as
// SQLite typed it (only the member of that type is meaningful).
struct StoredPref {
  enum class Type { Integer, Real, Text, Blob, Null };
  static constexpr int kKindInt = 0, kKindFloat = 1, kKindText = 2;

  int kind = kKindInt;
  Type type = Type::Null;
  std::int64_t integer = 0;
  double real = 0;
  std::string_view text;
};

// The value a row stands for, or nothing when its value does not fit its kind (a damaged or
// foreign row): an int kind needs a 32-bit integer, a float kind a number within float range (an
// integer too) or NULL, which stands for NaN, and a text kind a text.
std::optional<PrefValue> DecodePref(const StoredPref& row);
// How the store writes a value (the text views `value`); DecodePref gives the value back.
StoredPref EncodePref(const PrefValue& value);

}  // namespace plat
