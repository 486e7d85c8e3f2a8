/*
 * Keeps one square image of glyph distance fields, drawn from a TrueType font as characters are
 * first asked for, and turns UTF-8 text into quads that read it. Load fills the image from a cache
 * file or by rasterising a first range of characters; Glyph adds others later. Metrics are held in
 * em, so the measuring and layout functions only multiply by a font size. Layout may itself draw
 * new glyphs into the image, so the changed rows should be taken and uploaded after a text is laid
 * out and before its quads are drawn.
 */
#include "platform/gles/GlyphAtlas.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/gles/GlyphAtlasCache.h"
#include "platform/log/Log.h"
#include "platform/resources/FontFile.h"

namespace plat {

struct GlyphAtlas::Font {
  std::vector<unsigned char> data;  // stb_truetype reads from it for the font's lifetime
  stbtt_fontinfo info{};
  float scale = 1.0f;  // font units to base pixels
  // Pair advances in em, keyed by both code points; mutable because Kerning is const yet fills it
  // on demand.
  mutable std::unordered_map<std::uint64_t, float> kerning;
  bool kerns = false;  // false when its kerning tables are damaged: texts are drawn unkerned
};

#ifndef CLINIC_FONT_FILE
#define CLINIC_FONT_FILE ""
#endif
const char* GlyphAtlas::DefaultFontFile() { return CLINIC_FONT_FILE; }

GlyphAtlas::GlyphAtlas() : pixels_(static_cast<std::size_t>(kSize) * kSize, 0) {}
// Defined here because Font is complete only in this file, and the owning pointer needs the full
// type to delete it.
GlyphAtlas::~GlyphAtlas() = default;

bool GlyphAtlas::loaded() const { return font_ != nullptr; }

// Everything that can fail works on a local Font, so a failed load leaves the present font, glyphs
// and pixels as they were. The cache is optional: if it can't be read the glyphs are drawn, and if
// it can't be written the load still succeeds.
bool GlyphAtlas::Load(const std::string& fontFile, std::string& error, const std::string& cacheFile) {
  auto font = std::make_unique<Font>();
  // Capped in size and checked: the rasteriser trusts every offset in the file.
  if (!ReadFontFile(fontFile, font->data, error, font->kerns)) return false;
  // The library's header check takes no length, so data shorter than a 12-byte font header is
  // turned away first.
  const int offset = font->data.size() < 12 ? -1 : stbtt_GetFontOffsetForIndex(font->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&font->info, font->data.data(), offset)) {
    error = "'" + fontFile + "' is not a TrueType font";
    return false;
  }
  font->scale = stbtt_ScaleForMappingEmToPixels(&font->info, kBasePx);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&font->info, &asc, &desc, &gap);
  // Font units to em: with 2048 units per em, scale is kBasePx / 2048 and toEm is 1 / 2048, so an
  // ascent of 1536 units becomes 0.75.
  const float toEm = font->scale / kBasePx;
  ascent_ = static_cast<float>(asc) * toEm;
  descent_ = static_cast<float>(desc) * toEm;
  lineGap_ = static_cast<float>(gap) * toEm;
  font_ = std::move(font);
  glyphs_.clear();
  std::fill(pixels_.begin(), pixels_.end(), 0);
  penX_ = penY_ = 1;
  rowHeight_ = 0;
  const std::uint64_t key = cacheFile.empty() ? 0 : atlas_cache::KeyFor(font_->data);
  if (!cacheFile.empty() && LoadCached(cacheFile, key)) return true;
  for (char32_t c = kFirstPreloaded; c < kEndPreloaded; ++c) Glyph(c);
  if (!cacheFile.empty()) WriteCache(cacheFile, key);
  return true;
}

// Restores the pen along with the pixels, so glyphs added later go after the cached ones instead
// of over them.
bool GlyphAtlas::LoadCached(const std::string& cacheFile, std::uint64_t key) {
  atlas_cache::Contents c;
  std::string why;
  if (!atlas_cache::Read(cacheFile, key, c, why)) {
    if (!why.empty()) Log::Info("drawing the glyph atlas again: '" + cacheFile + "' is " + why);
    return false;
  }
  pixels_ = std::move(c.pixels);
  for (const auto& [cp, g] : c.glyphs) glyphs_.emplace(cp, g);
  penX_ = c.penX;
  penY_ = c.penY;
  rowHeight_ = c.rowHeight;
  dirtyY0_ = 0;
  // Marks the rows down to the bottom of the last one in use; the max keeps rows still waiting
  // from before.
  dirtyY1_ = std::max(dirtyY1_, std::min(penY_ + rowHeight_, kSize));
  return true;
}

// Runs straight after the preload, while the image holds no later additions. Characters that fell
// back to '?' are in glyphs_ too, so they are kept like the rest.
void GlyphAtlas::WriteCache(const std::string& cacheFile, std::uint64_t key) const {
  atlas_cache::Contents c;
  c.key = key;
  c.penX = penX_;
  c.penY = penY_;
  c.rowHeight = rowHeight_;
  c.pixels = pixels_;
  for (char32_t cp = kFirstPreloaded; cp < kEndPreloaded; ++cp)
    if (auto it = glyphs_.find(cp); it != glyphs_.end()) c.glyphs.emplace_back(cp, it->second);
  std::string why;
  if (!atlas_cache::Write(cacheFile, c, why)) Log::Info("the glyph atlas is not kept for the next start: " + why);
}

// False means that no glyph was added, and Glyph then discards whatever is in `out`. A blank such
// as a space succeeds without taking any room in the image.
bool GlyphAtlas::AddGlyph(char32_t cp, GlyphInfo& out) {
  const int index = stbtt_FindGlyphIndex(&font_->info, static_cast<int>(cp));
  // Index 0 is the font's missing-glyph shape. It is accepted for '?' alone, so that the fallback
  // has something to draw even in a font without a question mark.
  if (index == 0 && cp != '?') return false;
  const float toEm = font_->scale / kBasePx;
  int advance = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&font_->info, index, &advance, &lsb);
  out.advance = static_cast<float>(advance) * toEm;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* sdf = stbtt_GetGlyphSDF(&font_->info, font_->scale, index, kPadding, kOnEdge, kDistScale, &w, &h,
                                         &xoff, &yoff);
  if (!sdf) {
    out.hasImage = false;  // a blank: advance only
    return true;
  }
  // Glyphs fill rows from left to right, and a new row starts below the tallest glyph of the last.
  // The extra texel keeps neighbours from bleeding into each other under linear filtering.
  if (penX_ + w + 1 > kSize) {
    penX_ = 1;
    penY_ += rowHeight_ + 1;
    rowHeight_ = 0;
  }
  if (penY_ + h + 1 > kSize || w + 2 > kSize) {
    stbtt_FreeSDF(sdf, nullptr);
    if (!fullLogged_) Log::Error("the glyph atlas is full; further characters are drawn as '?'");
    fullLogged_ = true;
    return false;
  }
  for (int y = 0; y < h; ++y)
    std::copy_n(sdf + static_cast<std::size_t>(y) * w, w,
                pixels_.begin() + static_cast<std::ptrdiff_t>((penY_ + y) * kSize + penX_));
  stbtt_FreeSDF(sdf, nullptr);
  const float inv = 1.0f / kBasePx;
  // The bitmap's offsets run downwards and the quad's upwards, hence the swap and the minus signs:
  // yoff -40 with h 50 spans -10 to 40 base pixels about the baseline.
  out.min = {static_cast<float>(xoff) * inv, -static_cast<float>(yoff + h) * inv};
  out.max = {static_cast<float>(xoff + w) * inv, -static_cast<float>(yoff) * inv};
  const float texel = 1.0f / kSize;
  out.uv = {static_cast<float>(penX_) * texel, static_cast<float>(penY_) * texel,
            static_cast<float>(penX_ + w) * texel, static_cast<float>(penY_ + h) * texel};
  out.hasImage = true;
  dirtyY0_ = std::min(dirtyY0_, penY_);
  dirtyY1_ = std::max(dirtyY1_, penY_ + h);
  penX_ += w + 1;
  rowHeight_ = std::max(rowHeight_, h);
  return true;
}

// The first request for a character rasterises it and later ones are a lookup. The '?' fallback
// recurses one level at most, since '?' itself falls back to an empty GlyphInfo.
const GlyphInfo& GlyphAtlas::Glyph(char32_t cp) {
  if (!font_) return none_;
  if (auto it = glyphs_.find(cp); it != glyphs_.end()) return it->second;
  GlyphInfo g;
  if (!AddGlyph(cp, g)) {
    // Remember the fallback under this code point too, so a missing glyph costs one lookup.
    const GlyphInfo fallback = cp == '?' ? GlyphInfo{} : Glyph('?');
    return glyphs_.emplace(cp, fallback).first->second;
  }
  return glyphs_.emplace(cp, g).first->second;
}

float GlyphAtlas::Kerning(char32_t a, char32_t b) const {
  if (!font_ || !font_->kerns) return 0.0f;
  const std::uint64_t key = (static_cast<std::uint64_t>(a) << 32) | b;
  if (auto it = font_->kerning.find(key); it != font_->kerning.end()) return it->second;
  const int k = stbtt_GetCodepointKernAdvance(&font_->info, static_cast<int>(a), static_cast<int>(b));
  const float em = static_cast<float>(k) * font_->scale / kBasePx;
  font_->kerning.emplace(key, em);
  return em;
}

// Hands over the changed rows [y0, y1) and resets the range to an inverted one, which the next min
// and max replace. When nothing changed, y0 and y1 are left untouched.
bool GlyphAtlas::TakeDirtyRows(int& y0, int& y1) {
  if (dirtyY0_ >= dirtyY1_) return false;
  y0 = dirtyY0_;
  y1 = dirtyY1_;
  dirtyY0_ = kSize;
  dirtyY1_ = 0;
  return true;
}

// Each lead byte gives its low bits and each following byte six more: E2 82 AC goes 2, 0x82,
// 0x20AC. A malformed sequence yields one U+FFFD and skips a single byte, so decoding picks up
// again at the next valid lead.
void DecodeUtf8(std::string_view s, std::vector<char32_t>& out) {
  out.clear();
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    int len = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      len = 1;
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    }
    bool ok = len > 0 && i + static_cast<std::size_t>(len) <= n;
    for (int k = 1; ok && k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below the two-byte minimum of 0x80, so it comes out as two U+FFFD.
    if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
}

namespace {
struct Line {
  std::size_t begin, end;  // [begin, end) of the code points
  // In pixels, without trailing blanks, so that centred and right-aligned lines sit by their
  // visible end.
  float width;
};

bool IsSpace(char32_t c) { return c == ' ' || c == '\t'; }
}  // namespace

// Shrinks, never enlarges, and breaks lines only at '\n'. With fontPx 20, a widest line of 5 em
// and extraEm 1, the text needs 120 pixels; a box of 90 gives 15.
float FitFontPx(GlyphAtlas& atlas, std::string_view utf8, float fontPx, float boxWidth, float extraEm) {
  if (!atlas.loaded() || utf8.empty() || !(fontPx > 0.0f) || !(boxWidth > 0.0f)) return fontPx;
  thread_local std::vector<char32_t> cps;
  DecodeUtf8(utf8, cps);
  // Widths in em; the trailing blanks of a line take no room.
  float widest = 0.0f, width = 0.0f, blanks = 0.0f;
  for (std::size_t i = 0; i <= cps.size(); ++i) {
    if (i == cps.size() || cps[i] == '\n') {
      widest = std::max(widest, width - blanks);
      width = blanks = 0.0f;
      continue;
    }
    const char32_t c = cps[i] == '\t' ? U' ' : cps[i];
    if (c < 32) continue;
    float a = atlas.Glyph(c).advance;
    if (i > 0 && cps[i - 1] >= 32 && cps[i - 1] != '\n') a += atlas.Kerning(cps[i - 1], c);
    width += a;
    blanks = IsSpace(c) ? blanks + a : 0.0f;
  }
  const float px = (widest + std::max(extraEm, 0.0f)) * fontPx;
  return px > boxWidth ? fontPx * boxWidth / px : fontPx;
}

// Appends to `out` without clearing it. The block of lines is centred on the box's height with y
// upwards, and may stick out of it.
void LayoutText(GlyphAtlas& atlas, std::string_view utf8, float fontPx, glm::vec2 min, glm::vec2 max,
                TextAlign align, std::vector<PlacedGlyph>& out) {
  if (!atlas.loaded() || utf8.empty() || !(fontPx > 0.0f)) return;
  thread_local std::vector<char32_t> cps;
  thread_local std::vector<Line> lines;
  DecodeUtf8(utf8, cps);
  for (char32_t& c : cps)
    if (c == '\t') c = ' ';
  lines.clear();

  // The pen's move for code point i of a line that starts at `first`.
  auto advance = [&](std::size_t i, std::size_t first) {
    const char32_t c = cps[i];
    if (c < 32) return 0.0f;
    float a = atlas.Glyph(c).advance;
    // No kerning against the character before a line's start. The placing loop below follows the
    // same rule, so glyphs end where the measured width says.
    if (i > first && cps[i - 1] >= 32) a += atlas.Kerning(cps[i - 1], c);
    return a * fontPx;
  };
  auto measure = [&](std::size_t b, std::size_t e) {
    while (e > b && IsSpace(cps[e - 1])) --e;  // trailing blanks take no room
    float w = 0.0f;
    for (std::size_t i = b; i < e; ++i) w += advance(i, b);
    return w;
  };

  const float boxWidth = max.x - min.x;
  std::size_t begin = 0;
  float width = 0.0f;
  for (std::size_t i = 0; i < cps.size(); ++i) {
    if (cps[i] == '\n') {
      lines.push_back({begin, i, measure(begin, i)});
      begin = i + 1;
      width = 0.0f;
      continue;
    }
    width += advance(i, begin);
    // Half a pixel of slack keeps rounding from breaking a text that just fits. In "go home"
    // overflowing at 'm', the search stops at 'h' (index 3): the first line is [0, 2) and the
    // blank is dropped.
    if (boxWidth > 0.0f && width > boxWidth + 0.5f && !IsSpace(cps[i])) {
      std::size_t space = i;
      while (space > begin && !IsSpace(cps[space - 1])) --space;
      if (space > begin) {  // break before the word that overflows; a lone long word stays whole
        lines.push_back({begin, space - 1, measure(begin, space - 1)});
        begin = space;
        width = measure(begin, i + 1);
      }
    }
  }
  // Pushed even when empty, so a text ending in '\n' counts one more line and sits half a line
  // higher.
  lines.push_back({begin, cps.size(), measure(begin, cps.size())});

  const float lineH = atlas.lineHeight() * fontPx;
  const float top = (min.y + max.y) * 0.5f + lineH * static_cast<float>(lines.size()) * 0.5f;
  // Half of the line height that ascent and descent leave over; descent is negative. Heights of
  // 1.3, 0.9 and -0.2 em leave 0.2, so 0.1 goes above the letters.
  const float gapAbove = (atlas.lineHeight() - atlas.ascent() + atlas.descent()) * 0.5f * fontPx;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const Line& line = lines[l];
    float x = min.x;
    if (align == TextAlign::Center) x = (min.x + max.x - line.width) * 0.5f;
    else if (align == TextAlign::Right) x = max.x - line.width;
    const float baseline = top - lineH * static_cast<float>(l) - gapAbove - atlas.ascent() * fontPx;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      const char32_t c = cps[i];
      if (c < 32) continue;
      if (i > line.begin && cps[i - 1] >= 32) x += atlas.Kerning(cps[i - 1], c) * fontPx;
      const GlyphInfo& g = atlas.Glyph(c);
      if (g.hasImage)
        out.push_back({{x + g.min.x * fontPx, baseline + g.min.y * fontPx},
                       {x + g.max.x * fontPx, baseline + g.max.y * fontPx},
                       g.uv});
      x += g.advance * fontPx;
    }
  }
}

}  // namespace plat
