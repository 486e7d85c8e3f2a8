// What the HUD's texts look like once drawn: the shipped layout laid out at phone and window
// sizes, its texts placed by the renderer's own text layout with the UI font.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../ui/HudTestFixture.h"
#include "frame/tables/RefUnits.h"
#include "platform/gles/GlyphAtlas.h"
#include "platform/gles/UiPlan.h"
#include "platform/render/DrawList.h"

namespace {

using plat::ui::UiRect;
using plat::ui::UiRoot;

class HudTextFitTest : public HudTest {
 protected:
  static void SetUpTestSuite() {
    atlas = new plat::GlyphAtlas();
    std::string error;
    ASSERT_TRUE(atlas->Load(plat::GlyphAtlas::DefaultFontFile(), error)) << error;
  }
  static void TearDownTestSuite() {
    delete atlas;
    atlas = nullptr;
  }
  ~HudTextFitTest() override { UiRoot::SetScreenSize({750, 1334}); }

  // The ink of a label as the renderer draws it, in screen pixels, with its outline or without.
  UiRect Drawn(const plat::ui::Text* label, bool withOutline = true) {
    list.Clear();
    plat::ui::CollectUiDraws(list);
    UiRect rect;
    EXPECT_TRUE(UiRoot::Main()->ScreenRect(const_cast<plat::SceneObject&>(label->sceneObject()), rect));
    for (const plat::UiDraw& d : list.ui) {
      if (d.kind != plat::UiDraw::Kind::Text || d.text != label->text() || d.outline.a <= 0.0f) continue;
      if (glm::distance(d.min, rect.min) > 0.5f || glm::distance(d.max, rect.max) > 0.5f) continue;
      const float px = plat::UiPlanner::TextPx(d, *atlas);
      std::vector<plat::PlacedGlyph> glyphs;
      plat::LayoutText(*atlas, d.text, px, d.min, d.max, d.align, glyphs);
      UiRect ink{glm::vec2(1e9f), glm::vec2(-1e9f)};
      for (const auto& g : glyphs) {
        ink.min = glm::min(ink.min, g.min);
        ink.max = glm::max(ink.max, g.max);
      }
      const float outline = withOutline ? plat::UiPlanner::OutlinePx(d, px) : 0.0f;
      ink.min -= glm::vec2(outline);
      ink.max += glm::vec2(outline);
      return ink;
    }
    ADD_FAILURE() << "no drawn text \"" << label->text() << "\" at " << label->sceneObject().name();
    return {};
  }
  UiRect Rect(plat::SceneObject* obj) {
    UiRect r;
    EXPECT_TRUE(obj && UiRoot::Main()->ScreenRect(*obj, r));
    return r;
  }
  // The widest amount the money notation writes: three digits and a decimal, or two and two,
  // before the widest unit of the table.
  static std::string WidestPrice() {
    std::string widest = "999.99aa";
    for (const auto& [id, row] : RefUnits::cacheMap)
      for (const std::string& s : {"999.9" + row.Part, "99.99" + row.Part})
        if (Width(s) > Width(widest)) widest = s;
    return widest;
  }
  static float Width(const std::string& s) {
    std::vector<plat::PlacedGlyph> glyphs;
    plat::LayoutText(*atlas, s, 100.0f, {0, 0}, {0, 100}, plat::TextAlign::Left, glyphs);
    return glyphs.empty() ? 0.0f : glyphs.back().max.x - glyphs.front().min.x;
  }

  static inline plat::GlyphAtlas* atlas = nullptr;
  plat::DrawList list;
};

}  // namespace

TEST_F(HudTextFitTest, TheWidestPriceStaysClearOfTheCoinAndInsideTheCard) {
  const std::string widest = WidestPrice();
  struct Card {
    plat::SceneObject* group;
    plat::ui::Text* price;
  };
  const Card cards[] = {{hud->objAddNeedle, hud->txtAddNeedleMoney},
                        {hud->objMergeNeedle, hud->txtMergeNeedleMoney},
                        {hud->objUpProfit, hud->txtUpProfitMoney}};
  for (const glm::ivec2 screen : {glm::ivec2(450, 800), glm::ivec2(1080, 1920), glm::ivec2(800, 600)}) {
    UiRoot::SetScreenSize(screen);
    ShowPanel(BattleState::Treat);
    hud->objMergeNeedle->SetActive(true);
    for (const std::string& text : {widest, std::string("999.99aa"), std::string("117.9K")}) {
      for (const Card& card : cards) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y << " " << card.group->name() << " \""
                                        << text << "\"");
        ASSERT_NE(card.price, nullptr);
        plat::SceneObject* coin = card.group->Find("imgBG/imgCoin");
        ASSERT_NE(coin, nullptr);
        card.price->SetText(text);
        const UiRect ink = Drawn(card.price);
        const UiRect icon = Rect(coin);
        const UiRect face = Rect(card.group->Find("imgBG"));
        EXPECT_GE(ink.min.x, icon.max.x) << "the price runs into the coin";
        EXPECT_LE(ink.max.x, face.max.x) << "the price runs off the card";
        // Shrunk to fit, still a readable price.
        EXPECT_GE(ink.max.y - ink.min.y, 0.35f * (face.max.y - face.min.y) * 0.5f);
      }
    }
  }
}

TEST_F(HudTextFitTest, ALandscapeWindowKeepsTheHudReadable) {
  UiRoot::SetScreenSize({800, 600});
  Advance(0.5f);  // the HUD's fade-in
  hud->txtMoney->SetText("1234");
  const UiRect ink = Drawn(hud->txtMoney, false);
  EXPECT_GE(ink.max.y - ink.min.y, 18.0f) << "the money label is too small to read";
  // The HUD is a centred column: the room shows on both sides of it.
  const UiRect top = Rect(hud->objTop);
  EXPECT_NEAR(top.center().x, 400.0f, 1.0f);
  EXPECT_LT(top.max.x - top.min.x, 600.0f);
}
