#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Number text in the invariant form the whole game uses: a point as decimal separator, no
// digit grouping on output, a leading minus sign.
class NumberText {
 public:
  enum class Fault { None, Empty, Format, Range };

  // White space around, a sign, thousands commas in the integer part, a fraction and an exponent.
  static Fault ParseDouble(std::string_view text, double& out);
  // White space around, a sign and decimal digits that fit the type.
  static bool ParseInt(std::string_view text, int& out);
  static bool ParseInt64(std::string_view text, long long& out);
  // "True" or "False" in any letter case, white space around.
  static bool ParseBool(std::string_view text, bool& out);
  static const char* Describe(Fault fault);

  static constexpr std::size_t kFixedCapacity = 352;  // the longest double with 15 decimals
  // `value` with exactly `decimals` digits after the point (0..15), a remaining half going away
  // from zero. The double counts as the decimal of its first 15 significant digits, so 1.005
  // (stored a hair below) still rounds to 1.01. Writes into `out` (kFixedCapacity chars) and
  // returns the length.
  static std::size_t FormatFixed(double value, int decimals, char* out);
  static std::string FormatFixed(double value, int decimals);

  static std::string_view Trim(std::string_view text);
};
