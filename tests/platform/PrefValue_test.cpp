/*
 * Checks the two conversions between stored preference rows and typed values. One test feeds
 * DecodePref hand-built rows and compares each result with an expected value or with nullopt,
 * which marks a refused row. The other sends values through EncodePref and back, expecting the
 * same type and content. NaN is handled outside the tables, because it is unequal to itself and
 * would fail a plain comparison.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/prefs/PrefValue.h"

using plat::DecodePref;
using plat::EncodePref;
using plat::PrefValue;
using plat::StoredPref;
using Type = StoredPref::Type;

namespace {
// The kind is a plain int, so a case can pass numbers outside the three named kinds, such as 3 and
// -1.
StoredPref Row(int kind, Type type, std::int64_t i = 0, double d = 0, std::string_view t = {}) {
  StoredPref r;
  r.kind = kind;
  r.type = type;
  r.integer = i;
  r.real = d;
  r.text = t;
  return r;
}
}  // namespace

TEST(PrefValueTest, RowsDecodeOnlyWhenTheValueFitsItsKind) {
  constexpr int I = StoredPref::kKindInt, F = StoredPref::kKindFloat, T = StoredPref::kKindText;
  struct Case {
    const char* what;
    StoredPref row;
    std::optional<PrefValue> value;
  };
  // Finite as a double but far above the float maximum of about 3.4e38, so the row is refused,
  // while a stored infinity still decodes to infinity.
  const double tooBig = 1e300;
  const Case cases[] = {
      {"int", Row(I, Type::Integer, -7), PrefValue(-7)},
      {"int at the top", Row(I, Type::Integer, 2147483647), PrefValue(2147483647)},
      {"int beyond 32 bits", Row(I, Type::Integer, 2147483648LL), std::nullopt},
      {"int as text", Row(I, Type::Text, 0, 0, "5"), std::nullopt},
      {"int as real", Row(I, Type::Real, 0, 5.0), std::nullopt},
      {"float", Row(F, Type::Real, 0, 0.25), PrefValue(0.25f)},
      {"float written as an integer", Row(F, Type::Integer, 3), PrefValue(3.0f)},
      {"float beyond float range", Row(F, Type::Real, 0, tooBig), std::nullopt},
      {"float infinity", Row(F, Type::Real, 0, std::numeric_limits<double>::infinity()),
       PrefValue(std::numeric_limits<float>::infinity())},
      {"float as text", Row(F, Type::Text, 0, 0, "1"), std::nullopt},
      {"text", Row(T, Type::Text, 0, 0, std::string_view("a\0b", 3)), PrefValue(std::string("a\0b", 3))},
      {"text as blob", Row(T, Type::Blob), std::nullopt},
      {"text as null", Row(T, Type::Null), std::nullopt},
      {"unknown kind", Row(3, Type::Integer, 1), std::nullopt},
      {"negative kind", Row(-1, Type::Text, 0, 0, "x"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecodePref(c.row), c.value);
  }
  // NULL in a float row stands for NaN.
  const auto nan = DecodePref(Row(F, Type::Null));
  ASSERT_TRUE(nan && std::holds_alternative<float>(*nan));
  EXPECT_TRUE(std::isnan(std::get<float>(*nan)));
}

TEST(PrefValueTest, EveryValueComesBackFromHowItIsWritten) {
  const float negZero = -0.0f;
  const PrefValue values[] = {PrefValue(0), PrefValue(std::numeric_limits<int>::min()),
                              PrefValue(std::numeric_limits<float>::max()), PrefValue(negZero),
                              PrefValue(std::numeric_limits<float>::denorm_min()), PrefValue(std::string()),
                              PrefValue(std::string("\xff\xfe not UTF-8"))};
  for (const PrefValue& v : values) {
    const auto back = DecodePref(EncodePref(v));
    ASSERT_TRUE(back);
    // The type has to match first, since std::get below throws when the variant holds another
    // alternative.
    ASSERT_EQ(back->index(), v.index());
    // Floats are compared byte by byte because -0.0f == 0.0f, so EXPECT_EQ would miss a lost sign.
    if (const float* f = std::get_if<float>(&v))
      EXPECT_EQ(std::memcmp(f, &std::get<float>(*back), sizeof *f), 0);
    else
      EXPECT_EQ(*back, v);
  }
  EXPECT_EQ(EncodePref(PrefValue(std::numeric_limits<float>::quiet_NaN())).type, Type::Null);
}
