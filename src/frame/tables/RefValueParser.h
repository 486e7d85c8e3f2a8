/*
 * Turns one piece of text into a value whose type is chosen at compile time, so each list reader
 * gets only the branch for its element type. A failed conversion is logged through Fail and
 * returned as nullopt. The list readers in RefBase then log the cell or text as well and store a
 * default element, which keeps later elements at their positions.
 */
#pragma once
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "frame/util/EnumNames.h"
#include "frame/util/NumberText.h"
#include "platform/log/Log.h"

// Converts one table value to the type a list reader asks for. Logs its own failures.
class RefValueParser {
 public:
  template <class V>
  static std::optional<V> Parse(std::string_view value) {
    // An empty part is a valid zero value, not a failure: "1;;3" read as int gives 1, 0, 3.
    if (value.empty()) {
      if constexpr (std::is_same_v<V, std::string>) return std::string();
      else return V{};
    }
    const std::string_view t = NumberText::Trim(value);
    if constexpr (std::is_enum_v<V>) {
      if (auto e = EnumFromString<V>(t)) return *e;
      Fail(EnumTypeName<V>(), value, "no value of that name");
      return std::nullopt;
    } else if constexpr (std::is_same_v<V, std::string>) {
      return std::string(t);
    } else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) {
      // Text of blanks alone is empty after trimming and counts as zero here, as it does for int.
      if (t.empty() || t == "0") return V{0};
      double d = 0;
      const auto fault = NumberText::ParseDouble(t, d);
      if (fault != NumberText::Fault::None) {
        Fail(std::is_same_v<V, float> ? "float" : "double", value, NumberText::Describe(fault));
        return std::nullopt;
      }
      // Checked before the cast because narrowing an out-of-range double is undefined; "1e39" is
      // refused for float but accepted for double. The negated <= would refuse a NaN too.
      if (std::is_same_v<V, float> && !(std::fabs(d) <= std::numeric_limits<float>::max())) {
        Fail("float", value, "the number is too large for a float");
        return std::nullopt;
      }
      return static_cast<V>(d);
    } else if constexpr (std::is_same_v<V, int>) {
      if (t.empty()) return 0;
      int i = 0;
      if (!NumberText::ParseInt(t, i)) {
        Fail("int", value, "not a whole number in range");
        return std::nullopt;
      }
      return i;
    } else if constexpr (std::is_same_v<V, bool>) {
      // Only a part of length zero gave false above; one made of blanks is trimmed to nothing and
      // fails here.
      bool b = false;
      if (!NumberText::ParseBool(t, b)) {
        Fail("bool", value, "not True or False");
        return std::nullopt;
      }
      return b;
    } else if constexpr (std::is_same_v<V, long long> || std::is_same_v<V, long>) {
      long long l = 0;
      if (!NumberText::ParseInt64(t, l)) {
        Fail("long", value, "not a whole number in range");
        return std::nullopt;
      }
      return static_cast<V>(l);
    } else {
      return std::nullopt;  // no conversion for other types
    }
  }

 private:
  static void Fail(std::string_view typeName, std::string_view value, std::string_view why);
};
