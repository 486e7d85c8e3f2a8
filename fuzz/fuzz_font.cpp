// The TrueType check, then, for a font it accepts, what the glyph atlas asks of the rasteriser:
// setting the font up, mapping characters to glyphs, their metrics, boxes, outlines, distance
// fields, and kerning when the check says it may be read.
// The rasteriser is compiled in here, so the sanitizers see its reads too.
#include <cstdint>
#include <string>
#include <vector>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "platform/resources/FontFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string why, kerning;
  if (!plat::CheckTrueType({data, size}, why, kerning)) {
    if (why.empty()) __builtin_trap();
    return 0;
  }
  // The rasteriser reads from a buffer it may keep: a copy, as the atlas keeps one.
  std::vector<unsigned char> font(data, data + size);
  const int offset = stbtt_GetFontOffsetForIndex(font.data(), 0);
  stbtt_fontinfo info;
  if (offset < 0 || !stbtt_InitFont(&info, font.data(), offset)) __builtin_trap();  // the check let it through
  const float scale = stbtt_ScaleForMappingEmToPixels(&info, 48.0f);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  int sum = 0;
  auto glyph = [&](int codepoint, bool draw) {
    const int g = stbtt_FindGlyphIndex(&info, codepoint);
    if (g < 0 || g >= info.numGlyphs) __builtin_trap();
    int advance = 0, bearing = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphHMetrics(&info, g, &advance, &bearing);
    stbtt_GetGlyphBox(&info, g, &x0, &y0, &x1, &y1);
    sum += advance + bearing + x0 + y0 + x1 + y1;
    stbtt_vertex* shape = nullptr;
    sum += stbtt_GetGlyphShape(&info, g, &shape);
    stbtt_FreeShape(&info, shape);
    if (!draw) return;
    // The atlas's distance field, at a smaller size to keep the runs quick.
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&info, scale / 4, g, 2, 128, 64.0f, &w, &h, &xoff, &yoff);
    if (sdf) sum += sdf[0];
    stbtt_FreeSDF(sdf, nullptr);
  };
  for (int c = 0; c < 0x250; ++c) glyph(c, c >= 'A' && c <= 'D');
  for (int c : {0x2013, 0x20AC, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF}) glyph(c, false);
  // Kerning of pairs of the characters the seeds map, then of glyphs any map may give.
  if (kerning.empty()) {
    for (int a = 0x30; a < 0x60; ++a)
      for (int b = 0x30; b < 0x60; ++b) sum += stbtt_GetCodepointKernAdvance(&info, a, b);
    for (int g = 0; g < info.numGlyphs && g < 256; ++g)
      for (int h : {0, 1, 2, g, info.numGlyphs - 1}) sum += stbtt_GetGlyphKernAdvance(&info, g, h);
  }
  // Every glyph's outline, also those only a compound glyph reaches.
  for (int g = 0; g < info.numGlyphs && g < 4096; ++g) {
    stbtt_vertex* shape = nullptr;
    sum += stbtt_GetGlyphShape(&info, g, &shape);
    stbtt_FreeShape(&info, shape);
  }
  return sum == 0x7FFFFFFF && scale > 0.0f;
}
