/*
 * Checks the camera's projection between world and viewport, the choice of the main camera,
 * zooming by tween and building a camera from JSON. Viewport points run from 0 to 1 across the
 * screen with the depth in world units as z. The screen aspect is shared by all cameras, so the
 * fixture fixes it at 0.5 to keep the expected numbers simple and sets 450/800 again afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/tween/Tweens.h"

using plat::Camera;
using plat::SceneObject;

namespace {

struct CameraTest : ::testing::Test {
  void SetUp() override { Camera::SetScreenAspect(0.5f); }
  void TearDown() override {
    plat::Scene::Current().Clear();
    Camera::SetScreenAspect(450.0f / 800.0f);
  }
};

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(CameraTest, WorldToViewportFollowsTheLeftHandedConventions) {
  SceneObject* rig = SceneObject::Create("Rig");
  rig->transform().SetPosition({1, 2, 3});
  auto* cam = rig->AddComponent<Camera>();
  cam->SetFieldOfView(90.0f);  // tan(45) = 1: the edge of the view at distance d is d up, d/2 across
  struct Case {
    const char* what;
    glm::vec3 world;
    // At depth 5 the view reaches 5 up and 2.5 across. A point 1.25 to the right is half way to
    // that edge, so x = 0.5 + 0.5 * 1.25 / 2.5 = 0.75.
    glm::vec3 viewport;
  } cases[] = {
      {"straight ahead", {1, 2, 8}, {0.5f, 0.5f, 5}},
      {"the top edge", {1, 7, 8}, {0.5f, 1.0f, 5}},
      {"half way to the right edge (+x is right)", {2.25f, 2, 8}, {0.75f, 0.5f, 5}},
      {"left and down", {-0.25f, -0.5f, 8}, {0.25f, 0.25f, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectNear(cam->WorldToViewportPoint(c.world), c.viewport);
    // The way back needs the depth in z, since x and y alone give only a direction.
    ExpectNear(cam->ViewportToWorldPoint(c.viewport), c.world);
  }
  EXPECT_LT(cam->WorldToViewportPoint({1, 2, 0}).z, 0.0f) << "behind the camera";

  // Turned 90 degrees about y, the camera looks down +x and its right is -z.
  rig->transform().SetEulerAngles({0, 90, 0});
  ExpectNear(cam->WorldToViewportPoint({6, 2, 3}), {0.5f, 0.5f, 5});
  EXPECT_GT(cam->WorldToViewportPoint({6, 2, 2}).x, 0.5f);
  // Pitched down 90 degrees it looks at the floor; +z of the world is then up on the screen.
  rig->transform().SetEulerAngles({90, 0, 0});
  ExpectNear(cam->WorldToViewportPoint({1, -3, 3}), {0.5f, 0.5f, 5});
  EXPECT_GT(cam->WorldToViewportPoint({1, -3, 4}).y, 0.5f);
}

TEST_F(CameraTest, TheMainCameraIsTheFirstActiveOneMarkedMain) {
  EXPECT_EQ(Camera::Main(), nullptr);
  SceneObject* ui = SceneObject::Create("UiCamera");
  ui->AddComponent<Camera>()->isMain = false;
  SceneObject* rig = SceneObject::Create("Rig");
  SceneObject* aside = SceneObject::Create("Aside", rig);
  aside->AddComponent<Camera>()->isMain = false;
  auto* main = SceneObject::Create("Main Camera", rig)->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), main) << "a camera that is not main hides no main one next to it";
  // Switching off the parent is enough to rule out the camera below it, just as disabling the
  // camera itself is further down.
  rig->SetActive(false);
  EXPECT_EQ(Camera::Main(), nullptr);
  rig->SetActive(true);
  main->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraTest, ZoomTweensDriveTheFieldOfView) {
  plat::Time::ResetForTests();
  plat::Tweens::ResetForTests();
  auto* cam = SceneObject::Create("Cam")->AddComponent<Camera>();
  cam->SetFieldOfView(40.0f);
  plat::Tween::FieldOfView(cam, 20.0f, 0.25f);
  // 20 frames of 1/60 s make about 0.33 s, past the 0.25 s of the tween, so it has reached its end
  // value.
  for (int i = 0; i < 20; ++i) {
    plat::Time::BeginFrame(1.0f / 60);
    plat::Tweens::Update();
  }
  EXPECT_FLOAT_EQ(cam->fieldOfView(), 20.0f);
  // The field of view is the full vertical angle, so the matrix holds 1 / tan of half of it, 10
  // degrees.
  EXPECT_NEAR(cam->ProjectionMatrix()[1][1], 1.0f / std::tan(glm::radians(10.0f)), 1e-4f);
  cam->SetFieldOfView(-5.0f);
  EXPECT_FLOAT_EQ(cam->fieldOfView(), 20.0f) << "nonsense is refused";
  plat::Tweens::ResetForTests();
}

TEST_F(CameraTest, AssetsCanCarryACamera) {
  plat::ComponentRegistry reg;
  plat::RegisterCameraComponent(reg);
  std::string error;
  auto c = reg.Build("Camera", nlohmann::json::parse(R"({"fieldOfView": 40, "nearClip": 0.05, "main": false})"), error);
  ASSERT_TRUE(c) << error;
  auto* cam = dynamic_cast<Camera*>(c.get());
  EXPECT_FLOAT_EQ(cam->fieldOfView(), 40.0f);
  EXPECT_FLOAT_EQ(cam->nearClip, 0.05f);
  EXPECT_FALSE(cam->isMain);
  // One fault per text: an angle out of range, a near plane beyond the far one, an unknown key and
  // a number where a bool belongs.
  for (const char* bad : {R"({"fieldOfView": 200})", R"({"nearClip": 5, "farClip": 1})", R"({"zoom": 1})", R"({"main": 1})"}) {
    EXPECT_FALSE(reg.Build("Camera", nlohmann::json::parse(bad), error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
