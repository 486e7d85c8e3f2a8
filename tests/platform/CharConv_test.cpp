/*
 * Runs one table of texts and one of numbers through two builds of the same helpers, `plat` and
 * `plat::charconv_c`, and holds both to the same results. The builds are reached through function
 * pointers, so a row added to a table tests both. Reading is judged by error code, characters
 * used, value and sign; writing by error code and exact text. A trace with the build's name and
 * the text tells which pairing failed.
 */
#include "platform/core/CharConv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using FromCharsFn = std::from_chars_result (*)(const char*, const char*, double&);
using ToCharsFn = std::to_chars_result (*)(char*, char*, double, int);

// Put into the output before each read. No accepted text in the table reads as 42, so a refusal
// that writes to its output shows up.
constexpr double kUnchanged = 42.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// What std::from_chars gives for doubles, as libstdc++ does it; this build's helper and the one on
// the C library must both give the same.
TEST(CharConv, FromCharsTakesAndRefusesWhatTheStandardOneDoes) {
  struct Case {
    const char* text;
    std::errc ec;
    int used;      // characters read
    double value;  // kUnchanged when a refusal leaves it
  };
  const Case cases[] = {
      {"12.5", std::errc(), 4, 12.5},
      {"-0", std::errc(), 2, -0.0},
      {".5", std::errc(), 2, 0.5},
      {"1.", std::errc(), 2, 1.0},
      {"1e5x", std::errc(), 3, 1e5},
      {"1e", std::errc(), 1, 1.0},
      {"1e+", std::errc(), 1, 1.0},
      {"1,5", std::errc(), 1, 1.0},
      {"2.5E-3", std::errc(), 6, 0.0025},
      {"0x1p3", std::errc(), 1, 0.0},  // no hex: the 0 alone
      {"+1", std::errc::invalid_argument, 0, kUnchanged},
      {" 1", std::errc::invalid_argument, 0, kUnchanged},
      {"", std::errc::invalid_argument, 0, kUnchanged},
      {".", std::errc::invalid_argument, 0, kUnchanged},
      {"-.e1", std::errc::invalid_argument, 0, kUnchanged},
      {"-", std::errc::invalid_argument, 0, kUnchanged},
      {"e5", std::errc::invalid_argument, 0, kUnchanged},
      {"1e400", std::errc::result_out_of_range, 5, kUnchanged},
      {"-1e400", std::errc::result_out_of_range, 6, kUnchanged},
      {"1e-400", std::errc::result_out_of_range, 6, kUnchanged},
      {"0e-400", std::errc(), 6, 0.0},
      {"4e-320", std::errc(), 6, 4e-320},  // a denormal is a value
      {"inf", std::errc(), 3, kInf},
      {"-INFINITY", std::errc(), 9, -kInf},
      {"infin", std::errc(), 3, kInf},
      {"nan", std::errc(), 3, kNaN},
      {"NaN(abc_1)", std::errc(), 10, kNaN},
      {"nan(", std::errc(), 3, kNaN},
      {"nan(a-b)", std::errc(), 3, kNaN},
      {"in", std::errc::invalid_argument, 0, kUnchanged},
  };
  // The order of the builds does not matter: they share no state here, and each call gets a fresh
  // `v`.
  const std::pair<const char*, FromCharsFn> builds[] = {{"this build", &plat::FromChars},
                                                        {"C library", &plat::charconv_c::FromChars}};
  for (const auto& [name, fn] : builds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name) + ": \"" + c.text + "\"");
      double v = kUnchanged;
      const char* end = c.text + std::strlen(c.text);
      auto [ptr, ec] = fn(c.text, end, v);
      EXPECT_EQ(ec, c.ec);
      EXPECT_EQ(ptr - c.text, c.used);
      // NaN is unequal to itself, so EXPECT_EQ could not pass for it.
      if (std::isnan(c.value)) {
        EXPECT_TRUE(std::isnan(v));
      } else {
        EXPECT_EQ(v, c.value);
        // -0.0 == 0.0 holds, so the comparison above cannot tell "-0" from "0"; the sign bit can.
        EXPECT_EQ(std::signbit(v), std::signbit(c.value));
      }
    }
  }
}

TEST(CharConv, ScientificTextIsTheStandardOne) {
  struct Case {
    double value;
    int precision;
    const char* text;
  };
  // The value just under 1e23 rounds up at 14 digits, so the carry must reach the exponent:
  // 9.99...e22 becomes 1.00...e+23. The smallest denormal, written 5e-324 in source, is nearer
  // 4.94e-324 and must print so.
  const Case cases[] = {
      {1234.5, 14, "1.23450000000000e+03"},
      {0.1, 14, "1.00000000000000e-01"},
      {-2.5e-300, 3, "-2.500e-300"},
      {9.99999999999999999e22, 14, "1.00000000000000e+23"},
      {5e-324, 2, "4.94e-324"},
      {0.0, 1, "0.0e+00"},
      {1e100, 0, "1e+100"},
  };
  const std::pair<const char*, ToCharsFn> builds[] = {{"this build", &plat::ToCharsScientific},
                                                      {"C library", &plat::charconv_c::ToCharsScientific}};
  for (const auto& [name, fn] : builds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name) + ": " + c.text);
      char buf[64];
      auto [ptr, ec] = fn(buf, buf + sizeof buf, c.value, c.precision);
      // An assertion, since after a failure the characters up to `ptr` are no text to compare.
      ASSERT_EQ(ec, std::errc());
      EXPECT_EQ(std::string(buf, ptr), c.text);
    }
    // 1234.5 at 14 digits needs 20 characters, so four must give an error and not a shortened
    // number.
    char tiny[4];
    EXPECT_EQ(fn(tiny, tiny + sizeof tiny, 1234.5, 14).ec, std::errc::value_too_large) << name;
  }
}

}  // namespace
