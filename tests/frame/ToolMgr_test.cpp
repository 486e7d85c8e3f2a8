/*
 * Pins down the results of the shared tool object: short money text, unit lookup, time text, coil
 * and rotation geometry, random ranges, integer lerp, colour parsing and delayed calls. The
 * fixture loads the unit table before each test, and expected money strings are built from its
 * first two rows, so they follow the table's contents. Failures that the tools report only through
 * the log are read back with a log capture, and the delayed call is driven by stepping the clock
 * and the routine host by hand.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "frame/boot/CoDelegator.h"
#include "frame/tables/RefDataMgr.h"
#include "frame/tables/RefUnits.h"
#include "frame/util/ToolMgr.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"
#include "platform/routine/RoutineHost.h"
#include "support/FreshWorld.h"

namespace {

struct ToolMgrFixture : FreshWorldTest {
  ToolMgr& tool = ToolMgr::Instance();
  std::string U1, U2;

  void SetUp() override {
    RefDataMgr::LoadGeneric<int, RefUnits>(RefUnits::cacheMap);  // the shipped unit table
    // The next lines read keys 0 and 1 with at(), which throws if either is absent.
    ASSERT_GE(RefUnits::cacheMap.size(), 2u);
    U1 = RefUnits::cacheMap.at(0).Part;
    U2 = RefUnits::cacheMap.at(1).Part;
  }
};

void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

TEST_F(ToolMgrFixture, MoneyNotationTable) {
  struct Case {
    double x;
    std::string text;
  };
  // The unit is chosen before rounding, which is why 999960 becomes 999.96 and then "1000" with
  // the first unit, while 1e6 moves on to the second. About three digits are kept: 1234 gives 1.23
  // and 123456 gives 123.5.
  const std::vector<Case> cases = {
      {0, "0"},
      {999.4, "999"},
      {999.5, "1000"},  // below the threshold, rounded
      {1000, "1" + U1},
      {1234, "1.23" + U1},
      {1500, "1.5" + U1},
      {12000, "12" + U1},
      {99999, "100" + U1},
      {100000, "100" + U1},
      {123050, "123" + U1},  // first decimal 0: no decimal shown
      {123456, "123.5" + U1},
      {999960, "1000" + U1},
      {1234567, "1.23" + U2},
      {-2500, "-2500"},
      // Halves at the last shown digit go away from zero, also where the double lies a hair below.
      {0.5, "1"},
      {2.5, "3"},
      {-0.5, "-1"},
      {-0.4, "0"},
      {1005, "1.01" + U1},
      {1015, "1.02" + U1},
      {100500, "100.5" + U1},
      {999999, "1000" + U1},
      {1e6, "1" + U2},
  };
  for (const auto& c : cases) EXPECT_EQ(tool.ACNum(c.x, false, 3), c.text) << "x = " << c.x;
}

TEST_F(ToolMgrFixture, MoneyNotationOptionsAndExtremes) {
  EXPECT_EQ(tool.ACNum(12.34, true, 3), "12.3");
  EXPECT_EQ(tool.ACNum(5, true, 3), "5.0");
  EXPECT_EQ(tool.ACNum(12345, false, 5), "12345");
  // The last argument sets the threshold as a power of ten: with 5, 12345 stays whole and 123456
  // is shortened. The division still goes by thousands.
  EXPECT_EQ(tool.ACNum(123456, false, 5), "123.5" + U1);

  // Every finite amount gets a suffix from the table; the last row is never shown.
  const std::string last = RefUnits::cacheMap.rbegin()->second.Part;
  // Stopping below DBL_MAX / 1000 keeps the last multiplication from overflowing to infinity,
  // which has a text of its own.
  for (double x = 1e3; x < DBL_MAX / 1000; x *= 1000) {
    const std::string s = tool.ACNum(x, false, 3);
    ASSERT_EQ(s.rfind("1", 0), 0u) << s;
    ASSERT_GT(s.size(), 1u) << "x = " << x << " ran out of units";
    ASSERT_EQ(s.find(last), std::string::npos);
  }
  // DBL_MAX is about 1.797e308, that is 179.77 times 1000 to the power 102. Units count from 1 and
  // rows from 0, so unit 102 is row 101.
  EXPECT_EQ(tool.ACNum(DBL_MAX, false, 3), "179.8" + RefUnits::cacheMap.at(101).Part);
  EXPECT_EQ(tool.ACNum(std::numeric_limits<double>::infinity(), false, 3), "\xE2\x88\x9E");
  EXPECT_EQ(tool.ACNum(std::nan(""), false, 3), "NaN");
  EXPECT_EQ(tool.ACNum(-1e20, false, 3), "-100000000000000000000");
  EXPECT_FALSE(tool.ACNum(0, false, -400).empty()) << "a threshold that underflows still ends";
}

TEST_F(ToolMgrFixture, GetUnitStaysInsideTheTable) {
  const int rows = static_cast<int>(RefUnits::cacheMap.size());
  EXPECT_EQ(tool.GetUnit(0), "");
  EXPECT_EQ(tool.GetUnit(-3), "");
  EXPECT_EQ(tool.GetUnit(1), U1);
  EXPECT_EQ(tool.GetUnit(rows - 1), RefUnits::cacheMap.at(rows - 2).Part);
  EXPECT_EQ(tool.GetUnit(rows), "") << "the last row is never reached";

  // A gap in the ids: the error of GetRef and an empty suffix.
  RefUnits::cacheMap.erase(1);
  plat::LogCapture cap;
  // Unit 2 reads key 1, the one just erased.
  EXPECT_EQ(tool.GetUnit(2), "");
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Error, "error RefUnits key:1"));
}

TEST_F(ToolMgrFixture, TimeText) {
  // The flag decides only how zero is shown here: dashes when false, "00:00" when true. Five
  // seconds read the same either way.
  EXPECT_EQ(tool.GetTimeDesc(0, false), "--:--");
  struct Case {
    float s;
    const char* text;
  };
  // Fractions of a second are cut, not rounded, so 59.9 stays at 59. Minutes never roll over into
  // hours: 6000 / 60 gives "100".
  for (const Case& c : {Case{0, "00:00"}, Case{59.9f, "00:59"}, Case{61, "01:01"}, Case{599.99f, "09:59"},
                        Case{600, "10:00"}, Case{6000, "100:00"}, Case{5, "00:05"}})
    EXPECT_EQ(tool.GetTimeDesc(c.s, true), c.text) << c.s;
  EXPECT_EQ(tool.GetTimeDesc(5, false), "00:05");
}

TEST_F(ToolMgrFixture, MosquitoCoilWindsInwardsSixtyDegreesAStep) {
  const glm::vec3 end(1, 2, 3);
  const glm::vec3 start = end + glm::vec3(0, 0, 6);  // D = 6 along +z
  const auto pts = tool.GetMosquitoCoil(start, end, 6);
  ASSERT_EQ(pts.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // The first point has already moved one step inwards: with D = 6 and six points the radii are
    // 5, 4, 3, 2, 1, 0.
    const float r = 6.0f * static_cast<float>(5 - i) / 6.0f;
    EXPECT_NEAR(glm::distance(pts[i], end), r, 1e-4f);
    // Turned (i + 1) * 60 degrees from +z toward +x.
    const float a = glm::radians(60.0f * static_cast<float>(i + 1));
    ExpectNear(pts[i], end + r * glm::vec3(std::sin(a), 0, std::cos(a)));
  }
  EXPECT_EQ(pts.back(), end);

  // A start above the end gives a cone: the height shrinks with the distance.
  const auto cone = tool.GetMosquitoCoil(end + glm::vec3(3, 4, 0), end, 4);
  ASSERT_EQ(cone.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(cone[i].y - end.y, 4.0f * static_cast<float>(3 - i) / 4.0f, 1e-4f);

  EXPECT_TRUE(tool.GetMosquitoCoil(start, end, 0).empty());
  // With one point the radius is D * 0 / 1, so only the end itself is returned.
  EXPECT_EQ(tool.GetMosquitoCoil(start, end, 1), std::vector<glm::vec3>{end});
  for (const auto& p : tool.GetMosquitoCoil(end, end, 3)) EXPECT_EQ(p, end) << "no NaN from a zero distance";
}

TEST_F(ToolMgrFixture, RotPosTurnsInEitherPlaneAndTakesTheCentresThirdCoordinate) {
  const glm::vec3 c(1, 1, 1);
  // The offset (1, 0) from the centre turns to (0, 1), giving x = 1 and y = 2. The 9 is dropped in
  // favour of the centre's z.
  ExpectNear(tool.GetRotPos({2, 1, 9}, c, 90, false), {1, 2, 1});
  ExpectNear(tool.GetRotPos({1, 3, 9}, c, 90, false), {-1, 1, 1});
  // With the flag set the turn is in x and z, and y comes from the centre instead, so the 7 is
  // dropped.
  ExpectNear(tool.GetRotPos({2, 7, 1}, c, 90, true), {1, 1, 2});
  ExpectNear(tool.GetRotPos({2, 7, 1}, c, 180, true), {0, 1, 1});
  ExpectNear(tool.GetRotPos({1, 1.75f, 0}, {1, 1, 0}, 0, false), {1, 1.75f, 0});
}

TEST_F(ToolMgrFixture, RandomRangesKeepTheirBounds) {
  // A fixed seed makes the 2000 draws repeatable, so the check that both ends turn up cannot fail
  // by chance from run to run.
  plat::Random::Seed(7);
  bool sawMin = false, sawMax = false;
  for (int i = 0; i < 2000; ++i) {
    const int v = tool.RangeWithMax(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 3);
    sawMin |= v == 0;
    sawMax |= v == 3;
    // Unlike RangeWithMax, the integer Range leaves out its upper bound. The float one below may
    // return it.
    const int e = tool.Range(1, 5);
    ASSERT_GE(e, 1);
    ASSERT_LT(e, 5);
    const float f = tool.Range(-0.5f, 0.5f);
    ASSERT_GE(f, -0.5f);
    ASSERT_LE(f, 0.5f);
  }
  EXPECT_TRUE(sawMin && sawMax) << "both ends are reachable";
  EXPECT_EQ(tool.RangeWithMax(4, 4), 4);
}

TEST_F(ToolMgrFixture, LerpCutsTowardZeroAndClampsT) {
  EXPECT_EQ(tool.Lerp(10, 20, -1.0f), 10);
  EXPECT_EQ(tool.Lerp(10, 20, 2.0f), 20);
  EXPECT_EQ(tool.Lerp(10, 20, 0.55f), 15);
  // The cut applies to the scaled difference, not to the sum: 10 - 20 times 0.55 is -5.5, cut to
  // -5, and 20 - 5 is 15. Cutting 14.5 would give 14.
  EXPECT_EQ(tool.Lerp(20, 10, 0.55f), 15);
  EXPECT_EQ(tool.Lerp(0, 7, 0.99f), 6);
  EXPECT_EQ(tool.Lerp(0LL, 10000000000LL, 0.5f), 5000000000LL);
  EXPECT_EQ(tool.Lerp(5LL, -5LL, 1.0f), -5LL);
  // The span 4294967295 does not fit an int. Rounded to float it is 4294967296, and half of that
  // added to the minimum gives 0, whereas exact arithmetic with a cut would give -1.
  EXPECT_EQ(tool.Lerp(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0.5f), 0);
}

TEST_F(ToolMgrFixture, HexToColorReadsRgbaPairs) {
  const glm::vec4 c = tool.HexToColor("#FF800040");
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.g, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(c.b, 0.0f);
  EXPECT_FLOAT_EQ(c.a, 64.0f / 255.0f);
  EXPECT_EQ(tool.HexToColor("#ffffffff"), glm::vec4(1.0f));
  plat::LogCapture cap;
  // One bad input for each rule: wrong length, no leading '#', and digits that are not
  // hexadecimal. Each must log exactly one error.
  tool.HexToColor("#12345");
  tool.HexToColor("FFFFFFFF");
  tool.HexToColor("#GG0000FF");
  EXPECT_EQ(cap.Count(plat::LogLevel::Error), 3);
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Error, "Hex #GG0000FF To Color Failed!"));
}

TEST_F(ToolMgrFixture, DelayCallBackRunsOnceAfterScaledTime) {
  int calls = 0;
  tool.DelayCallBack([&] { ++calls; }, 0.5f);
  tool.DelayCallBack(nullptr, 0.1f);  // an empty call back is skipped
  for (int frame = 1; frame <= 40; ++frame) {
    // The clock has to advance before the routines resume, so that they see this frame's time when
    // deciding whether the delay is over.
    plat::Time::BeginFrame(0.1f);
    plat::RoutineHost::ResumeAll();
    // The 1e-6 allows for 0.1f not being exact when the steps add up to 0.5. Running on to frame
    // 40 shows that the call does not repeat.
    EXPECT_EQ(calls, plat::Time::time() >= 0.5 - 1e-6 ? 1 : 0) << "frame " << frame;
  }
  EXPECT_EQ(calls, 1);
}

// No store to rate in on a desktop: the one info line is all it does.
TEST_F(ToolMgrFixture, ShowRateOnlyLogs) {
  plat::LogCapture cap;
  tool.ShowRate();
  ASSERT_EQ(cap.Lines().size(), 1u);
  EXPECT_EQ(cap.Lines()[0].level, plat::LogLevel::Info);
  EXPECT_EQ(cap.Lines()[0].text, "Show Rate");
}
