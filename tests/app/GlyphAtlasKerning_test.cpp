// A font whose kerning tables are damaged still draws every text, only without kerning.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gles/GlyphAtlas.h"
#include "platform/log/Log.h"
#include "support/TempDir.h"

namespace {

TEST(GlyphAtlasKerning, DamagedKerningTablesLeaveTextsDrawnUnkerned) {
  std::ifstream in(plat::GlyphAtlas::DefaultFontFile(), std::ios::binary);
  std::vector<char> font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  plat::GlyphAtlas sound;
  std::string error;
  ASSERT_TRUE(sound.Load(plat::GlyphAtlas::DefaultFontFile(), error)) << error;
  ASSERT_LT(sound.Kerning('A', 'V'), 0.0f);  // the shipped font pulls this pair together

  // The first pair adjustment subtable claims more classes than its table holds; the classes of
  // this pair still lie inside it, so a rasteriser let loose would kern them as before.
  auto u16 = [&](std::size_t at) { return std::size_t(std::uint8_t(font[at])) << 8 | std::uint8_t(font[at + 1]); };
  std::size_t gpos = 0;
  for (std::size_t i = 0; i < u16(4); ++i)
    if (std::string(&font[12 + 16 * i], 4) == "GPOS") gpos = u16(12 + 16 * i + 8) << 16 | u16(12 + 16 * i + 10);
  ASSERT_NE(gpos, 0u);
  const std::size_t list = gpos + u16(gpos + 8);
  std::size_t lookup = 0;
  for (std::size_t i = 0; i < u16(list) && !lookup; ++i)
    if (u16(list + u16(list + 2 + 2 * i)) == 2) lookup = list + u16(list + 2 + 2 * i);
  ASSERT_NE(lookup, 0u);
  const std::size_t pairs = lookup + u16(lookup + 6);
  ASSERT_EQ(u16(pairs), 2u);  // by class
  font[pairs + 12] = font[pairs + 13] = '\xFF';
  TempDir dir;
  const std::string file = dir.path() + "/kernless.ttf";
  std::ofstream(file, std::ios::binary).write(font.data(), static_cast<std::streamsize>(font.size()));

  plat::LogCapture log;
  plat::GlyphAtlas damaged;
  ASSERT_TRUE(damaged.Load(file, error)) << error;
  EXPECT_EQ(log.Count(plat::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains(plat::LogLevel::Warning, "'" + file + "': drawn without kerning"));
  EXPECT_EQ(damaged.Kerning('A', 'V'), 0.0f);
  for (char32_t c : {U'A', U'V', U'g'}) {
    EXPECT_EQ(damaged.Glyph(c).advance, sound.Glyph(c).advance);
    EXPECT_EQ(damaged.Glyph(c).hasImage, sound.Glyph(c).hasImage);
  }
}

}  // namespace
