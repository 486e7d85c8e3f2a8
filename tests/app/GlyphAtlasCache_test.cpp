// The glyph atlas kept between starts: a kept atlas is the one a fresh build makes, byte for byte,
// and any file that is not exactly a kept atlas of this font is ignored and drawn again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/Game.h"
#include "platform/gles/GlyphAtlas.h"
#include "platform/gles/GlyphAtlasCache.h"
#include "platform/log/Log.h"
#include "platform/resources/FontFile.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using plat::GlyphAtlas;
namespace cache = plat::atlas_cache;

namespace {

// A file that cannot be opened gives an empty vector, since the iterator then starts at its end;
// comparisons with it fail rather than throw.
std::vector<unsigned char> Bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Truncates first, so a shorter content leaves no tail of the old file behind. The stream is a
// temporary and closes at the end of the statement, so the whole file is on disk for the next
// reader.
void Put(const std::string& file, const std::vector<unsigned char>& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Compares the images before asking for any glyph, because Glyph can draw new ones into the atlas;
// that is also why both atlases are taken without const. The loop stays within the preloaded
// range, kEndPreloaded excluded.
void ExpectSameAtlas(GlyphAtlas& a, GlyphAtlas& b) {
  EXPECT_TRUE(a.pixels() == b.pixels()) << "the atlas images differ";
  EXPECT_EQ(a.ascent(), b.ascent());
  EXPECT_EQ(a.lineHeight(), b.lineHeight());
  for (char32_t c = GlyphAtlas::kFirstPreloaded; c < GlyphAtlas::kEndPreloaded; ++c) {
    const plat::GlyphInfo &x = a.Glyph(c), &y = b.Glyph(c);
    EXPECT_TRUE(x.min == y.min && x.max == y.max && x.uv == y.uv && x.advance == y.advance &&
                x.hasImage == y.hasImage)
        << "glyph " << static_cast<int>(c);
  }
}

// One atlas loaded without a cache path is the reference for the whole suite. The folder and file
// name are members, so they are made anew for each test and no test finds a cache kept by another.
struct GlyphAtlasCache : ::testing::Test {
  static void SetUpTestSuite() {
    fresh = new GlyphAtlas();
    std::string error;
    ASSERT_TRUE(fresh->Load(GlyphAtlas::DefaultFontFile(), error)) << error;
  }
  static void TearDownTestSuite() {
    delete fresh;
    fresh = nullptr;
  }
  static inline GlyphAtlas* fresh = nullptr;  // built without a cache
  TempDir dir;
  // Has to stay below dir: members are initialised in the order they are declared, and this one
  // calls dir.
  std::string file = dir.File("glyph-atlas.cache");

  // Loads with the cache and checks that it went quietly.
  void LoadQuietly(GlyphAtlas& atlas) {
    // Must be alive before Load to catch its messages. Info lines are let through; only warnings
    // and errors count as noise.
    plat::LogCapture log;
    std::string error;
    ASSERT_TRUE(atlas.Load(GlyphAtlas::DefaultFontFile(), error, file)) << error;
    EXPECT_EQ(log.Count(plat::LogLevel::Warning) + log.Count(plat::LogLevel::Error), 0);
  }
  // Makes the key from the font's bytes, so that a test can open the kept file itself with
  // cache::Read. It has to follow the way Load makes its key, or those reads are refused.
  std::uint64_t Key() const {
    std::vector<unsigned char> font;
    std::string error;
    bool kerning = true;
    EXPECT_TRUE(plat::ReadFontFile(GlyphAtlas::DefaultFontFile(), font, error, kerning)) << error;
    return cache::KeyFor(font);
  }
};

}  // namespace

// Follows a cache through its life: the first load writes it, the second reads it, and both must
// equal the reference. Then the read atlas is grown beside an uncached one, and last the file is
// altered to show that its content really reaches the atlas.
TEST_F(GlyphAtlasCache, AKeptAtlasIsUsedAndEqualsAFreshBuildAndGrowsTheSameWay) {
  GlyphAtlas writer;
  LoadQuietly(writer);
  ASSERT_TRUE(fs::exists(file)) << "the first start keeps its atlas";
  ExpectSameAtlas(writer, *fresh);
  const auto kept = Bytes(file);
  EXPECT_LT(kept.size(), static_cast<std::size_t>(GlyphAtlas::kSize) * GlyphAtlas::kSize) << "blank rows are not kept";

  GlyphAtlas reader;
  LoadQuietly(reader);
  ExpectSameAtlas(reader, *fresh);
  EXPECT_EQ(Bytes(file), kept) << "a usable cache is not rewritten differently";
  // Glyphs past the kept range go where a fresh atlas puts them.
  GlyphAtlas grown;
  std::string error;
  ASSERT_TRUE(grown.Load(GlyphAtlas::DefaultFontFile(), error));
  // Both atlases get the new glyphs in the same order, since a glyph's place depends on those put
  // in before it. A pen position restored wrongly would show up here as a different image or uv.
  for (char32_t c : {U'é', U'ß', U'€'}) {
    grown.Glyph(c);
    reader.Glyph(c);
  }
  EXPECT_TRUE(grown.pixels() == reader.pixels());
  EXPECT_EQ(grown.Glyph(U'€').uv, reader.Glyph(U'€').uv);
  int y0 = 0, y1 = 0;
  GlyphAtlas uploaded;
  LoadQuietly(uploaded);
  ASSERT_TRUE(uploaded.TakeDirtyRows(y0, y1)) << "a cached atlas still has to be uploaded";
  EXPECT_EQ(y0, 0);
  EXPECT_GT(y1, 0);

  // Proof that the file is what is read: a marked but well-formed cache shows its mark.
  cache::Contents marked;
  ASSERT_TRUE(cache::Read(file, Key(), marked, error)) << error;
  // The last texel of the second row: row 1 starts at kSize and ends at kSize * 2 - 1. Going
  // through Read and Write keeps the file well formed, where a byte changed in place would get it
  // refused.
  marked.pixels[static_cast<std::size_t>(GlyphAtlas::kSize) * 2 - 1] = 7;
  ASSERT_TRUE(cache::Write(file, marked, error)) << error;
  GlyphAtlas fromMarked;
  LoadQuietly(fromMarked);
  EXPECT_EQ(fromMarked.pixels()[static_cast<std::size_t>(GlyphAtlas::kSize) * 2 - 1], 7);
}

TEST_F(GlyphAtlasCache, AnyFileThatIsNotThisFontsKeptAtlasIsIgnoredAndDrawnAgain) {
  {
    GlyphAtlas writer;
    LoadQuietly(writer);
  }
  const std::vector<unsigned char> good = Bytes(file);
  // Leaves room for the spoilers below: the cut at 20 bytes really shortens the file, and its
  // middle lies at byte 100 or later.
  ASSERT_GT(good.size(), 200u);
  const std::uint64_t key = Key();
  struct Case {
    const char* name;
    // The lambdas refer to file, good and key, which outlive the table. A failed ASSERT inside one
    // leaves only that lambda, so the loop still goes on to load the file.
    std::function<void()> spoil;
  };
  const std::vector<Case> cases = {
      {"missing", [&] { fs::remove(file); }},
      {"empty", [&] { Put(file, {}); }},
      {"cut in the header", [&] { Put(file, {good.begin(), good.begin() + 20}); }},
      {"cut in the pixels", [&] { Put(file, {good.begin(), good.begin() + static_cast<long>(good.size() / 2)}); }},
      {"one byte changed",
       [&] {
         // Works on a copy, as good is both the starting point and the expected result of each
         // case. Flipping one bit keeps the length, so the size alone cannot give the change away.
         auto b = good;
         b[b.size() / 2] ^= 0x40;
         Put(file, b);
       }},
      {"bytes added",
       [&] {
         // Everything before the extra bytes is intact, so a reader that stops once it has what it
         // needs would wrongly accept this file.
         auto b = good;
         b.insert(b.end(), {1, 2, 3});
         Put(file, b);
       }},
      {"another file kind", [&] { Put(file, std::vector<unsigned char>(good.size(), 'x')); }},
      {"larger than an atlas can be",
       [&] {
         auto b = good;
         b.resize(static_cast<std::size_t>(GlyphAtlas::kSize) * GlyphAtlas::kSize * 2, 0);
         Put(file, b);
       }},
      {"from another font",
       [&] {
         cache::Contents c;
         std::string why;
         ASSERT_TRUE(cache::Read(file, key, c, why)) << why;
         // Only the key differs; the rest is a valid cache, so nothing but the key comparison can
         // refuse it.
         c.key = key + 1;
         ASSERT_TRUE(cache::Write(file, c, why)) << why;
       }},
      {"well formed with a glyph off the atlas",
       [&] {
         cache::Contents c;
         std::string why;
         ASSERT_TRUE(cache::Read(file, key, c, why)) << why;
         // Written by the cache's own writer, so the file is sound as a file and only a check of
         // the values themselves can refuse it.
         c.glyphs[3].second.uv.z = 4.0f;
         ASSERT_TRUE(cache::Write(file, c, why)) << why;
       }},
      {"well formed with the pen off the atlas",
       [&] {
         cache::Contents c;
         std::string why;
         ASSERT_TRUE(cache::Read(file, key, c, why)) << why;
         c.penY = GlyphAtlas::kSize + 5;
         ASSERT_TRUE(cache::Write(file, c, why)) << why;
       }},
      {"a folder",
       [&] {
         // The file has to go first, as a folder cannot be made under a name already taken by a
         // file.
         fs::remove(file);
         fs::create_directory(file);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // remove_all also clears a folder, which plain writing could not replace.
    fs::remove_all(file, ec);
    Put(file, good);
    c.spoil();
    GlyphAtlas atlas;
    LoadQuietly(atlas);
    ExpectSameAtlas(atlas, *fresh);
    // A folder has no bytes to compare, so that case only asks for a correct, quiet load.
    if (!fs::is_directory(file)) {
      EXPECT_EQ(Bytes(file), good) << "a spoilt cache is replaced by a good one";
    }
  }
}

TEST_F(GlyphAtlasCache, ACacheThatCannotBeWrittenIsOneInfoLine) {
  Put(dir.File("plain-file"), {1});
  // The parent is a plain file, so creating the path fails even for a user whom folder permissions
  // would not stop.
  file = dir.File("plain-file") + "/glyph-atlas.cache";  // a folder that cannot be made
  plat::LogCapture log;
  GlyphAtlas atlas;
  std::string error;
  ASSERT_TRUE(atlas.Load(GlyphAtlas::DefaultFontFile(), error, file)) << error;
  ExpectSameAtlas(atlas, *fresh);
  // Counts lines of every level, so a second message fails the test even if it is only info.
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains(plat::LogLevel::Info, "glyph atlas"));
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename(), "plain-file") << "no temporary file is left behind";
}

// An empty result stands for no cache path at all, given wherever the cache or its temporary file
// could touch the save.
TEST(AtlasCachePath, SitsBesideTheSaveAndNeverAmongTheStoresOwnFiles) {
  const struct {
    const char* save;
    const char* cache;
  } cases[] = {
      {"/data/needle-clinic/save.db", "/data/needle-clinic/glyph-atlas.cache"},
      {"save.db", "glyph-atlas.cache"},
      {"/data/glyph-atlas.cache", ""},       // the save itself
      {"/data/glyph-atlas", ""},             // its aside copies and journals start so
      {"/data/glyph-atlas.cache.tmp1", ""},  // the cache's temporary file would be the save
      {"/data/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Game::AtlasCachePathFor(c.save), c.cache) << c.save;

  TempDir dir;
  Put(dir.File("save.db"), {1});
  // The two names differ, so comparing paths would not find this; the files themselves have to be
  // compared. The save is written first because a hard link needs an existing file.
  fs::create_hard_link(dir.File("save.db"), dir.File("glyph-atlas.cache"));
  EXPECT_EQ(Game::AtlasCachePathFor(dir.File("save.db")), "") << "a link to the save is the save";
}
