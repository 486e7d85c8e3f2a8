#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/DrawList.h"

namespace plat {

// One glyph of the atlas. Geometry is in em units relative to the pen on the baseline, y up.
struct GlyphInfo {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  glm::vec4 uv{0.0f};  // u0, v0 (top), u1, v1 (bottom) in the atlas
  float advance = 0.0f;
  bool hasImage = false;  // false for blanks
};

// Signed-distance images of the UI font's glyphs in one single-channel atlas, added as texts ask
// for them. Distance images scale without blur, so one size serves every font size on screen.
class GlyphAtlas {
 public:
  static constexpr int kSize = 1024;
  static constexpr float kBasePx = 48.0f;  // em size the distances are rendered at
  static constexpr int kPadding = 8;       // pixels of distance around each glyph
  static constexpr unsigned char kOnEdge = 128;
  // Value steps per pixel of distance at the base size.
  static constexpr float kDistScale = 128.0f / kPadding;
  // Code points drawn at Load, [first, end): printable ASCII.
  static constexpr char32_t kFirstPreloaded = 32;
  static constexpr char32_t kEndPreloaded = 127;

  GlyphAtlas();
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  // The UI font this build was configured with.
  static const char* DefaultFontFile();
  // Reads a TrueType file and adds the printable ASCII glyphs; false with `error`. With a
  // cacheFile, the glyphs are taken from it when it was built from this font and these settings,
  // and else drawn and written to it; a cache that cannot be used or written is an info line.
  bool Load(const std::string& fontFile, std::string& error, const std::string& cacheFile = {});
  bool loaded() const;
  // The glyph of a code point; a missing one maps to '?', a full atlas logs once and maps too.
  const GlyphInfo& Glyph(char32_t codepoint);
  float Kerning(char32_t left, char32_t right) const;  // em
  float ascent() const { return ascent_; }              // em, above the baseline
  float descent() const { return descent_; }            // em, negative
  float lineHeight() const { return ascent_ - descent_ + lineGap_; }

  const std::vector<unsigned char>& pixels() const { return pixels_; }
  // Rows written since the last call, [y0, y1); false when nothing changed.
  bool TakeDirtyRows(int& y0, int& y1);

 private:
  bool AddGlyph(char32_t codepoint, GlyphInfo& out);
  bool LoadCached(const std::string& cacheFile, std::uint64_t key);
  void WriteCache(const std::string& cacheFile, std::uint64_t key) const;
  struct Font;
  std::unique_ptr<Font> font_;
  std::unordered_map<char32_t, GlyphInfo> glyphs_;
  std::vector<unsigned char> pixels_;
  int penX_ = 1, penY_ = 1, rowHeight_ = 0;
  int dirtyY0_ = kSize, dirtyY1_ = 0;
  float ascent_ = 0.8f, descent_ = -0.2f, lineGap_ = 0.0f;
  bool fullLogged_ = false;
  GlyphInfo none_;
};

// One glyph placed on screen, in pixels with the origin at the bottom-left.
struct PlacedGlyph {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  glm::vec4 uv{0.0f};
};

// Lays UTF-8 text out in the rectangle [min, max]: lines broken at '\n' and, where a line is wider
// than the rectangle, between words; each line aligned horizontally, the block centred vertically.
// Returns the glyphs appended to `out` (blanks take space but add none).
void LayoutText(GlyphAtlas& atlas, std::string_view utf8, float fontPx, glm::vec2 min, glm::vec2 max,
                TextAlign align, std::vector<PlacedGlyph>& out);

// The font size at which the widest line of the text, with extraEm of the font size more (an
// outline on both sides), is no wider than boxWidth: fontPx when it already fits, else smaller.
float FitFontPx(GlyphAtlas& atlas, std::string_view utf8, float fontPx, float boxWidth, float extraEm = 0.0f);

// Decodes UTF-8; malformed bytes become U+FFFD, one per byte.
void DecodeUtf8(std::string_view text, std::vector<char32_t>& out);

}  // namespace plat
