#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/resources/FontFile.h"
#include "support/TempDir.h"

namespace {

using Font = std::vector<unsigned char>;

Font ShippedFont() {
  std::ifstream in(CLINIC_FONT_FILE, std::ios::binary);
  return Font(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t U32(const Font& f, std::size_t at) {
  return std::uint32_t(f[at]) << 24 | std::uint32_t(f[at + 1]) << 16 | std::uint32_t(f[at + 2]) << 8 | f[at + 3];
}
void Put16(Font& f, std::size_t at, std::uint32_t v) {
  f[at] = static_cast<unsigned char>(v >> 8);
  f[at + 1] = static_cast<unsigned char>(v);
}
void Put32(Font& f, std::size_t at, std::uint32_t v) {
  Put16(f, at, v >> 16);
  Put16(f, at + 2, v & 0xFFFF);
}

// The directory record of `tag`: its place in the file.
std::size_t Record(const Font& f, const char* tag) {
  const std::size_t count = std::size_t(f[4]) << 8 | f[5];
  for (std::size_t i = 0; i < count; ++i)
    if (std::string(reinterpret_cast<const char*>(&f[12 + 16 * i]), 4) == tag) return 12 + 16 * i;
  ADD_FAILURE() << "no " << tag;
  return 0;
}
std::size_t TableAt(const Font& f, const char* tag) { return U32(f, Record(f, tag) + 8); }

// Where glyph `g`'s outline starts.
std::size_t GlyphAt(const Font& f, std::size_t g) {
  const std::size_t loca = TableAt(f, "loca"), glyf = TableAt(f, "glyf");
  const bool shortLoca = (f[TableAt(f, "head") + 50] << 8 | f[TableAt(f, "head") + 51]) == 0;
  return glyf + (shortLoca ? (std::size_t(f[loca + 2 * g]) << 8 | f[loca + 2 * g + 1]) * 2 : U32(f, loca + 4 * g));
}
constexpr std::size_t kGlyphA = 36;  // of the shipped font

std::string Why(const Font& f) {
  std::string why;
  return plat::CheckTrueType(f, why) ? std::string() : why;
}

TEST(FontFile, TheShippedFontPasses) {
  const Font font = ShippedFont();
  ASSERT_GT(font.size(), 100000u);
  EXPECT_EQ(Why(font), "");
}

TEST(FontFile, EveryCutOfTheFontIsRefused) {
  // The faults seen: the real font cut anywhere from a few hundred bytes to most of it.
  const Font font = ShippedFont();
  for (std::size_t len : {0, 4, 11, 12, 100, 300, 1000, 5000, 30000, 100000}) {
    SCOPED_TRACE(len);
    EXPECT_NE(Why(Font(font.begin(), font.begin() + static_cast<long>(len))), "");
  }
  for (std::size_t len = 0; len < font.size(); len += 997) EXPECT_NE(Why(Font(font.begin(), font.begin() + static_cast<long>(len))), "") << len;
  // One byte short of the end of the table that ends last (after it comes padding at most).
  std::size_t end = 0;
  for (std::size_t i = 0; i < (std::size_t(font[4]) << 8 | font[5]); ++i)
    end = std::max<std::size_t>(end, U32(font, 12 + 16 * i + 8) + U32(font, 12 + 16 * i + 12));
  ASSERT_LE(end, font.size());
  EXPECT_NE(Why(Font(font.begin(), font.begin() + static_cast<long>(end) - 1)), "");
}

TEST(FontFile, DamagedDirectoriesAndHeadersAreRefusedWithTheirReason) {
  struct Case {
    const char* what;
    std::function<void(Font&)> damage;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"not a font", [](Font& f) { Put32(f, 0, 0x12345678); }, "no TrueType outline header"},
      {"more tables than the file holds", [](Font& f) { Put16(f, 4, 0xFFFF); }, "directory is cut short"},
      {"a table past the end", [](Font& f) { Put32(f, Record(f, "glyf") + 8, static_cast<std::uint32_t>(f.size())); },
       "table 'glyf' runs past the end"},
      {"a length past the end", [](Font& f) { Put32(f, Record(f, "hmtx") + 12, 0xFFFFFFF0u); }, "table 'hmtx' runs past"},
      {"no cmap", [](Font& f) { f[Record(f, "cmap")] = 'x'; }, "no 'cmap' table"},
      {"no loca", [](Font& f) { f[Record(f, "loca")] = 'x'; }, "no 'loca' table"},
      {"a short head", [](Font& f) { Put32(f, Record(f, "head") + 12, 20); }, "head table is too short"},
      {"zero units per em", [](Font& f) { Put16(f, TableAt(f, "head") + 18, 0); }, "units per em"},
      {"no glyphs", [](Font& f) { Put16(f, TableAt(f, "maxp") + 4, 0); }, "no glyphs"},
      {"more metrics than glyphs", [](Font& f) { Put16(f, TableAt(f, "hhea") + 34, 0xFFFF); }, "metric count"},
      {"an unknown loca format", [](Font& f) { Put16(f, TableAt(f, "head") + 50, 7); }, "loca format"},
      {"a short loca", [](Font& f) { Put32(f, Record(f, "loca") + 12, 8); }, "loca table is too short"},
      {"a glyph outside glyf", [](Font& f) { Put32(f, Record(f, "glyf") + 12, 100); }, "lies outside glyf"},
      {"encoding records past cmap", [](Font& f) { Put16(f, TableAt(f, "cmap") + 2, 0x7FFF); }, "encoding records"},
      {"a character map outside cmap", [](Font& f) {
         const std::size_t cmap = TableAt(f, "cmap");
         for (std::size_t i = 0; i < (std::size_t(f[cmap + 2]) << 8 | f[cmap + 3]); ++i)
           Put32(f, cmap + 4 + 8 * i + 4, 0x7FFFFFF0u);
       }, "outside the cmap table"},
      {"more glyphs named than there are", [](Font& f) { Put16(f, TableAt(f, "maxp") + 4, 40); }, "glyph"},
      {"an outline's instructions past its glyph", [](Font& f) {
         const std::size_t a = GlyphAt(f, kGlyphA);
         const std::size_t contours = std::size_t(f[a]) << 8 | f[a + 1];
         Put16(f, a + 10 + 2 * contours, 0xFFFF);
       }, "glyph 36: its instructions run past the glyph"},
      {"a glyph box far beyond the em", [](Font& f) { Put16(f, GlyphAt(f, kGlyphA) + 2, 0x7000); },
       "glyph 36: a box of more than 8 em"},
      {"a glyph box the wrong way round", [](Font& f) {
         const std::size_t a = GlyphAt(f, kGlyphA);
         Put16(f, a + 2, 1000);
         Put16(f, a + 6, 10);
       }, "glyph 36: a box inside out"},
  };
  const Font good = ShippedFont();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Font f = good;
    c.damage(f);
    const std::string why = Why(f);
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
}

TEST(FontFile, ReadingCapsTheSizeAndNamesTheFile) {
  TempDir dir;
  const std::string random = dir.path() + "/random.ttf", huge = dir.path() + "/huge.ttf";
  std::ofstream(random, std::ios::binary) << std::string(5000, '\x5a');
  std::ofstream(huge, std::ios::binary).put('\0');
  std::filesystem::resize_file(huge, (32u << 20) + 1);
  struct Case {
    std::string file;
    std::string error;
  };
  const Case cases[] = {
      {random, "'" + random + "' is not a TrueType font (no TrueType outline header)"},
      {huge, "'" + huge + "': 33554433 bytes, more than the 32 MiB allowed for a font"},
      {dir.path() + "/none.ttf", "cannot read the font file '" + dir.path() + "/none.ttf'"},
      {dir.path(), "cannot read the font file '" + dir.path() + "'"},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes;
    std::string error;
    EXPECT_FALSE(plat::ReadFontFile(c.file, bytes, error));
    EXPECT_EQ(error, c.error);
  }
  std::vector<unsigned char> bytes;
  std::string error;
  EXPECT_TRUE(plat::ReadFontFile(CLINIC_FONT_FILE, bytes, error)) << error;
  EXPECT_EQ(bytes, ShippedFont());
}

}  // namespace
