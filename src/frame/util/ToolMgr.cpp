/*
 * Turns amounts, times and colour codes into display values and computes points and in-between
 * numbers for game code. The methods keep no state in the object, so they can be called in any
 * order. ACNum gets its suffix through GetUnit from the RefUnits table, while random numbers and
 * delayed calls are passed on to plat::Random and CoDelegator. The file-local helpers hold the
 * colour parser, the 64-bit interpolation and the routine behind DelayCallBack.
 */
#include "frame/util/ToolMgr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "frame/boot/CoDelegator.h"
#include "frame/tables/RefUnits.h"
#include "frame/util/NumberText.h"
#include "platform/core/Random.h"
#include "platform/log/Log.h"
#include "platform/routine/Routine.h"

namespace {
// callBack is taken by value, so the routine's own frame keeps it alive through the wait.
plat::Routine DelayRoutine(std::function<void()> callBack, float delayTime) {
  co_await plat::WaitSeconds{delayTime};
  if (callBack) callBack();
}

// Returns -1 for a character that is no hex digit, which ParseHtmlColor uses to reject the text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes out only on success; HexToColor relies on that for its fallback colour.
bool ParseHtmlColor(const std::string& hex, glm::vec4& out) {
  const std::size_t n = hex.size();
  if (n < 4 || hex[0] != '#' || (n != 4 && n != 5 && n != 7 && n != 9)) return false;
  for (std::size_t i = 1; i < n; ++i)
    if (HexDigit(hex[i]) < 0) return false;
  glm::vec4 c(0, 0, 0, 1);
  // Multiplying by 17 doubles a digit: 8 becomes 136, which is 0x88. Without a fourth digit alpha
  // stays 1.
  if (n <= 5) {  // #RGB or #RGBA: each digit doubled
    for (std::size_t i = 1; i < n; ++i) c[static_cast<int>(i - 1)] = static_cast<float>(HexDigit(hex[i]) * 17) / 255.0f;
  } else {
    // i runs over 1, 3, 5, 7, so i / 2 gives channels 0 to 3.
    for (std::size_t i = 1; i + 1 < n; i += 2)
      c[static_cast<int>(i / 2)] = static_cast<float>(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])) / 255.0f;
  }
  out = c;
  return true;
}
long long Lerp64(long long a, long long b, float t) {
  // Widened before subtracting, because b - a can overflow a long long when the signs differ.
  const long double diff = static_cast<long double>(b) - static_cast<long double>(a);
  const long double step = std::trunc(static_cast<long double>(static_cast<float>(diff) * t));
  const long double v = std::clamp(static_cast<long double>(a) + step, static_cast<long double>(std::min(a, b)),
                                   static_cast<long double>(std::max(a, b)));
  return static_cast<long long>(v);
}
}  // namespace

// Amounts below 10^unitCount are printed plainly, and so are all negative ones. Larger ones are
// divided by 1000 until they fall below it: with unitCount 3, 1234567 becomes 1234.567, then
// 1.234567, and prints as "1.23" plus the suffix of unit 2.
std::string ToolMgr::ACNum(double num, bool getFloat, int unitCount) {
  // Kept above zero so the division below always ends, whatever unitCount is.
  const double threshold = std::max(std::pow(10.0, unitCount), std::numeric_limits<double>::denorm_min());
  char buf[NumberText::kFixedCapacity + 8];
  if (std::isnan(num) || num < threshold) return std::string(buf, NumberText::FormatFixed(num, getFloat ? 1 : 0, buf));
  if (std::isinf(num)) return "\xE2\x88\x9E";  // ∞: dividing would never get below the threshold

  int unit = 0;
  do {
    num /= 1000;
    ++unit;
  } while (num >= threshold);

  int decimals = 0;
  if (num < 100) {
    decimals = 2;
  } else {
    // First decimal digit, cut off: 123.05 shows as 123, not 123.1.
    const int d = static_cast<int>((num - std::trunc(num)) * 10);
    decimals = d > 0 ? 1 : 0;
  }
  std::size_t len = NumberText::FormatFixed(num, decimals, buf);
  // Only a fraction may lose its zeros, or 120 would turn into 12. Rounding can also leave one
  // here: 123.96 prints as "124.0" and ends as "124".
  if (decimals > 0) {
    while (len > 1 && buf[len - 1] == '0') --len;
    if (len > 1 && buf[len - 1] == '.') --len;
  }
  std::string s(buf, len);
  s += GetUnit(unit);
  return s;
}

std::string ToolMgr::GetUnit(int Units) {
  // Unit 0 means undivided and has no row.
  if (Units < 1 || static_cast<std::size_t>(Units) >= RefUnits::cacheMap.size()) return {};
  const RefUnits* ref = RefUnits::GetRef(Units - 1);
  return ref ? ref->Part : std::string();
}

// Minutes are not carried into hours: 3725 seconds give "62:05". A fraction such as 0.4 is not
// equal to 0, so it gives "00:00" rather than dashes.
std::string ToolMgr::GetTimeDesc(float _second, bool containZero) {
  if (_second == 0 && !containZero) return "--:--";
  // Cut toward zero; out-of-range and NaN values are pinned so the cast stays defined.
  const float pinned = std::isnan(_second) ? 0.0f : std::clamp(_second, -2.0e9f, 2.0e9f);
  const int s = static_cast<int>(pinned);
  const int m = s / 60;
  const int r = s - 60 * m;
  const std::string minutes = (s < 600 ? "0" : "") + std::to_string(m);
  const std::string seconds = (r < 10 ? "0" : "") + std::to_string(r);
  return fmt::format("{0}:{1}", minutes, seconds);
}

int ToolMgr::Range(int min, int max) { return plat::Random::Range(min, max); }

float ToolMgr::Range(float min, float max) { return plat::Random::Range(min, max); }

int ToolMgr::RangeWithMax(int min, int max) { return plat::Random::RangeInclusive(min, max); }

void ToolMgr::DelayCallBack(std::function<void()> callBack, float delayTime) {
  CoDelegator::StartRoutine(DelayRoutine(std::move(callBack), delayTime), "DelayCallBack");
}

glm::vec4 ToolMgr::HexToColor(const std::string& hex) {
  glm::vec4 color(0.0f);
  if (!ParseHtmlColor(hex, color)) plat::Log::Error("Hex " + hex + " To Color Failed!");
  return color;
}

// A positive angle turns +x toward +y, or toward +z with yAxis. About the origin, (2, 5, 0) turned
// by 90 degrees with yAxis lands at about (0, 0, 2).
glm::vec3 ToolMgr::GetRotPos(glm::vec3 pos1, glm::vec3 centerPos, float angle, bool yAxis) {
  const float rad = angle * 0.017453292f;
  const float c = std::cos(rad), s = std::sin(rad);
  const float dx = pos1.x - centerPos.x;
  if (yAxis) {
    const float dz = pos1.z - centerPos.z;
    return {centerPos.x + dx * c - dz * s, centerPos.y, centerPos.z + dx * s + dz * c};
  }
  const float dy = pos1.y - centerPos.y;
  return {centerPos.x + dx * c - dy * s, centerPos.y + dx * s + dy * c, centerPos.z};
}

// Each step turns the direction from endPoint by 360 / count degrees and shortens the radius. With
// count 4 and distance 8 the radii are 6, 4, 2 and 0, so startPoint itself is not in the list.
std::vector<glm::vec3> ToolMgr::GetMosquitoCoil(glm::vec3 startPoint, glm::vec3 endPoint, int count) {
  std::vector<glm::vec3> list;
  if (count < 1) return list;
  list.reserve(static_cast<std::size_t>(count));
  const float distance = glm::distance(startPoint, endPoint);
  const float rad = 360.0f / static_cast<float>(count) * 0.017453292f;
  const float c = std::cos(rad), s = std::sin(rad);
  glm::vec3 p = startPoint;
  for (int i = 0; i < count; ++i) {
    const glm::vec3 off = p - endPoint;
    const float len = glm::length(off);
    // When both points coincide there is no direction to normalise; the zero vector then puts
    // every point on endPoint.
    glm::vec3 dir = len > 0 ? off / len : glm::vec3(0.0f);
    // About world up, +z toward +x.
    dir = glm::vec3(dir.x * c + dir.z * s, dir.y, -dir.x * s + dir.z * c);
    // r shrinks by D / count per point; computed from the index so the last point is endPoint.
    const float r = distance * static_cast<float>(count - 1 - i) / static_cast<float>(count);
    p = endPoint + r * dir;
    list.push_back(p);
  }
  return list;
}

// The step is cut toward zero, so the result leans to a: 0 to 10 at 0.25 gives 2, and 10 to 0
// gives 8.
int ToolMgr::Lerp(int a, int b, float t) {
  if (!(t > 0)) return a;  // NaN too
  if (t >= 1) return b;
  // Subtracting as long long avoids int overflow; the clamp then keeps the result between a and b
  // however the float product rounds.
  const double step = std::trunc(static_cast<double>(static_cast<float>(static_cast<long long>(b) - a) * t));
  const double v = std::clamp(static_cast<double>(a) + step, static_cast<double>(std::min(a, b)),
                              static_cast<double>(std::max(a, b)));
  return static_cast<int>(v);
}

long long ToolMgr::Lerp(long long a, long long b, float t) {
  if (!(t > 0)) return a;  // NaN too
  if (t >= 1) return b;
  return Lerp64(a, b, t);
}

void ToolMgr::ShowRate() { plat::Log::Info("Show Rate"); }
