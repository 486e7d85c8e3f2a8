/*
 * Checks the halving step behind a mip chain on small images whose averages can be worked out by
 * hand. Exact cases come first, for even, odd and single-texel axes, then the difference between
 * averaging sRGB colours as light and averaging plain bytes. The last test feeds each result back
 * in as the next source until one texel is left and compares it with the mean of the first image.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gles/MipChain.h"

namespace {
using plat::HalveImage;
using plat::MipImage;

// One opaque RGBA texel per value, so {0, 100} becomes 0, 0, 0, 255, 100, 100, 100, 255.
std::vector<unsigned char> Grey(std::initializer_list<int> values) {
  std::vector<unsigned char> rgba;
  for (int v : values) rgba.insert(rgba.end(), {static_cast<unsigned char>(v), static_cast<unsigned char>(v),
                                                 static_cast<unsigned char>(v), 255});
  return rgba;
}

// Red stands for the whole texel, as Grey gives the three colours the same value.
std::vector<int> Reds(const MipImage& m) {
  std::vector<int> r;
  for (std::size_t i = 0; i < m.rgba.size(); i += 4) r.push_back(m.rgba[i]);
  return r;
}
}  // namespace

// Each target texel is the box average of the source texels it covers, odd axes included.
TEST(HalveImage, AveragesTheTexelsEachTargetCovers) {
  struct Case {
    const char* what;
    int w, h;
    std::vector<unsigned char> src;
    int wantW, wantH;
    std::vector<int> want;
  };
  const Case cases[] = {
      {"2x2 to one", 2, 2, Grey({0, 100, 200, 100}), 1, 1, {100}},
      {"4x1 in pairs", 4, 1, Grey({0, 10, 100, 200}), 2, 1, {5, 150}},
      {"3x1: a third each", 3, 1, Grey({0, 90, 210}), 1, 1, {100}},
      // 5 -> 2: shares 2/5, 2/5, 1/5 and 1/5, 2/5, 2/5
      {"5x1", 5, 1, Grey({250, 0, 0, 0, 250}), 2, 1, {100, 100}},
      {"1x3: the single column is kept", 1, 3, Grey({30, 60, 90}), 1, 1, {60}},
      {"1x1 stays", 1, 1, Grey({77}), 1, 1, {77}},
      {"2x3: both axes", 2, 3, Grey({0, 0, 60, 60, 120, 120}), 1, 1, {60}},
  };
  for (const Case& c : cases) {
    MipImage out;
    HalveImage(c.src.data(), c.w, c.h, false, out);
    EXPECT_EQ(out.width, c.wantW) << c.what;
    EXPECT_EQ(out.height, c.wantH) << c.what;
    EXPECT_EQ(Reds(out), c.want) << c.what;
  }
}

TEST(HalveImage, AveragesSrgbColoursAsLightAndAlphaAsItIs) {
  // Black beside white is half the light: sRGB 188, not 128. Alpha 0 beside 255 is 128.
  const std::vector<unsigned char> src = {0, 0, 0, 0, 255, 255, 255, 255};
  MipImage srgb, plain;
  HalveImage(src.data(), 2, 1, true, srgb);
  HalveImage(src.data(), 2, 1, false, plain);
  // Alpha is 127.5 before rounding and goes up to 128 with either setting; only the colours depend
  // on the flag.
  EXPECT_EQ(srgb.rgba, (std::vector<unsigned char>{188, 188, 188, 128}));
  EXPECT_EQ(plain.rgba, (std::vector<unsigned char>{128, 128, 128, 128}));
  // Codes come back unchanged where nothing is mixed.
  for (int v : {0, 1, 7, 100, 187, 254, 255}) {
    const std::vector<unsigned char> flat = Grey({v, v, v, v});
    MipImage out;
    HalveImage(flat.data(), 2, 2, true, out);
    EXPECT_EQ(out.rgba[0], v);
  }
}

// Down to one texel, the whole chain keeps the picture's mean, whatever the sizes.
TEST(HalveImage, TheChainKeepsTheMeanOfOddSizedImages) {
  for (const auto& [w, h] : {std::pair{7, 3}, {75, 133}, {1, 9}, {64, 64}}) {
    std::vector<unsigned char> src;
    double sum = 0;
    for (int i = 0; i < w * h; ++i) {
      // 37 is odd, so i * 37 runs through all 256 byte values before it repeats, and neighbours
      // differ strongly.
      const int v = (i * 37) % 256;
      sum += v;
      src.insert(src.end(), {static_cast<unsigned char>(v), 0, 0, 255});
    }
    MipImage level{w, h, src};
    int steps = 0;
    // Goes on while either side is above one: 7x3 becomes 3x1, then 1x1, and 1x9 keeps halving its
    // height alone.
    while (level.width > 1 || level.height > 1) {
      MipImage next;
      HalveImage(level.rgba.data(), level.width, level.height, false, next);
      level = std::move(next);
      ++steps;
    }
    // Each step rounds to whole bytes and may shift the mean by up to a half, so the tolerance
    // grows with the chain: 64x64 takes 6 steps and is allowed 4.
    EXPECT_NEAR(level.rgba[0], sum / (w * h), 1.0 + steps * 0.5) << w << "x" << h;
    EXPECT_EQ(level.rgba[3], 255);
  }
}
