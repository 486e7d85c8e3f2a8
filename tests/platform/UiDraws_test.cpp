/*
 * Exercises the UI drawing pass from scene tree to draw list: a test builds widgets under a
 * UiRoot, calls CollectUiDraws and compares the resulting entries with worked-out pixel values.
 * One fixture builds its tree in code, the other parses JSON into a prefab and instantiates it.
 * Both work on the process-wide current scene and screen size, so their constructors reset these
 * before creating objects. Expected positions are in pixels with y growing upward.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "platform/log/Log.h"
#include "platform/render/DrawList.h"
#include "platform/render/RenderStore.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/resources/Prefab.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiRoot.h"
#include "support/TempAssetRoot.h"
#include "support/UiTestTree.h"

#include "support/HeapCounter.h"

namespace {

using plat::DrawList;
using plat::SceneObject;
using plat::UiDraw;
using plat::ui::UiRoot;

// Provides three layers whose creation order (normal, tips, modal) differs from their sort order
// (0, 2, 1), so a pass that ignored sort order would give a different list.
class UiDrawsTest : public ::testing::Test {
 protected:
  UiDrawsTest() {
    plat::Scene::Current().Clear();
    // The size is static and one test changes it, so it is set again for each test. At 750 x 1334
    // one canvas unit is one pixel.
    UiRoot::SetScreenSize({750, 1334});
    root = uitest::Root();
    normal = uitest::Layer(root, "NormalPanel", 0);
    tips = uitest::Layer(root, "TipsPanel", 2);
    modal = uitest::Layer(root, "ModalPanel", 1);
  }
  ~UiDrawsTest() override { plat::Scene::Current().Clear(); }
  DrawList Collect() {
    DrawList list;
    plat::ui::CollectUiDraws(list);
    return list;
  }

  // These point into the current scene, which the destructor clears, so they must not outlive the
  // test.
  SceneObject* root = nullptr;
  SceneObject* normal = nullptr;
  SceneObject* tips = nullptr;
  SceneObject* modal = nullptr;
};

// The tip is created first but its layer sorts last, so its blue quad is expected at index 4.
// Within the normal layer, Child comes directly after Panel and before Sibling, which shows a
// depth-first walk.
TEST_F(UiDrawsTest, DrawOrderIsLayersThenParentsBeforeChildrenThenSiblings) {
  SceneObject* tip = uitest::Box(tips, "Tip", {10, 10});
  uitest::Paint(tip, {0, 0, 1, 1});
  SceneObject* panel = uitest::Box(normal, "Panel", {100, 100});
  uitest::Paint(panel, {1, 0, 0, 1});
  uitest::Paint(uitest::Box(panel, "Child", {10, 10}), {1, 1, 0, 1});
  uitest::Paint(uitest::Box(normal, "Sibling", {10, 10}), {1, 0, 1, 1});
  uitest::Paint(uitest::Box(modal, "Dialog", {10, 10}), {0, 1, 0, 1});
  const DrawList list = Collect();
  // An ASSERT rather than an EXPECT, because the loop below indexes five entries.
  ASSERT_EQ(list.ui.size(), 5u);
  const std::vector<glm::vec4> colours = {{1, 0, 0, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  const std::vector<int> layers = {0, 0, 0, 1, 2};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    EXPECT_EQ(list.ui[i].color, colours[i]) << i;
    EXPECT_EQ(list.ui[i].layer, layers[i]) << i;
  }
}

// Alpha is the graphic's own alpha times that of each fade group from it upward, including one on
// the same object. Panel gives 0.8 * 0.5 = 0.4 and Inner gives 1 * 0.5 * 0.5 = 0.25. The other
// four widgets must add no entry at all, not an entry with zero alpha.
TEST_F(UiDrawsTest, FadeGroupsMultiplyAndHiddenThingsDrawNothing) {
  SceneObject* panel = uitest::Box(normal, "Panel", {100, 100});
  panel->AddComponent<plat::ui::FadeGroup>()->SetAlpha(0.5f);
  uitest::Paint(panel, {1, 1, 1, 0.8f});
  SceneObject* inner = uitest::Box(panel, "Inner", {50, 50});
  inner->AddComponent<plat::ui::FadeGroup>()->SetAlpha(0.5f);
  uitest::Paint(inner);
  uitest::Paint(uitest::Box(normal, "Clear", {10, 10}), {1, 1, 1, 0});     // transparent
  // Switching off the object and switching off just the component are separate paths, so each has
  // its own widget.
  uitest::Paint(uitest::Box(normal, "Off", {10, 10}))->sceneObject().SetActive(false);
  uitest::Paint(uitest::Box(normal, "Disabled", {10, 10}))->SetEnabled(false);
  uitest::Box(normal, "Empty", {10, 10})->AddComponent<plat::ui::Text>();  // no text
  const DrawList list = Collect();
  ASSERT_EQ(list.ui.size(), 2u);
  EXPECT_FLOAT_EQ(list.ui[0].color.a, 0.4f);
  EXPECT_FLOAT_EQ(list.ui[1].color.a, 0.25f);
}

TEST_F(UiDrawsTest, ImageAndTextFieldsScaleWithTheScreen) {
  SceneObject* face = uitest::Box(normal, "Face", {200, 100}, {0, -100});
  auto* img = uitest::Paint(face, {0.5f, 0.5f, 1, 1});
  img->cornerRadius = 20;
  img->fillMethod = plat::ui::FillMethod::Horizontal;
  img->SetFillAmount(1.5f);  // clamped
  auto* shadow = face->AddComponent<plat::ui::Shadow>();
  shadow->color = {0, 0, 0, 0.5f};
  shadow->distance = {0, -8};
  SceneObject* label = uitest::Box(normal, "Label", {300, 60}, {0, 100});
  auto* text = label->AddComponent<plat::ui::Text>();
  text->SetText("1.5K");
  text->fontSize = 40;
  text->align = plat::TextAlign::Right;
  text->outline = {0, 0, 0, 1};
  label->AddComponent<plat::ui::Shadow>()->distance = {2, -2};

  // Changed after the tree is built, so collecting has to use the new size. 1500 / 750 and 2668 /
  // 1334 both give a scale of 2, which applies to positions, corner radius, shadow distance and
  // font size alike.
  UiRoot::SetScreenSize({1500, 2668});
  const DrawList list = Collect();
  ASSERT_EQ(list.ui.size(), 3u);  // the quad, the text's shadow copy, the text
  const UiDraw& q = list.ui[0];
  EXPECT_EQ(q.kind, UiDraw::Kind::Quad);
  // The screen centre is (750, 1334). The offset of -100 units becomes -200 pixels, and the half
  // size of 100 x 50 units becomes 200 x 100, so the quad spans (550, 1034) to (950, 1234).
  EXPECT_EQ(q.min, glm::vec2(750 - 200, 1334 - 200 - 100));
  EXPECT_EQ(q.max, glm::vec2(750 + 200, 1334 - 200 + 100));
  EXPECT_FLOAT_EQ(q.cornerRadius, 40);
  EXPECT_EQ(q.fill, UiDraw::Fill::Horizontal);
  EXPECT_FLOAT_EQ(q.fillAmount, 1.0f);
  // A quad carries its shadow in its own entry, while a text's shadow is a separate entry placed
  // before the text so that it lies underneath.
  EXPECT_EQ(q.shadowOffset, glm::vec2(0, -16));
  EXPECT_FLOAT_EQ(q.shadowColor.a, 0.5f);
  EXPECT_FALSE(q.texture);

  const UiDraw& under = list.ui[1];
  const UiDraw& t = list.ui[2];
  EXPECT_EQ(t.kind, UiDraw::Kind::Text);
  EXPECT_EQ(t.text, "1.5K");
  // Comparing addresses proves no copy was made. The entry therefore depends on the component's
  // string staying alive and unchanged while the list is in use.
  EXPECT_EQ(t.text.data(), text->text().data());  // a view of the label's own string
  EXPECT_FLOAT_EQ(t.fontPx, 80);
  EXPECT_EQ(t.align, plat::TextAlign::Right);
  EXPECT_EQ(t.outline, glm::vec4(0, 0, 0, 1));
  EXPECT_EQ(under.kind, UiDraw::Kind::Text);
  // The distance (2, -2) doubled by the screen scale. The copy has no outline even though the
  // label does.
  EXPECT_EQ(under.min - t.min, glm::vec2(4, -4));
  EXPECT_EQ(under.outline.a, 0.0f);
}

// The rectangle is reported unrotated, with the angle beside it. A bounding box of the turned
// shape would be about 300 * cos 30 + 100 * sin 30 = 310 wide instead of 300.
TEST_F(UiDrawsTest, RotatedRectanglesKeepTheirSizeAndReportTheTurn) {
  SceneObject* light = uitest::Box(normal, "Light", {300, 100});
  uitest::Paint(light);
  light->transform().SetLocalEulerAngles({0, 0, 30});
  const DrawList list = Collect();
  ASSERT_EQ(list.ui.size(), 1u);
  EXPECT_NEAR(list.ui[0].max.x - list.ui[0].min.x, 300, 1e-3f);
  EXPECT_NEAR(list.ui[0].rotationDeg, 30, 1e-3f);
}

TEST_F(UiDrawsTest, ASteadyFrameAllocatesNothing) {
  for (int i = 0; i < 40; ++i) {
    SceneObject* row = uitest::Box(i % 2 ? normal : modal, "Row" + std::to_string(i), {300, 40}, {0, i * 10.0f});
    uitest::Paint(row)->cornerRadius = 8;
    row->AddComponent<plat::ui::Shadow>();
    row->AddComponent<plat::ui::Button>();
    SceneObject* label = uitest::Box(row, "Label", {280, 40});
    label->AddComponent<plat::ui::Text>()->SetText("Needle " + std::to_string(i));
  }
  // Reused across frames, since a fresh list would have to allocate its storage again.
  DrawList list;
  plat::ui::CollectUiDraws(list);  // the first frame sizes the buffers
  list.Clear();
  plat::ui::CollectUiDraws(list);
  const std::size_t count = list.ui.size();
  // Counting starts here, after the tree and two warm-up frames, so nothing that allocates by
  // design may move below this line.
  const heap_counter::Since since;
  for (int frame = 0; frame < 5; ++frame) {
    list.Clear();
    plat::ui::CollectUiDraws(list);
    root->GetComponent<UiRoot>()->Raycast({375, 667});
  }
  EXPECT_EQ(since.allocations(), 0);
  EXPECT_EQ(list.ui.size(), count);
  // Each of the 40 rows yields a quad and a text. The row's shadow travels inside the quad and
  // adds no entry.
  EXPECT_EQ(count, 40u * 2u);
}

// Components read from assets.
class UiAssetTest : public ::testing::Test {
 protected:
  UiAssetTest() {
    plat::Scene::Current().Clear();
    UiRoot::SetScreenSize({750, 1334});
    // Parsing looks component types up in this registry, so they must be registered before Parse
    // is called.
    plat::ui::RegisterUiComponents(registry);
  }
  ~UiAssetTest() override { plat::Scene::Current().Clear(); }
  std::shared_ptr<const plat::Prefab> Parse(const std::string& text) {
    return plat::Prefab::Parse(text, "ui/Test.json", registry);
  }
  plat::ComponentRegistry registry;
  TempAssetRoot assets;
};

TEST_F(UiAssetTest, ATreeOfWidgetsFromJson) {
  const std::vector<unsigned char> rgba(4 * 6 * 4, 255);
  const std::string png = assets.path() + "/Atlas/UI/Coin.png";
  assets.Write("Atlas/UI/Coin.png", "");
  // stbi_write_png creates no directories, so the path must exist beforehand; it then replaces the
  // empty file. The last argument is the row stride, 6 pixels * 4 bytes = 24.
  ASSERT_TRUE(stbi_write_png(png.c_str(), 6, 4, 4, rgba.data(), 6 * 4));
  auto prefab = Parse(R"({
    "name": "UIRoot", "components": [{"type": "UiRoot"}],
    "children": [{
      "name": "NormalPanel", "components": [{"type": "RectTransform", "anchor": "stretch"},
                                            {"type": "CanvasLayer", "sortOrder": 0}],
      "children": [{
        "name": "Bar", "position": [0, -10, 0],
        "components": [{"type": "RectTransform", "anchor": "top-stretch", "pivot": [0.5, 1], "size": [-20, 100]},
                       {"type": "Image", "color": "#808AB9FF", "cornerRadius": 24, "sprite": "Atlas/UI/Coin"},
                       {"type": "Shadow", "color": "#6E78A6FF", "distance": [0, -6]},
                       {"type": "Button", "pressScale": 0.9}],
        "children": [{"name": "txtPrice",
                      "components": [{"type": "RectTransform", "anchor": "stretch", "offsetMin": [10, 0], "offsetMax": [-10, 0]},
                                     {"type": "Text", "text": "Free", "fontSize": 44, "align": "left",
                                      "color": [1, 1, 1], "outline": "#00000080"}]}]
      }]
    }]
  })");
  ASSERT_NE(prefab, nullptr);
  SceneObject* root = plat::Instantiate(*prefab, nullptr);
  DrawList list;
  plat::ui::CollectUiDraws(list);
  ASSERT_EQ(list.ui.size(), 2u);
  const UiDraw& bar = list.ui[0];
  // With top-stretch, a width of -20 means 20 less than the parent: 750 - 20 = 730, centred from x
  // = 10 to 740. The pivot at the top edge and the position of -10 put the top at 1324, and the
  // height of 100 puts the bottom at 1224.
  EXPECT_EQ(bar.min, glm::vec2(10, 1334 - 10 - 100));
  EXPECT_EQ(bar.max, glm::vec2(740, 1334 - 10));
  EXPECT_NEAR(bar.color.r, 0x80 / 255.0f, 1e-6f);
  EXPECT_TRUE(bar.texture);
  // The image is 6 wide and 4 high, so this would also catch swapped dimensions.
  EXPECT_EQ(plat::RenderStore::Main().Texture(bar.texture)->width, 6);
  EXPECT_FLOAT_EQ(bar.cornerRadius, 24);
  EXPECT_NEAR(bar.shadowColor.g, 0x78 / 255.0f, 1e-6f);
  const UiDraw& price = list.ui[1];
  EXPECT_EQ(price.text, "Free");
  // The offsets inset the label by 10 on the left and right of the bar, giving x from 20 to 730,
  // with the bar's full height.
  EXPECT_EQ(price.min, glm::vec2(20, 1334 - 110));
  EXPECT_EQ(price.max, glm::vec2(730, 1334 - 10));
  EXPECT_EQ(price.align, plat::TextAlign::Left);
  EXPECT_NEAR(price.outline.a, 0x80 / 255.0f, 1e-6f);
  EXPECT_FLOAT_EQ(root->Find("NormalPanel/Bar")->GetComponent<plat::ui::Button>()->pressScale, 0.9f);
}

TEST_F(UiAssetTest, BadParametersFailTheAssetWithTheirPlace) {
  struct Case {
    const char* component;
    const char* error;
  };
  // The expected errors are matched as fragments, so several entries list just the part that
  // identifies the problem.
  const std::vector<Case> cases = {
      {R"({"type": "Image", "colour": "#FFFFFFFF"})", "Image: unexpected parameter \"colour\""},
      {R"({"type": "Image", "color": "#FFF"})", "Image: \"color\": expected \"#RRGGBBAA\" or \"#RRGGBB\""},
      {R"({"type": "Image", "color": "#GGFFFFFF"})", "Image: \"color\""},
      {R"({"type": "Image", "fill": "diagonal"})", "\"fill\": expected one of \"none\", \"horizontal\""},
      {R"({"type": "Image", "sprite": "Atlas/UI/Nope"})", "Image: \"sprite\": no sprite at \"Atlas/UI/Nope\""},
      {R"({"type": "Text", "fontSize": "big"})", "Text: \"fontSize\": expected a number"},
      {R"({"type": "RectTransform", "anchor": "middle"})", "unknown preset \"middle\""},
      {R"({"type": "RectTransform", "anchor": [0.5, 1], "anchorMin": [0, 0]})", "give either \"anchor\""},
      {R"({"type": "RectTransform", "size": [1, 2, 3]})", "\"size\": expected an array of 2 numbers"},
      {R"({"type": "Button", "interactable": 1})", "Button: \"interactable\": expected true or false"},
      {R"({"type": "CanvasLayer", "sortOrder": 1.5})", "\"sortOrder\": expected a whole number"},
      {R"({"type": "UiCamera", "fov": 60})", "UiCamera: unexpected parameter \"fov\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    // A new capture per case keeps a message logged for an earlier entry from satisfying a later
    // one.
    plat::LogCapture log;
    // The component is the sole array element, which is why the log is expected to name
    // components[0].
    EXPECT_EQ(Parse(std::string(R"({"name": "W", "components": [)") + c.component + "]}"), nullptr);
    EXPECT_TRUE(log.Contains(plat::LogLevel::Error, c.error));
    EXPECT_TRUE(log.Contains("ui/Test.json: components[0]"));
  }
}

}  // namespace
