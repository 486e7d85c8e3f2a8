/*
 * Checks the helpers that put translated text and atlas sprites on UI components. The text lookup,
 * the scene and the singletons are shared by the whole process, so the fixture resets them before
 * and after a test. The text tests swap the language table and then send LangChange, which makes
 * the LangProxy on the label rewrite the text without a second call to the helper. The sprite test
 * writes a real image under a temporary asset root and loads it by name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "frame/bus/Send.h"
#include "frame/bus/Singleton.h"
#include "frame/util/LangProxy.h"
#include "frame/util/Util.h"
#include "platform/log/Log.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/TempAssetRoot.h"

namespace {

using plat::SceneObject;

class UtilUiTest : public ::testing::Test {
 protected:
  UtilUiTest() {
    // Must run before the label is created, because clearing the scene would take the label with
    // it.
    Reset();
    label = SceneObject::Create("txtTitle")->AddComponent<plat::ui::Text>();
  }
  ~UtilUiTest() override { Reset(); }
  static void Reset() {
    LangProxy::SetLookup(nullptr);
    plat::Scene::Current().Clear();
    ResetAllSingletonsForTests();
  }
  // A language table in a map, installed as the text source.
  void Table(std::vector<std::pair<std::string, std::string>> rows) {
    table = std::move(rows);
    // The lambda holds this and reads the table at call time, so the destructor has to remove it
    // before the fixture's members go. Rows are searched in order and the first match wins; an
    // unknown key comes back as itself.
    LangProxy::SetLookup([this](const std::string& key) -> const std::string& {
      for (const auto& [k, v] : table)
        if (k == key) return v;
      return key;
    });
  }
  std::vector<std::pair<std::string, std::string>> table;
  plat::ui::Text* label = nullptr;
  plat::LogCapture log;
};

TEST_F(UtilUiTest, SetTextShowsTheKeysTextAndFollowsALanguageChange) {
  Util::SetText(label, "Hello");  // no language service yet: the key itself
  EXPECT_EQ(label->text(), "Hello");
  Table({{"Hello", "Hi there"}});
  Util::SetText(label, "Hello");
  EXPECT_EQ(label->text(), "Hi there");
  auto* proxy = label->sceneObject().GetComponent<LangProxy>();
  ASSERT_NE(proxy, nullptr);
  EXPECT_TRUE(proxy->isBind);
  EXPECT_EQ(proxy->key, "Hello");

  Table({{"Hello", "Bonjour"}});
  Send::SendMsg(SendType::LangChange);
  EXPECT_EQ(label->text(), "Bonjour");

  Util::SetText(nullptr, "Hello");  // no label: nothing, no crash
}

TEST_F(UtilUiTest, SetTextFormatFillsItsArgumentsAndKeepsThemForALanguageChange) {
  Table({{"Got", "You got {0} coins in {1}!"}});
  Util::SetTextFormat(label, "Got", {"1.5K", "Back"});
  EXPECT_EQ(label->text(), "You got 1.5K coins in Back!");
  Table({{"Got", "{1}: +{0}"}});
  Send::SendMsg(SendType::LangChange);
  EXPECT_EQ(label->text(), "Back: +1.5K");

  // The plain variant on the same label drops the arguments (one binder per label).
  Util::SetText(label, "Got");
  EXPECT_EQ(label->text(), "{1}: +{0}");
  EXPECT_TRUE(label->sceneObject().GetComponent<LangProxy>()->args.empty());

  // A text whose braces do not match its arguments shows as it stands, with an error.
  Table({{"Broken", "Only {3} left"}});
  Util::SetTextFormat(label, "Broken", {"x"});
  EXPECT_EQ(label->text(), "Only {3} left");
  EXPECT_TRUE(log.Contains(plat::LogLevel::Error, "text of key \"Broken\" cannot be formatted"));
}

TEST_F(UtilUiTest, SetSpriteLoadsFromTheAtlasFolder) {
  TempAssetRoot assets;
  const std::vector<unsigned char> rgba(6 * 4 * 4, 200);
  // stb's writer creates no folders, so this empty file puts the path in place first and the image
  // then overwrites it.
  assets.Write("Atlas/UI/Back_Icon.png", "");
  ASSERT_TRUE(stbi_write_png((assets.path() + "/Atlas/UI/Back_Icon.png").c_str(), 6, 4, 4, rgba.data(), 6 * 4));
  SceneObject* icon = SceneObject::Create("icon");
  auto* rt = icon->AddComponent<plat::ui::RectTransform>();
  rt->sizeDelta = {100, 100};
  auto* image = icon->AddComponent<plat::ui::Image>();

  Util::SetSprite(image, "Back_Icon", "UI", false);
  ASSERT_NE(image->sprite(), nullptr);
  EXPECT_EQ(image->sprite()->width, 6);
  EXPECT_EQ(rt->sizeDelta, glm::vec2(100, 100));
  // The last argument chooses whether the rect takes the sprite's size: with false it stayed 100
  // by 100, with true it becomes 6 by 4.
  Util::SetSprite(image, "Back_Icon", "UI", true);
  EXPECT_EQ(rt->sizeDelta, glm::vec2(6, 4));

  Util::SetSprite(image, "Face_Icon", "UI", true);
  EXPECT_EQ(image->sprite(), nullptr);  // set even when missing
  EXPECT_TRUE(log.Contains(plat::LogLevel::Error, "Load_UISprite: sprite = Atlas/UI/Face_Icon, failed!"));
  EXPECT_TRUE(log.Contains(plat::LogLevel::Error, "Sprite is null UI/Face_Icon"));
  Util::SetSprite(nullptr, "Back_Icon", "UI", true);
}

}  // namespace
