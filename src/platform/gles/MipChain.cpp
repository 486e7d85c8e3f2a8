/*
 * Shrinks an image to half size with a separable box filter. AxisTaps works out once per axis
 * which source texels feed each target texel and with what share; HalveImage multiplies the two
 * shares and sums the texels. For sRGB input the colours pass through a lookup table to linear
 * light before the sum and are searched back to codes after it.
 */
#include "platform/gles/MipChain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace plat {

namespace {
// Up to three source texels along one axis and their shares of a target texel.
struct Taps {
  int first = 0;
  int count = 1;
  float weight[3] = {1.0f, 0.0f, 0.0f};
};

// n source texels become m = max(1, n / 2). For n = 5, m = 2 the shares are 2/5, 2/5, 1/5 from
// texel 0 on and 1/5, 2/5, 2/5 from texel 2 on: each set adds up to 1, and the last tap is texel n
// - 1, still inside.
std::vector<Taps> AxisTaps(int n, int m) {
  std::vector<Taps> taps(static_cast<std::size_t>(m));
  for (int i = 0; i < m; ++i) {
    Taps& t = taps[static_cast<std::size_t>(i)];
    if (n == 1) continue;  // the lone texel as it is
    t.first = 2 * i;
    if (n % 2 == 0) {
      t.count = 2;
      t.weight[0] = t.weight[1] = 0.5f;
    } else {
      // n = 2m + 1: target i covers [i n / m, (i + 1) n / m) of the source.
      const float fn = static_cast<float>(n);
      t.count = 3;
      t.weight[0] = static_cast<float>(m - i) / fn;
      t.weight[1] = static_cast<float>(m) / fn;
      t.weight[2] = static_cast<float>(i + 1) / fn;
    }
  }
  return taps;
}

struct SrgbTables {
  std::array<float, 256> toLinear{};
  std::array<float, 255> midpoints{};  // linear values halfway between neighbouring codes
};

const SrgbTables& Tables() {
  static const SrgbTables t = [] {
    SrgbTables s;
    for (int i = 0; i < 256; ++i) {
      const double c = i / 255.0;
      s.toLinear[static_cast<std::size_t>(i)] =
          static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    for (int i = 0; i < 255; ++i)
      s.midpoints[static_cast<std::size_t>(i)] =
          0.5f * (s.toLinear[static_cast<std::size_t>(i)] + s.toLinear[static_cast<std::size_t>(i) + 1]);
    return s;
  }();
  return t;
}

// The code whose linear value is nearest.
unsigned char ToSrgb(const SrgbTables& t, float linear) {
  // Counts the midpoints at or below the value; 255 of them give 0 to 255, so a sum rounded
  // slightly past 1 needs no clamp.
  return static_cast<unsigned char>(std::upper_bound(t.midpoints.begin(), t.midpoints.end(), linear) - t.midpoints.begin());
}

unsigned char ToByte(float v) { return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L)); }
}  // namespace

// Needs a width and height of at least 1 and tightly packed rows; a 1x1 image gives 1x1 again.
void HalveImage(const unsigned char* rgba, int width, int height, bool srgb, MipImage& out) {
  out.width = std::max(1, width / 2);
  out.height = std::max(1, height / 2);
  out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
  const std::vector<Taps> xs = AxisTaps(width, out.width), ys = AxisTaps(height, out.height);
  const SrgbTables& t = Tables();
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  unsigned char* dst = out.rgba.data();
  for (const Taps& ty : ys)
    for (const Taps& tx : xs) {
      float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      for (int j = 0; j < ty.count; ++j) {
        const unsigned char* line = rgba + static_cast<std::size_t>(ty.first + j) * row;
        for (int i = 0; i < tx.count; ++i) {
          const unsigned char* p = line + static_cast<std::size_t>(tx.first + i) * 4;
          const float w = ty.weight[j] * tx.weight[i];
          // An even mix of sRGB codes 0 and 255 sums to 0.5 in linear light and becomes code 188;
          // averaged as plain bytes it would be 127.5, stored as 128.
          for (int c = 0; c < 3; ++c) sum[c] += w * (srgb ? t.toLinear[p[c]] : static_cast<float>(p[c]));
          sum[3] += w * static_cast<float>(p[3]);
        }
      }
      for (int c = 0; c < 3; ++c) dst[c] = srgb ? ToSrgb(t, sum[c]) : ToByte(sum[c]);
      dst[3] = ToByte(sum[3]);
      dst += 4;
    }
}

}  // namespace plat
