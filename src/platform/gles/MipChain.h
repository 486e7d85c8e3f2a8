#pragma once
#include <vector>

namespace plat {

// The next mip level of an 8-bit RGBA image (rows from the top), made on the CPU: a software
// renderer makes levels by drawing, which costs a shader compile and a pass per level.
//
// Each axis becomes max(1, n / 2) texels, each the exact box average of the source texels it
// covers (an odd axis spreads three source texels over two). Colours of an sRGB image are
// averaged as linear light, as the sampler will read them; alpha is always linear.
struct MipImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
};

void HalveImage(const unsigned char* rgba, int width, int height, bool srgb, MipImage& out);

}  // namespace plat
