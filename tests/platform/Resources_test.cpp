#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stb/stb_image_write.h>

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
  void WritePng(const std::string& rel, int w, int h, const std::vector<unsigned char>& rgba) {
    const auto full = std::filesystem::path(dir_) / rel;
    std::filesystem::create_directories(full.parent_path());
    ASSERT_TRUE(stbi_write_png(full.c_str(), w, h, 4, rgba.data(), w * 4));
  }
  TempAssetRoot assets_;
  const std::string& dir_ = assets_.path();
};

TEST_F(ResourcesTest, PrefabLoadsFromItsFolderOnceAndIsShared) {
  Write("prefabs/Scene/Room_1.json", R"({"name": "Room_1", "children": [{"name": "EndPoint"}]})");
  LoadStatus status = LoadStatus::Missing;
  auto a = Resources::LoadPrefab("prefabs/Scene/Room_1", &status);
  ASSERT_TRUE(a);
  EXPECT_EQ(status, LoadStatus::Loaded);
  EXPECT_EQ(a->source(), "prefabs/Scene/Room_1.json");
  EXPECT_EQ(a->root().children.at(0).name, "EndPoint");
  EXPECT_EQ(Resources::LoadPrefab("prefabs/Scene/Room_1"), a);

  // Another root never serves this folder's asset from the cache.
  Resources::SetRoot(dir_ + "/prefabs");
  EXPECT_FALSE(Resources::LoadPrefab("prefabs/Scene/Room_1"));
  Resources::SetRoot(dir_);

  Write("prefabs/Scene/Room_1.json", R"({"name": "Changed"})");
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

  Write("prefabs/Scene/Bad.json", "{\"name\": \"Bad\",\n \"position\": [0, 0]\n}");
  EXPECT_FALSE(Resources::LoadPrefab("prefabs/Scene/Bad", &status));
  EXPECT_EQ(status, LoadStatus::Malformed);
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
  EXPECT_EQ(s->name, "coin");
  EXPECT_EQ(s->width, 2);
  EXPECT_EQ(s->height, 1);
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

TEST_F(ResourcesTest, TextStillLoadsAsBefore) {
  Write("refdata/scene.txt", "a\tb\n");
  auto t = Resources::LoadText("refdata/scene");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->name, "scene");
  EXPECT_EQ(t->text, "a\tb\n");
}

}  // namespace
