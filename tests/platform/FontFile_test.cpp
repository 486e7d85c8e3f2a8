/*
 * Damages copies of the shipped font one field at a time and checks that the font checker names
 * the right fault. The helpers at the top find tables, glyphs and kerning data by the font's own
 * offsets, so the damage is aimed by structure and not by fixed file positions. A fault in the
 * outlines or the character map refuses the font, while a fault in its kerning leaves it usable
 * with kerning off; `Why` folds both answers into one string for the tests to compare. The last
 * two tests go through files on disk and check the errors, the kerning flag and the log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/resources/FontFile.h"
#include "support/TempDir.h"

namespace {

using Font = std::vector<unsigned char>;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty font, which the
// size check in TheShippedFontPasses brings to light.
Font ShippedFont() {
  std::ifstream in(CLINIC_FONT_FILE, std::ios::binary);
  return Font(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// TrueType numbers are stored with the high byte first, whatever the machine. The caller must make
// sure that four bytes from `at` on exist.
std::uint32_t U32(const Font& f, std::size_t at) {
  return std::uint32_t(f[at]) << 24 | std::uint32_t(f[at + 1]) << 16 | std::uint32_t(f[at + 2]) << 8 | f[at + 3];
}
// Stores the low 16 bits of `v`, high byte first; higher bits are dropped, which Put32 relies on.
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
  // The table count is at byte 4. The records start at 12 and take 16 bytes each: tag, checksum,
  // offset at +8, length at +12. The third record is thus at 12 + 32 = 44.
  const std::size_t count = std::size_t(f[4]) << 8 | f[5];
  for (std::size_t i = 0; i < count; ++i)
    if (std::string(reinterpret_cast<const char*>(&f[12 + 16 * i]), 4) == tag) return 12 + 16 * i;
  // Marks the test as failed but does not stop it, so a return value is still needed.
  ADD_FAILURE() << "no " << tag;
  return 0;
}
std::size_t TableAt(const Font& f, const char* tag) { return U32(f, Record(f, tag) + 8); }

// Where glyph `g`'s outline starts.
std::size_t GlyphAt(const Font& f, std::size_t g) {
  // `loca` lists where each glyph starts inside `glyf`, so the result is the start of `glyf` plus
  // the entry for `g`.
  const std::size_t loca = TableAt(f, "loca"), glyf = TableAt(f, "glyf");
  // Format 0 in `head` means two-byte entries that hold half the offset, hence the doubling below.
  // Any other value is taken as four-byte entries with the full offset. For glyph 36 the entry is
  // at 72 or at 144.
  const bool shortLoca = (f[TableAt(f, "head") + 50] << 8 | f[TableAt(f, "head") + 51]) == 0;
  return glyf + (shortLoca ? (std::size_t(f[loca + 2 * g]) << 8 | f[loca + 2 * g + 1]) * 2 : U32(f, loca + 4 * g));
}
constexpr std::size_t kGlyphA = 36;  // of the shipped font

// Why the font is refused, or why it is drawn without kerning, or empty for a sound one.
std::string Why(const Font& f) {
  std::string why, kerning;
  // False means refused, with the reason in `why`. A usable font returns true and may still bring
  // a reason in `kerning`. Since an empty result stands for a sound font, a refusal without a
  // reason would pass for one.
  if (!plat::CheckTrueType(f, why, kerning)) return why;
  return kerning.empty() ? std::string() : "kerning off: " + kerning;
}

std::uint32_t U16(const Font& f, std::size_t at) { return std::uint32_t(f[at]) << 8 | f[at + 1]; }
// The shipped font's first pair adjustment lookup and its first subtable (a class-based one).
std::size_t PairLookup(const Font& f) {
  // Offsets here are relative: the lookup list is counted from the start of GPOS, and each lookup
  // from the start of the list.
  const std::size_t gpos = TableAt(f, "GPOS"), list = gpos + U16(f, gpos + 8);
  for (std::size_t i = 0; i < U16(f, list); ++i)
    if (const std::size_t at = list + U16(f, list + 2 + 2 * i); U16(f, at) == 2) return at;
  ADD_FAILURE() << "no pair lookup";
  return 0;
}
// A lookup has its type, flags and subtable count in the first six bytes, so the first subtable's
// offset is at +6, counted from the lookup.
std::size_t PairSubtable(const Font& f) { return PairLookup(f) + U16(f, PairLookup(f) + 6); }
// Puts `table` at the end of the file in place of the one `tag` names.
void Replace(Font& f, const char* tag, const Font& table) {
  // Pads to a multiple of four, where a table has to start: 10 bytes become 12.
  f.resize((f.size() + 3) / 4 * 4);
  // Must come before the insert, while the file's size is still the place where the new table will
  // start. The old bytes stay in the file with no record naming them, and the record's checksum is
  // not updated, so the cases expected to pass depend on checksums not being compared.
  Put32(f, Record(f, tag) + 8, static_cast<std::uint32_t>(f.size()));
  Put32(f, Record(f, tag) + 12, static_cast<std::uint32_t>(table.size()));
  f.insert(f.end(), table.begin(), table.end());
}
// A GPOS of `lookups` entries all naming one pair lookup of one pair subtable (by glyph, of one
// glyph and one empty pair set).
Font RepeatedPairLookup(std::size_t lookups) {
  // Header, lookup count, lookup offsets, one lookup, its subtable, the coverage and an empty pair
  // set, in that order. One lookup makes 42 bytes; what is not written below stays zero.
  Font g(10 + 2 + 2 * lookups + 8 + 12 + 6 + 2, 0);
  Put16(g, 0, 1);
  Put16(g, 8, 10);
  Put16(g, 10, static_cast<std::uint32_t>(lookups));
  // The lookup follows the count and the offsets. With one entry that is 4, so the lookup is at 14
  // and its subtable at 22; with 5000 it is 10002, which still fits the 16-bit offset.
  const std::size_t lookup = 2 + 2 * lookups;  // from the list
  for (std::size_t i = 0; i < lookups; ++i) Put16(g, 12 + 2 * i, static_cast<std::uint32_t>(lookup));
  const std::size_t at = 10 + lookup, sub = at + 8;
  Put16(g, at, 2);
  Put16(g, at + 4, 1);
  Put16(g, at + 6, 8);
  Put16(g, sub, 1);        // pairs by glyph
  Put16(g, sub + 2, 12);   // its coverage after its header
  Put16(g, sub + 4, 4);
  Put16(g, sub + 8, 1);    // one pair set
  Put16(g, sub + 10, 18);  // after the coverage: no pairs
  Put16(g, sub + 12, 1);   // coverage: glyph 36
  Put16(g, sub + 14, 1);
  Put16(g, sub + 16, 36);
  return g;
}

TEST(FontFile, TheShippedFontPasses) {
  const Font font = ShippedFont();
  ASSERT_GT(font.size(), 100000u);
  EXPECT_EQ(Why(font), "");
}

TEST(FontFile, EveryCutOfTheFontIsRefused) {
  // The faults seen: the real font cut anywhere from a few hundred bytes to most of it.
  const Font font = ShippedFont();
  // 0, 4 and 11 end inside the 12-byte header, and 12 ends just after it, before the first table
  // record.
  for (std::size_t len : {0, 4, 11, 12, 100, 300, 1000, 5000, 30000, 100000}) {
    SCOPED_TRACE(len);
    EXPECT_NE(Why(Font(font.begin(), font.begin() + static_cast<long>(len))), "");
  }
  // An odd step makes the cuts fall at every alignment, not just on table boundaries.
  for (std::size_t len = 0; len < font.size(); len += 997) EXPECT_NE(Why(Font(font.begin(), font.begin() + static_cast<long>(len))), "") << len;
  // One byte short of the end of the table that ends last (after it comes padding at most).
  std::size_t end = 0;
  // Finds the furthest offset plus length among the table records, because records need not be in
  // the order of the tables.
  for (std::size_t i = 0; i < (std::size_t(font[4]) << 8 | font[5]); ++i)
    end = std::max<std::size_t>(end, U32(font, 12 + 16 * i + 8) + U32(font, 12 + 16 * i + 12));
  ASSERT_LE(end, font.size());
  EXPECT_NE(Why(Font(font.begin(), font.begin() + static_cast<long>(end) - 1)), "");
}

TEST(FontFile, DamagedFontsAreRefusedAndDamagedKerningTurnedOffWithTheirReason) {
  // `damage` changes a copy of the good font. `reason` is a part of the expected message; an empty
  // one means that the font must pass with its kerning on.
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
         // Sends every encoding record astray, so the result does not depend on which character
         // map the checker picks. Each record is 8 bytes, with its offset in the last four.
         for (std::size_t i = 0; i < (std::size_t(f[cmap + 2]) << 8 | f[cmap + 3]); ++i)
           Put32(f, cmap + 4 + 8 * i + 4, 0x7FFFFFF0u);
       }, "outside the cmap table"},
      {"more glyphs named than there are", [](Font& f) { Put16(f, TableAt(f, "maxp") + 4, 40); }, "glyph"},
      {"an outline's instructions past its glyph", [](Font& f) {
         const std::size_t a = GlyphAt(f, kGlyphA);
         const std::size_t contours = std::size_t(f[a]) << 8 | f[a + 1];
         // A glyph has a 10-byte header and a two-byte end point per contour, then the length of
         // its instructions. With two contours that length is at 14.
         Put16(f, a + 10 + 2 * contours, 0xFFFF);
       }, "glyph 36: its instructions run past the glyph"},
      {"a glyph box far beyond the em", [](Font& f) { Put16(f, GlyphAt(f, kGlyphA) + 2, 0x7000); },
       "glyph 36: a box of more than 8 em"},
      {"a glyph box the wrong way round", [](Font& f) {
         const std::size_t a = GlyphAt(f, kGlyphA);
         // The left edge is at +2 and the right edge at +6, so the box would run from 1000 back to
         // 10.
         Put16(f, a + 2, 1000);
         Put16(f, a + 6, 10);
       }, "glyph 36: a box inside out"},
      // Damaged kerning leaves a sound font, drawn without kerning.
      {"a GPOS lookup list past the table", [](Font& f) { Put16(f, TableAt(f, "GPOS") + 8, 0xFFF0); },
       "kerning off: the GPOS lookup list lies outside the table"},
      {"a GPOS lookup past the table", [](Font& f) {
         const std::size_t list = TableAt(f, "GPOS") + U16(f, TableAt(f, "GPOS") + 8);
         Put16(f, list + 2, 0xFFF0);
       }, "kerning off: GPOS lookup 0 lies outside the table"},
      {"a GPOS pair subtable past the table", [](Font& f) { Put16(f, PairLookup(f) + 6, 0xFFF0); },
       ", subtable 0: it lies outside the table"},
      {"a GPOS coverage past the table", [](Font& f) { Put16(f, PairSubtable(f) + 2, 0xFFF0); },
       "subtable 0: its coverage lies outside the table"},
      {"a GPOS class definition past the table", [](Font& f) { Put16(f, PairSubtable(f) + 10, 0xFFF0); },
       "subtable 0: its class definition lies outside the table"},
      {"a GPOS class matrix past the table", [](Font& f) { Put16(f, PairSubtable(f) + 12, 0xFFFF); },
       "subtable 0: its class matrix runs past the table"},
      {"a GPOS cut short", [](Font& f) { Put32(f, Record(f, "GPOS") + 12, 6); }, "kerning off: the GPOS table is too short"},
      {"one pair lookup named past the limit", [](Font& f) { Replace(f, "GPOS", RepeatedPairLookup(5000)); },
       "kerning off: the GPOS pair lookups have more than 4096 subtables"},
      {"one pair lookup named a few times", [](Font& f) { Replace(f, "GPOS", RepeatedPairLookup(100)); }, ""},
      {"a coverage naming more pair sets than there are", [](Font& f) {
         Font g = RepeatedPairLookup(1);
         // Header 10, lookup list 4, lookup 8, then 8 into the subtable: the number of pair sets.
         // The coverage still names one glyph, whose set 0 no longer exists.
         Put16(g, 10 + 4 + 8 + 8, 0);
         Replace(f, "GPOS", g);
       }, "kerning off: GPOS lookup 0, subtable 0: its coverage names pair set 0 of 0"},
      {"a pair set past the table", [](Font& f) {
         Font g = RepeatedPairLookup(1);
         // Two bytes further on is the offset of that one pair set.
         Put16(g, 10 + 4 + 8 + 10, 0xFFF0);
         Replace(f, "GPOS", g);
       }, "kerning off: GPOS lookup 0, subtable 0: pair set 0 runs past the table"},
      {"the kern table alone", [](Font& f) { f[Record(f, "GPOS")] = 'x'; }, ""},
      {"kern pairs past the table", [](Font& f) {
         // Renaming the record hides GPOS from the checker, which then turns to `kern`. The last
         // case shows the opposite: with GPOS there, damage in `kern` does not matter.
         f[Record(f, "GPOS")] = 'x';
         Put16(f, TableAt(f, "kern") + 10, 0xFFFF);
       }, "kerning off: the kern table's 65535 pairs run past it"},
      {"a kern table cut short", [](Font& f) {
         f[Record(f, "GPOS")] = 'x';
         Put32(f, Record(f, "kern") + 12, 2);
       }, "kerning off: the kern table is too short"},
      {"damaged kern pairs under a GPOS, which is read instead",
       [](Font& f) { Put16(f, TableAt(f, "kern") + 10, 0xFFFF); }, ""},
  };
  const Font good = ShippedFont();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so damage does not add up and each message has one cause.
    Font f = good;
    c.damage(f);
    const std::string why = Why(f);
    // Every string contains the empty one, so a search could not fail for the cases that must
    // pass; they are compared exactly.
    if (*c.reason == '\0') EXPECT_EQ(why, "");
    else EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
}

TEST(FontFile, ReadingCapsTheSizeAndNamesTheFile) {
  TempDir dir;
  const std::string random = dir.path() + "/random.ttf", huge = dir.path() + "/huge.ttf";
  // The temporary stream is closed at the end of the statement, so the bytes are in the file
  // before it is read. 5000 bytes also show that size alone does not make a font.
  std::ofstream(random, std::ios::binary) << std::string(5000, '\x5a');
  std::ofstream(huge, std::ios::binary).put('\0');
  // Extends the file to one byte over the limit without writing the content: 32 * 1048576 + 1 =
  // 33554433, the number the message must show.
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
    bool kerning = true;
    EXPECT_FALSE(plat::ReadFontFile(c.file, bytes, error, kerning));
    EXPECT_EQ(error, c.error);
  }
  std::vector<unsigned char> bytes;
  std::string error;
  // Starts as false, so the check below proves that the call set it.
  bool kerning = false;
  plat::LogCapture log;
  EXPECT_TRUE(plat::ReadFontFile(CLINIC_FONT_FILE, bytes, error, kerning)) << error;
  EXPECT_EQ(bytes, ShippedFont());
  EXPECT_TRUE(kerning);
  EXPECT_TRUE(log.Lines().empty());
}

TEST(FontFile, AFontWithDamagedKerningIsReadWithKerningOffAndOneWarning) {
  TempDir dir;
  const std::string file = dir.path() + "/kernless.ttf";
  Font font = ShippedFont();
  // The same damage as in the first GPOS case above, now taken through a file.
  Put16(font, TableAt(font, "GPOS") + 8, 0xFFF0);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(font.data()), static_cast<long>(font.size()));
  std::vector<unsigned char> bytes;
  std::string error;
  // Starts as true, the opposite of what is expected, so a call that left it alone would fail.
  bool kerning = true;
  plat::LogCapture log;
  EXPECT_TRUE(plat::ReadFontFile(file, bytes, error, kerning)) << error;
  EXPECT_FALSE(kerning);
  // The bytes come back as they are on disk, damaged table included. Only the flag tells the
  // caller not to use the kerning.
  EXPECT_EQ(bytes, font);
  // An assertion, because the lines after it index the first entry.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, plat::LogLevel::Warning);
  EXPECT_EQ(log.Lines()[0].text,
            "'" + file + "': drawn without kerning (the GPOS lookup list lies outside the table)");
}

}  // namespace
