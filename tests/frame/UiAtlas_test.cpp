/*
 * Reads the manifest into entries for each test and holds the image folder and the decoded pixels
 * against them. The first test works on names alone, comparing manifest and folder in both
 * directions and then checking a fixed list of required names. The other two load sprites through
 * the resource system: one checks size, border and opacity for each entry, the other checks the
 * colours of entries marked as tinted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/resources/Resources.h"
#include "support/FreshWorld.h"

// The shipped "UI" atlas against its manifest: every sprite the layouts may name is there,
// decodes at the listed size, keeps a transparent border, and the tinted ones stay neutral.
namespace {

namespace fs = std::filesystem;

// The manifest and the folder listing use this path, while sprites are loaded by the name
// "Atlas/UI/...", so both must lead to the same images.
const fs::path kAtlasDir = fs::path(CLINIC_ASSETS_DIR) / "Atlas" / "UI";

struct Entry {
  std::string name;
  int width = 0;
  int height = 0;
  int slice = 0;
  bool tint = false;
};

// A line that does not read as "name width height slice tint" fails the test, naming it.
std::vector<Entry> ReadManifest() {
  std::vector<Entry> entries;
  std::ifstream in(kAtlasDir / "manifest.txt");
  if (!in) {
    ADD_FAILURE() << "no manifest at " << (kAtlasDir / "manifest.txt");
    return entries;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Entry e;
    // Read as an int rather than a bool so that the range check below can reject a value such as 2
    // with the same message as other bad fields.
    int tint = -1;
    std::string rest;
    // The second extraction succeeds only if a sixth word follows, so "Coin 64 64 0 1 x" is
    // rejected too. A bad line is reported and skipped, and reading goes on.
    if (!(fields >> e.name >> e.width >> e.height >> e.slice >> tint) || (fields >> rest) ||
        e.width <= 0 || e.height <= 0 || e.slice < 0 || (tint != 0 && tint != 1)) {
      ADD_FAILURE() << "manifest.txt line " << number << ": expected name width height slice tint, got \""
                    << line << "\"";
      continue;
    }
    e.tint = tint == 1;
    entries.push_back(e);
  }
  return entries;
}

class UiAtlasTest : public FreshWorldTest {
 protected:
  // Each test gets a new fixture object, so the manifest is read again for each one and a bad line
  // fails all of them.
  std::vector<Entry> entries_ = ReadManifest();
};

TEST_F(UiAtlasTest, ManifestMatchesTheFolderAndHoldsTheNamesTheGameAsksFor) {
  ASSERT_FALSE(entries_.empty());
  std::set<std::string> listed;
  // insert() reports false in `second` when the name was already there, which is how a duplicate
  // shows up.
  for (const auto& e : entries_) EXPECT_TRUE(listed.insert(e.name).second) << e.name << " listed twice";

  std::set<std::string> files;
  for (const auto& f : fs::directory_iterator(kAtlasDir))
    if (f.path().extension() == ".png") files.insert(f.path().stem().string());
  for (const auto& name : files) EXPECT_TRUE(listed.count(name)) << name << ".png is not in the manifest";
  for (const auto& name : listed) EXPECT_TRUE(files.count(name)) << name << ".png is listed but missing";

  // The map builds "Back_Icon" / "Face_Icon" from the scene type; the needle pictures go by level.
  std::vector<std::string> required = {"Back_Icon", "Face_Icon", "Coin", "TapHand", "ButtonFace", "Panel",
                                       "ProgressFrame", "ProgressFill", "Close", "FlyAdSpeed", "FlyAdMoney"};
  for (int level = 1; level <= 9; ++level) required.push_back("NeedleLv" + std::to_string(level));
  for (const auto& name : required) EXPECT_TRUE(listed.count(name)) << name << " is missing";
}

// Fatal checks end only this sprite's check, so one run reports every broken sprite.
void CheckSprite(const Entry& e) {
  SCOPED_TRACE(e.name);
  plat::LoadStatus status = plat::LoadStatus::Missing;
  auto sprite = plat::Resources::LoadSprite("Atlas/UI/" + e.name, &status);
  ASSERT_EQ(status, plat::LoadStatus::Loaded);
  ASSERT_TRUE(sprite);
  // The size checks are fatal because the alpha lookup below indexes by the manifest's width and
  // height, and a mismatch could read outside the buffer.
  ASSERT_EQ(sprite->width, e.width);
  ASSERT_EQ(sprite->height, e.height);
  ASSERT_EQ(sprite->rgba.size(), static_cast<size_t>(e.width) * e.height * 4);
  EXPECT_LE(2 * e.slice, std::min(e.width, e.height)) << "slice corners overlap";

  // Four bytes per pixel, row by row, with alpha last: in a sprite 10 wide, pixel (2, 1) has its
  // alpha at (10 + 2) * 4 + 3 = 51.
  auto alpha = [&](int x, int y) { return sprite->rgba[(static_cast<size_t>(y) * e.width + x) * 4 + 3]; };
  int edgeHits = 0;
  // Corner pixels are counted again by the column loop, which does not matter since the total must
  // be zero.
  for (int x = 0; x < e.width; ++x) edgeHits += (alpha(x, 0) != 0) + (alpha(x, e.height - 1) != 0);
  for (int y = 0; y < e.height; ++y) edgeHits += (alpha(0, y) != 0) + (alpha(e.width - 1, y) != 0);
  EXPECT_EQ(edgeHits, 0) << "the outermost pixels must be transparent (padding, no background)";

  int maxAlpha = 0;
  for (size_t i = 3; i < sprite->rgba.size(); i += 4) maxAlpha = std::max<int>(maxAlpha, sprite->rgba[i]);
  EXPECT_GE(maxAlpha, 200) << "a blank or faint render";
}

TEST_F(UiAtlasTest, EverySpriteDecodesAtItsListedSizeWithATransparentBorder) {
  ASSERT_FALSE(entries_.empty());
  for (const auto& e : entries_) CheckSprite(e);
}

TEST_F(UiAtlasTest, TintedSpritesAreLightAndNeutralSoTheCodeColourShowsTrue) {
  int tinted = 0;
  for (const auto& e : entries_) {
    if (!e.tint) continue;
    ++tinted;
    SCOPED_TRACE(e.name);
    auto sprite = plat::Resources::LoadSprite("Atlas/UI/" + e.name);
    ASSERT_TRUE(sprite);
    // These starting values pass if no pixel is opaque enough to count; CheckSprite is what
    // rejects a blank image.
    int worst = 0;
    int darkest = 255;
    for (size_t i = 0; i + 3 < sprite->rgba.size(); i += 4) {
      // Mostly transparent pixels, such as soft edges, are left out of the colour check.
      if (sprite->rgba[i + 3] < 128) continue;
      const int r = sprite->rgba[i], g = sprite->rgba[i + 1], b = sprite->rgba[i + 2];
      // The largest gap between two channels measures the hue: (250, 245, 240) gives 10 and fails
      // the limit of 8, while a pure grey gives 0.
      worst = std::max({worst, std::abs(r - g), std::abs(g - b), std::abs(r - b)});
      darkest = std::min({darkest, r, g, b});
    }
    EXPECT_LE(worst, 8) << "a hue of its own would shift the tint";
    EXPECT_GE(darkest, 170) << "too dark to show the tint";
  }
  // Without this count the test would pass with nothing checked if the tint flags were lost from
  // the manifest.
  EXPECT_GE(tinted, 3) << "the button faces and the progress fill are tinted";
}

}  // namespace
