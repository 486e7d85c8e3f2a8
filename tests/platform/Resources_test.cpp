/*
 * Checks how Resources turns a path without extension, relative to the asset root, into a loaded
 * asset or a status with a logged reason. Each test writes real files into the fixture's folder
 * and then requests them through the public loaders. A file that is not there gives Missing and
 * leaves the wording to the caller, while one that is broken, over its size cap or outside the
 * root gives Malformed and an error naming it. Prefabs and sprites are cached, so a test that
 * rewrites a file has to allow for an earlier entry.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stb/stb_image_write.h>

#include "platform/audio/WavReader.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "support/FreshWorld.h"
#include "support/TempAssetRoot.h"

namespace {

using plat::LoadStatus;
using plat::LogLevel;
using plat::Resources;

// A fresh asset folder per test, made the resource root while the test runs.
class ResourcesTest : public FreshWorldTest {
 protected:
  void Write(const std::string& rel, const std::string& bytes) { assets_.Write(rel, bytes); }
  // rgba must hold w * h * 4 bytes, because the encoder reads rows w * 4 bytes apart. ASSERT_TRUE
  // returns from this helper alone: a failed write marks the test as failed, but its body runs on.
  void WritePng(const std::string& rel, int w, int h, const std::vector<unsigned char>& rgba) {
    const auto full = std::filesystem::path(dir_) / rel;
    std::filesystem::create_directories(full.parent_path());
    ASSERT_TRUE(stbi_write_png(full.c_str(), w, h, 4, rgba.data(), w * 4));
  }
  TempAssetRoot assets_;
  // Initialised from assets_, so it must stay declared after it: members are built in declaration
  // order.
  const std::string& dir_ = assets_.path();
};

TEST_F(ResourcesTest, PrefabLoadsFromItsFolderOnceAndIsShared) {
  Write("prefabs/Scene/Room_1.json", R"({"name": "Room_1", "children": [{"name": "EndPoint"}]})");
  // Starts at another value, so Loaded below proves that the call wrote it.
  LoadStatus status = LoadStatus::Missing;
  auto a = Resources::LoadPrefab("prefabs/Scene/Room_1", &status);
  ASSERT_TRUE(a);
  EXPECT_EQ(status, LoadStatus::Loaded);
  EXPECT_EQ(a->source(), "prefabs/Scene/Room_1.json");
  EXPECT_EQ(a->root().children.at(0).name, "EndPoint");
  EXPECT_EQ(Resources::LoadPrefab("prefabs/Scene/Room_1"), a);

  // Another root never serves this folder's asset from the cache.
  Resources::SetRoot(dir_ + "/prefabs");
  // Under the new root this path means prefabs/prefabs/Scene/Room_1.json, which does not exist, so
  // only a stale cache entry could answer.
  EXPECT_FALSE(Resources::LoadPrefab("prefabs/Scene/Room_1"));
  Resources::SetRoot(dir_);

  Write("prefabs/Scene/Room_1.json", R"({"name": "Changed"})");
  // The entry made under this root survived the switch away and back, and a rewritten file is not
  // noticed while it is cached. ClearCache is what makes the next request read the disk again.
  EXPECT_EQ(Resources::LoadPrefab("prefabs/Scene/Room_1")->name(), "Room_1");
  Resources::ClearCache();
  EXPECT_EQ(Resources::LoadPrefab("prefabs/Scene/Room_1")->name(), "Changed");
}

TEST_F(ResourcesTest, MissingAndMalformedPrefabsAreToldApart) {
  plat::LogCapture cap;
  LoadStatus status = LoadStatus::Loaded;
  EXPECT_FALSE(Resources::LoadPrefab("prefabs/Scene/None", &status));
  EXPECT_EQ(status, LoadStatus::Missing);
  EXPECT_EQ(cap.Count(LogLevel::Error), 0) << "the caller words a missing asset";

  // A folder of that name is not a file.
  std::filesystem::create_directories(dir_ + "/prefabs/Dir.json");
  EXPECT_FALSE(Resources::LoadPrefab("prefabs/Dir", &status));
  EXPECT_EQ(status, LoadStatus::Missing);

  // Valid JSON with a position one number short, so Malformed covers wrong content as well as
  // wrong syntax.
  Write("prefabs/Scene/Bad.json", "{\"name\": \"Bad\",\n \"position\": [0, 0]\n}");
  EXPECT_FALSE(Resources::LoadPrefab("prefabs/Scene/Bad", &status));
  EXPECT_EQ(status, LoadStatus::Malformed);
  // The capture spans the whole test, so a count of 1 also shows that the folder case above logged
  // no error.
  ASSERT_EQ(cap.Count(LogLevel::Error), 1);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "prefabs/Scene/Bad.json: position: expected an array of 3 numbers"));

  // A failure is not kept: the fixed file loads on the next request.
  Write("prefabs/Scene/Bad.json", R"({"name": "Bad", "position": [0, 0, 1]})");
  auto fixed = Resources::LoadPrefab("prefabs/Scene/Bad", &status);
  ASSERT_TRUE(fixed);
  EXPECT_EQ(status, LoadStatus::Loaded);
  EXPECT_FLOAT_EQ(fixed->root().position.z, 1.0f);
}

TEST_F(ResourcesTest, SpriteDecodesToRgbaAndIsCached) {
  // 2 x 1: red, then half-transparent blue.
  WritePng("Atlas/Main/coin.png", 2, 1, {255, 0, 0, 255, 0, 0, 255, 128});
  LoadStatus status = LoadStatus::Missing;
  auto s = Resources::LoadSprite("Atlas/Main/coin", &status);
  ASSERT_TRUE(s);
  EXPECT_EQ(status, LoadStatus::Loaded);
  // The name is the last part of the path, without folders or extension.
  EXPECT_EQ(s->name, "coin");
  EXPECT_EQ(s->width, 2);
  EXPECT_EQ(s->height, 1);
  // The blue pixel keeps 255 beside its alpha of 128: colours are not multiplied by alpha on load.
  EXPECT_EQ(s->rgba, (std::vector<unsigned char>{255, 0, 0, 255, 0, 0, 255, 128}));
  EXPECT_EQ(Resources::LoadSprite("Atlas/Main/coin"), s);
}

TEST_F(ResourcesTest, SpriteFailures) {
  plat::LogCapture cap;
  LoadStatus status = LoadStatus::Loaded;
  EXPECT_FALSE(Resources::LoadSprite("Atlas/Main/none", &status));
  EXPECT_EQ(status, LoadStatus::Missing);
  EXPECT_EQ(cap.Count(LogLevel::Error), 0);

  Write("Atlas/Main/broken.png", "not an image at all");
  EXPECT_FALSE(Resources::LoadSprite("Atlas/Main/broken", &status));
  EXPECT_EQ(status, LoadStatus::Malformed);
  ASSERT_EQ(cap.Count(LogLevel::Error), 1);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "Atlas/Main/broken.png: cannot decode image"));
}

TEST_F(ResourcesTest, EachKindOfFileHasASizeCapCheckedBeforeReading) {
  struct Case {
    const char* ext;
    std::size_t cap;
    const char* kind;
  };
  const Case cases[] = {
      {".glb", 64u << 20, "a model"},   {".wav", 16u << 20, "a sound"}, {".png", 8u << 20, "a sprite"},
      {".json", 4u << 20, "a data file"}, {".txt", 4u << 20, "a table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    EXPECT_EQ(Resources::MaxBytes(c.ext), c.cap);
    // Sparse files: the size is what counts, and nothing past it is read.
    const std::string at = dir_ + "/big/file" + c.ext;
    Write(std::string("big/file") + c.ext, "");
    Write(std::string("big/fits") + c.ext, "");
    // One byte over the cap against exactly the cap: for .png, 8388609 bytes are refused and
    // 8388608 are read in full.
    std::filesystem::resize_file(at, c.cap + 1);
    std::filesystem::resize_file(dir_ + "/big/fits" + c.ext, c.cap);
    LoadStatus status = LoadStatus::Loaded;
    std::string why;
    EXPECT_FALSE(Resources::ReadBytes("big/file", c.ext, &status, &why));
    EXPECT_EQ(status, LoadStatus::Malformed);
    // Shifting by 20 turns the cap back into MiB, so for .txt the text reads: 4194305 bytes, more
    // than the 4 MiB allowed for a table.
    EXPECT_EQ(why, std::to_string(c.cap + 1) + " bytes, more than the " + std::to_string(c.cap >> 20) +
                       " MiB allowed for " + c.kind);
    const auto fits = Resources::ReadBytes("big/fits", c.ext, &status, &why);
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->size(), c.cap);
    EXPECT_EQ(status, LoadStatus::Loaded);
    std::filesystem::remove_all(dir_ + "/big");
  }
  // The loaders say so with the file's name; a sound far past 1 GB is not called cut short.
  plat::LogCapture cap;
  Write("sounds/huge.wav", "");
  std::filesystem::resize_file(dir_ + "/sounds/huge.wav", 1900u << 20);
  // WavReader returns its reason in the error member, where the loaders below write theirs to the
  // log.
  EXPECT_EQ(plat::WavReader::Load("sounds/huge").error,
            "sounds/huge.wav: " + std::to_string(std::uintmax_t{1900} << 20) +
                " bytes, more than the 16 MiB allowed for a sound");
  Write("Atlas/big.png", "");
  std::filesystem::resize_file(dir_ + "/Atlas/big.png", 9u << 20);
  LoadStatus status = LoadStatus::Loaded;
  EXPECT_FALSE(Resources::LoadSprite("Atlas/big", &status));
  EXPECT_EQ(status, LoadStatus::Malformed);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "Atlas/big.png: 9437184 bytes, more than the 8 MiB allowed for a sprite"));
  Write("ui/Win_Big.json", "");
  std::filesystem::resize_file(dir_ + "/ui/Win_Big.json", 5u << 20);
  EXPECT_FALSE(Resources::LoadPrefab("ui/Win_Big", &status));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "ui/Win_Big.json: 5242880 bytes, more than the 4 MiB allowed for a data file"));
  Write("refdata/units.txt", "");
  std::filesystem::resize_file(dir_ + "/refdata/units.txt", 5u << 20);
  EXPECT_FALSE(Resources::LoadText("refdata/units", &status));
  EXPECT_EQ(status, LoadStatus::Malformed);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "refdata/units.txt: 5242880 bytes, more than the 4 MiB allowed for a table"));
}

TEST_F(ResourcesTest, AssetPathsStayInsideTheAssetFolder) {
  // A file beside the asset folder that a path could reach.
  const std::string outside = std::filesystem::path(dir_).filename().string();
  std::ofstream(std::filesystem::path(dir_).parent_path() / (outside + "-secret.json")) << R"({"name": "Secret"})";
  Write("prefabs/In.json", R"({"name": "In"})");
  struct Case {
    std::string path;
    const char* problem;  // empty: fine
  };
  // Dots are fine as long as the result stays inside: prefabs/../prefabs/In loads, while
  // prefabs/../../ climbs one level too far. The last path needs its explicit length of 12, since
  // a plain literal would end at the NUL and become the valid prefabs/In.
  const Case cases[] = {
      {"prefabs/In", ""},
      {"prefabs/../prefabs/In", ""},
      {"../" + outside + "-secret", "leaves the asset folder"},
      {"prefabs/../../" + outside + "-secret", "leaves the asset folder"},
      {"/etc/passwd", "is absolute"},
      {std::string("prefabs/In\0x", 12), "NUL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string problem = Resources::PathProblem(c.path + ".json");
    if (!*c.problem) {
      EXPECT_EQ(problem, "");
      EXPECT_TRUE(Resources::LoadPrefab(c.path));
      continue;
    }
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    EXPECT_NE(problem.find("the path \"" + c.path + ".json\""), std::string::npos) << problem;
    // Made anew in each round, so a message from an earlier case cannot satisfy the check below.
    plat::LogCapture cap;
    LoadStatus status = LoadStatus::Loaded;
    EXPECT_FALSE(Resources::LoadPrefab(c.path, &status));
    EXPECT_EQ(status, LoadStatus::Malformed);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, c.problem));
    EXPECT_FALSE(Resources::LoadSprite(c.path, &status));
    EXPECT_EQ(status, LoadStatus::Malformed);
    EXPECT_FALSE(Resources::LoadText(c.path, &status));
    EXPECT_EQ(status, LoadStatus::Malformed);
    EXPECT_NE(plat::WavReader::Load(c.path).error.find(c.problem), std::string::npos);
  }
  // A template out of the folder fails the file that names it, with the path.
  Write("prefabs/Uses.json", R"({"template": "../)" + outside + R"(-secret"})");
  plat::LogCapture cap;
  // The reference alone is enough to fail the whole prefab. The message goes from the file to the
  // field to the refused path, with .json already added.
  EXPECT_FALSE(Resources::LoadPrefab("prefabs/Uses"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "prefabs/Uses.json: template: the path \"../" + outside +
                                                "-secret.json\" leaves the asset folder"));
  // This file lies beside the asset folder, so removing that folder would not take it along.
  std::filesystem::remove(std::filesystem::path(dir_).parent_path() / (outside + "-secret.json"));
}

TEST_F(ResourcesTest, TextStillLoadsAsBefore) {
  Write("refdata/scene.txt", "a\tb\n");
  auto t = Resources::LoadText("refdata/scene");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->name, "scene");
  EXPECT_EQ(t->text, "a\tb\n");
}

}  // namespace
