/*
 * Checks how language tables are loaded, how labels follow a change of language and what is logged
 * for a bad table. Init reads lang/en.json, either the shipped one or one that a test has written
 * to a temporary asset root beforehand. The lookup, the scene and the singletons are shared by the
 * whole process, so the fixture resets them both before and after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "frame/bus/Send.h"
#include "frame/bus/Singleton.h"
#include "frame/util/LangProxy.h"
#include "frame/util/Util.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Text.h"
#include "services/LanguageMgr.h"
#include "support/TempAssetRoot.h"

namespace {

class LanguageMgrTest : public ::testing::Test {
 protected:
  LanguageMgrTest() { Reset(); }
  ~LanguageMgrTest() override { Reset(); }
  // The lookup is cleared before the singletons, so that it cannot lead to one that is already
  // gone. Static, and also called between the cases of a single test.
  static void Reset() {
    LangProxy::SetLookup(nullptr);
    plat::Scene::Current().Clear();
    ResetAllSingletonsForTests();
  }
  static plat::ui::Text* Label() { return plat::SceneObject::Create("txtTitle")->AddComponent<plat::ui::Text>(); }
  plat::LogCapture log;
};

TEST_F(LanguageMgrTest, TheShippedTableGivesTheNoAdTipAFriendlyText) {
  LanguageMgr::Instance().Init();
  EXPECT_EQ(log.Count(plat::LogLevel::Error), 0);
  const std::string& text = LanguageMgr::Instance().GetText("No Ad Ready!");
  EXPECT_TRUE(LanguageMgr::Instance().HasText("No Ad Ready!"));
  EXPECT_NE(text, "No Ad Ready!");
  EXPECT_GT(text.size(), 10u);
  // What the tip window does with it.
  plat::ui::Text* label = Label();
  Util::SetTextFormat(label, "No Ad Ready!", {});
  EXPECT_EQ(label->text(), text);
  EXPECT_EQ(LanguageMgr::Instance().GetText("Not a key"), "Not a key");
}

TEST_F(LanguageMgrTest, ASwitchOfLanguageReappliesBoundLabels) {
  TempAssetRoot assets;
  assets.Write("lang/en.json", R"({"Hello": "Hello!", "Coins": "{0} coins"})");
  assets.Write("lang/de.json", R"({"Hello": "Hallo!", "Coins": "{0} Münzen"})");
  LanguageMgr::Instance().Init();
  plat::ui::Text* hello = Label();
  plat::ui::Text* coins = Label();
  plat::ui::Text* fixed = Label();
  Util::SetText(hello, "Hello");
  // The binding keeps the arguments as well as the key: after the switch \"{0} Münzen\" is filled
  // with the same 15, with no further call on the label.
  Util::SetTextFormat(coins, "Coins", {"15"});
  fixed->SetText("not bound");
  EXPECT_EQ(coins->text(), "15 coins");

  LanguageMgr::Instance().SetLanguage("de");
  EXPECT_EQ(LanguageMgr::Instance().language(), "de");
  EXPECT_EQ(hello->text(), "Hallo!");
  EXPECT_EQ(coins->text(), "15 Münzen");
  EXPECT_EQ(fixed->text(), "not bound");

  // A language without a table keeps the texts there are.
  LanguageMgr::Instance().SetLanguage("xx");
  EXPECT_EQ(LanguageMgr::Instance().language(), "de");
  EXPECT_EQ(hello->text(), "Hallo!");
  EXPECT_TRUE(log.Contains(plat::LogLevel::Error, "Failed LangTable from lang/xx.json"));
}

TEST_F(LanguageMgrTest, BadTablesAreReportedWithTheirFile) {
  struct Case {
    std::string text;
    const char* error;
  };
  // Columns count from 1. In the first text the comma is column 15 and the brace after it, where a
  // key should follow, is column 16; in the second, 1e999 starts at column 11 and is too large for
  // a double. The 300 nested arrays exceed the limit of 256.
  const Case cases[] = {
      {R"({"Hello": "Hi",})", "lang/en.json: line 1, column 16: syntax error"},
      {R"({"Hello": 1e999})", "lang/en.json: line 1, column 11: number overflow"},
      {std::string(300, '[') + std::string(300, ']'), "lang/en.json: objects and arrays nested deeper than 256"},
      {R"(["Hello"])", "lang/en.json: expected one object of key: text"},
      {R"({"Hello": 5})", "lang/en.json: \"Hello\": expected a text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Reset();
    TempAssetRoot assets;
    assets.Write("lang/en.json", c.text);
    // A new capture for each case, so an error from an earlier one cannot satisfy the check.
    plat::LogCapture capture;
    LanguageMgr::Instance().Init();
    EXPECT_TRUE(capture.Contains(plat::LogLevel::Error, c.error));
    // In the first case \"Hi\" was already read before the error, so a table that fails is dropped
    // whole.
    EXPECT_EQ(LanguageMgr::Instance().GetText("Hello"), "Hello");  // keys show as themselves
  }
}

}  // namespace
