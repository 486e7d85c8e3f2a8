/*
 * Checks that one draw call gathers the scene, then the effects, then the UI into a draw list and
 * hands it to the renderer. The collectors live in a static registry, so the fixture empties it
 * and the scene around each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/FrameDraw.h"
#include "frame/bus/Singleton.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace {
struct FrameDrawing : ::testing::Test {
  void SetUp() override {
    plat::Scene::Current().Clear();
    FrameDraw::ClearCollectors();
  }
  void TearDown() override {
    plat::Scene::Current().Clear();
    FrameDraw::ClearCollectors();
  }
};
}  // namespace

TEST_F(FrameDrawing, TheSceneComesFirstThenEffectsThenTheUiWhateverTheOrderOfAdding) {
  plat::SceneObject* cam = plat::SceneObject::Create("Main Camera");
  cam->AddComponent<plat::Camera>();
  plat::SceneObject* bed = plat::SceneObject::Create("Bed");
  // The one mesh of the scene: the effects collector counts it, which gives "fx1".
  bed->AddComponent<plat::MeshRenderer>()->mesh = plat::MeshId{1, 1};
  std::string order;
  FrameDraw::AddCollector(DrawStage::Ui, [&](plat::DrawList& l) {
    // Each collector logs what earlier ones left behind. "ui1" for the billboards proves that the
    // effects ran first although they were added later, and the final "ui1" that collectors of one
    // stage keep their order of adding.
    order += "ui" + std::to_string(l.billboards.size()) + " ";
    l.ui.emplace_back();
  });
  FrameDraw::AddCollector(DrawStage::Effects, [&](plat::DrawList& l) {
    order += "fx" + std::to_string(l.meshes.size()) + " ";
    l.billboards.emplace_back();
  });
  FrameDraw::AddCollector(DrawStage::Ui, [&](plat::DrawList& l) { order += "ui" + std::to_string(l.ui.size()); });

  plat::DrawList list;
  // A reused list must be emptied by the draw, or old texts would pile up.
  list.worldTexts.emplace_back();  // last frame's leftovers
  plat::NullRenderer renderer;
  FrameDraw::Draw(renderer, list, 750, 1334);
  EXPECT_EQ(order, "fx1 ui1 ui1");
  EXPECT_EQ(list.viewport, glm::ivec2(750, 1334));
  EXPECT_TRUE(list.camera.valid);
  EXPECT_TRUE(list.worldTexts.empty());
  EXPECT_EQ(renderer.frames(), 1);
}

TEST_F(FrameDrawing, CollectorsGoWithTheTestReset) {
  FrameDraw::AddCollector(DrawStage::Effects, [](plat::DrawList&) {});
  EXPECT_EQ(FrameDraw::collectorCount(), 1u);
  // The registry has to take part in the general reset, since its collectors may refer to objects
  // of a finished test.
  ResetAllSingletonsForTests();
  EXPECT_EQ(FrameDraw::collectorCount(), 0u);
}
