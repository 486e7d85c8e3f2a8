/*
 * Loads prefabs, sprites and windows from a temporary asset folder and checks the results, or the
 * exact log text when a load fails. A test writes its files first and then asks for them by a
 * short name; the loader adds folder, prefix and extension, so "MainWindow" is read from
 * ui/Win_MainWindow.json. Log captures opened before the calls tie a failed load to its messages.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stb/stb_image_write.h>

#include "frame/assets/LocalAssetMgr.h"
#include "platform/log/Log.h"
#include "support/FreshWorld.h"
#include "support/TempAssetRoot.h"

namespace {

using plat::LogLevel;

class LocalAssetMgrTest : public FreshWorldTest {
 protected:
  void Write(const std::string& rel, const std::string& text) { assets_.Write(rel, text); }
  TempAssetRoot assets_;
  // Declared after assets_ because members are initialized in declaration order and this one needs
  // the finished path.
  const std::string& dir_ = assets_.path();
};

TEST_F(LocalAssetMgrTest, PrefabsComeFromThePrefabFolder) {
  Write("prefabs/SceneFx/Needle_1.json", R"({"name": "Needle_1"})");
  plat::LogCapture cap;
  auto p = LocalAssetMgr::Load_Prefab("SceneFx/Needle_1");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->name(), "Needle_1");
  EXPECT_EQ(cap.Count(LogLevel::Error), 0);
}

TEST_F(LocalAssetMgrTest, EachFailureLogsOneErrorNamingThePath) {
  // Valid JSON, but "scale" is a single number where three are needed, so it is the prefab reader
  // that refuses it.
  Write("prefabs/SceneFx/Bad.json", R"({"name": "Bad", "children": [{"name": "x", "scale": 1}]})");
  Write("Atlas/Main/broken.png", "garbage");
  Write("ui/Win_Broken.json", "{");
  struct Case {
    const char* what;
    std::function<bool()> load;
    const char* message;
  };
  const Case cases[] = {
      {"missing prefab", [] { return !!LocalAssetMgr::Load_Prefab("SceneFx/None"); },
       "Failed Load_Prefab from prefabs/SceneFx/None"},
      {"malformed prefab", [] { return !!LocalAssetMgr::Load_Prefab("SceneFx/Bad"); },
       "prefabs/SceneFx/Bad.json: children[0].scale: expected an array of 3 numbers"},
      {"missing sprite", [] { return !!LocalAssetMgr::Load_UISprite("Atlas/Main/none"); },
       "Load_UISprite: sprite = Atlas/Main/none, failed!"},
      {"missing window", [] { return !!LocalAssetMgr::Load_UI("MainWindow"); },
       "Failed UIPrb_Local from ui/Win_MainWindow"},
  };
  for (const Case& c : cases) {
    // A new capture for each case keeps the count of one error from including earlier cases.
    plat::LogCapture cap;
    EXPECT_FALSE(c.load()) << c.what;
    // Stops here when nothing was logged, since back() below needs at least one line.
    ASSERT_EQ(cap.Count(LogLevel::Error), 1) << c.what;
    EXPECT_EQ(cap.Lines().back().text, c.message) << c.what;
  }
  // A broken file adds its reason before the game's own line.
  plat::LogCapture cap;
  // Both broken files log into the same capture, so the messages are looked up by text and not
  // counted.
  EXPECT_FALSE(LocalAssetMgr::Load_UISprite("Atlas/Main/broken"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "Atlas/Main/broken.png: cannot decode image"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "Load_UISprite: sprite = Atlas/Main/broken, failed!"));
  EXPECT_FALSE(LocalAssetMgr::Load_UI("Broken"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "ui/Win_Broken.json: line 1, column 2"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "Failed UIPrb_Local from ui/Win_Broken"));
}

TEST_F(LocalAssetMgrTest, SpriteAndWindowLoad) {
  // The image is written by stb, which does not create folders, so the folder has to exist first.
  std::filesystem::create_directories(dir_ + "/Atlas/Main");
  const unsigned char px[4] = {1, 2, 3, 4};
  // The last 4 is the row stride in bytes: one pixel of four channels.
  ASSERT_TRUE(stbi_write_png((dir_ + "/Atlas/Main/dot.png").c_str(), 1, 1, 4, px, 4));
  Write("ui/Win_MainWindow.json", R"({"name": "Win_MainWindow", "children": [{"name": "Root"}]})");
  auto s = LocalAssetMgr::Load_UISprite("Atlas/Main/dot");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->width, 1);
  EXPECT_EQ(s->rgba, (std::vector<unsigned char>{1, 2, 3, 4}));
  auto w = LocalAssetMgr::Load_UI("MainWindow");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->root().children.at(0).name, "Root");
}

}  // namespace
