// The camera: its poses, the drag within the rig's bounds and the pinch zoom, fed through the
// input state as the front end feeds it.
#include <algorithm>
#include <map>
#include <set>

#include <glm/geometric.hpp>

#include <filesystem>

#include "platform/input/Input.h"
#include "platform/loop/FrameLoop.h"
#include "platform/render/Camera.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiRoot.h"
#include "presentation/CameraViewMgr.h"
#include "presentation/CustomerDataProxy.h"
#include "presentation/CustomerTreatView.h"
#include "presentation/CustomerViewMgr.h"
#include "presentation/PresentationHooks.h"
#include "support/SimFixture.h"
#include "support/TempAssetRoot.h"

namespace {

using Owner = plat::ui::UiInput::Owner;

bool Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) { return glm::distance(a, b) < eps; }

// The drag bounds of the rig asset: x from -1 ("MaxPoint") to 1 ("MinPoint"), y from -1
// ("MinPoint") to 1 ("MaxPoint").
constexpr const char* kRig = R"({"name": "CameraRig", "position": [5, 5, 5], "children": [
    {"name": "Main Camera", "components": [{"type": "Camera", "fieldOfView": 55}]},
    {"name": "MaxPoint", "position": [-1, 1, 0]},
    {"name": "MinPoint", "position": [1, -1, 0]}]})";

class CameraViewTest : public SimFixture {
 protected:
  CameraViewTest() {
    plat::RegisterCameraComponent(plat::ComponentRegistry::Main());
    assets.Write("prefabs/Main/CameraRig.json", kRig);
    PresentationHooks::Get().openWindowCount = [this] { return windows; };
    BootSimulation();
  }

  static CameraViewMgr& Cam() { return CameraViewMgr::Instance(); }
  static plat::Camera& Camera() { return *Cam().mainCamera; }
  static glm::vec3 Local() { return Cam().traCamera->localPosition(); }
  static void Treat() { BattleMgr::Instance().ChangeBattleState(BattleState::Treat); }

  // One frame: the input fed since the last one, the camera's tick, then tweens and the rest.
  static void Frame() {
    plat::Input::BeginFrame();
    Cam().Updata();
    plat::FrameLoop::RunFrame(1.0f / 60);
    plat::Input::EndFrame();
    plat::ui::UiInput::BeginFrame();
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // The primary pointer, with the UI routing the front end does (no widgets: the world gets it).
  static void Press(float x, float y) {
    plat::Input::PointerDown(x, y);
    plat::ui::UiInput::Press(x, y);
  }
  static void MoveTo(float x, float y) {
    plat::Input::PointerMove(x, y);
    plat::ui::UiInput::Move({x, y});
  }
  static void Release(float x, float y) {
    plat::Input::PointerUp(x, y);
    plat::ui::UiInput::Release(x, y);
  }
  static void DragBy(float dx, float dy) {
    Press(100, 100);
    Frame();
    MoveTo(100 + dx, 100 + dy);
    Frame();
    Release(100 + dx, 100 + dy);
    Frame();
  }

  TempAssetRoot assets;
  int windows = 1;
};

TEST_F(CameraViewTest, InitTakesTheRigAssetOnlyWhenTheSceneHasNoMainCamera) {
  Cam().Init();
  ASSERT_NE(Cam().mainCamera, nullptr);
  EXPECT_EQ(Cam().traCameraParent->sceneObject().name(), "CameraRig");
  EXPECT_EQ(Cam().traMaxPoint->localPosition(), glm::vec3(-1, 1, 0));
  EXPECT_EQ(Cam().traMinPoint->localPosition(), glm::vec3(1, -1, 0));
  // Not moved by Init.
  EXPECT_EQ(Cam().traCameraParent->position(), glm::vec3(5));
  EXPECT_EQ(Camera().fieldOfView(), 55.0f);

  ResetAllSingletonsForTests();
  BootSimulation();
  Cam().Init();  // the rig of the scene is found again, no second one is made
  int rigs = 0;
  for (std::size_t i = 0; i < plat::Scene::Current().rootCount(); ++i)
    rigs += plat::Scene::Current().root(i)->name() == "CameraRig";
  EXPECT_EQ(rigs, 1);
}

TEST_F(CameraViewTest, WithoutCameraOrRigEverythingIsLoggedAndHarmless) {
  std::filesystem::remove(std::filesystem::path(assets.path()) / "prefabs/Main/CameraRig.json");
  Cam().Init();
  EXPECT_TRUE(log.Contains(plat::LogLevel::Error, "Main/CameraRig"));
  EXPECT_EQ(Cam().mainCamera, nullptr);
  Cam().ChangeCameraIdle();
  Cam().ChangeCameraTreat();
  Treat();
  Press(10, 10);
  Frames(2);
}

class CameraPoseTest : public CameraViewTest {
 protected:
  CameraPoseTest() { Cam().Init(); }
};

TEST_F(CameraPoseTest, WaitingRoomPoseIsFixedAndUndoesDragAndZoom) {
  Treat();
  Cam().ChangeCameraTreat();
  DragBy(500, 500);
  ASSERT_NE(Local(), glm::vec3(0));
  plat::Tween::FieldOfView(&Camera(), 21, 0.5f);  // a zoom step still running
  Frame();

  Cam().ChangeCameraIdle();
  Frames(40);
  EXPECT_EQ(Camera().fieldOfView(), 40.0f);
  EXPECT_TRUE(Near(Cam().traCameraParent->position(), {-3, 1.8f, -0.48f}));
  EXPECT_TRUE(Near(Cam().traCameraParent->eulerAngles(), {20, 75, 0}, 1e-3f));
  EXPECT_EQ(Local(), glm::vec3(0));

  // A scene switch does the same.
  Cam().ChangeCameraTreat();
  Send::SendMsg(SendType::ChangeScnen, {2});
  EXPECT_EQ(Camera().fieldOfView(), 40.0f);
  EXPECT_TRUE(Near(Cam().traCameraParent->position(), {-3, 1.8f, -0.48f}));
}

TEST_F(CameraPoseTest, EachTreatmentDrawsOneOfTheFivePosesOfTheSceneType) {
  for (int scene : {1, 2}) {
    SCOPED_TRACE(scene);
    BattleMgr::Instance().ChangeBattle(scene);
    const ::SceneType type = scene == 1 ? ::SceneType::Back : ::SceneType::Face;
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
      DragBy(300, 0);
      Cam().ChangeCameraTreat();
      EXPECT_EQ(Local(), glm::vec3(0));
      EXPECT_EQ(Camera().fieldOfView(), 30.0f);
      const glm::vec3 pos = Cam().traCameraParent->position();
      const glm::quat rot = Cam().traCameraParent->rotation();
      int match = 0;
      for (int k = 1; k <= 5; ++k) {
        const auto& p = CameraViewMgr::TreatPose(type, k);
        if (Near(pos, p.position) && std::abs(glm::dot(rot, plat::QuatFromEuler({p.pitch, p.yaw, 0}))) > 0.99999f)
          match = k;
      }
      ASSERT_NE(match, 0);
      seen.insert(match);
    }
    EXPECT_EQ(seen.size(), 5u);
  }
  // Two rows as the design gives them.
  const auto& face4 = CameraViewMgr::TreatPose(::SceneType::Face, 4);
  EXPECT_TRUE(Near(face4.position, {0.176f, 1.843f, 0.391f}));
  EXPECT_FLOAT_EQ(face4.pitch, 74.103f);
  EXPECT_FLOAT_EQ(face4.yaw, -32.587f);
  // The back's last two look from the feet end, where the head stays in the background.
  const auto& back5 = CameraViewMgr::TreatPose(::SceneType::Back, 5);
  EXPECT_TRUE(Near(back5.position, {0.485f, 2.1f, -0.112f}));
  EXPECT_FLOAT_EQ(back5.pitch, 63.5f);
  EXPECT_FLOAT_EQ(back5.yaw, -40.652f);
  for (int k = 1; k <= 5; ++k) {
    const auto& p = CameraViewMgr::TreatPose(::SceneType::Back, k);
    EXPECT_GT((plat::QuatFromEuler({p.pitch, p.yaw, 0}) * glm::vec3(0, 0, 1)).z, 0.0f) << "back pose " << k;
  }
}

TEST_F(CameraPoseTest, ATreatmentPoseFramesThePinPointsOfTheLyingCustomerOnTheBed) {
  // A lying face customer with four pin points on a tilted square, as the customer views keep it.
  plat::SceneObject* model = plat::SceneObject::Create("Sleep_Test");
  model->AddComponent<CustomerDataProxy>(::SceneType::Face);
  plat::SceneObject* at = model;
  for (const char* bone : {"ROOT", "TP", "TP Pelvis", "TP Spine", "TP Spine1", "TP Spine2", "TP Neck", "TP Head", "Pin point"})
    at = plat::SceneObject::Create(bone, at);
  const glm::vec3 corners[] = {{-0.1f, 0.8f, 0.5f}, {0.1f, 0.8f, 0.5f}, {-0.1f, 0.85f, 0.7f}, {0.1f, 0.85f, 0.7f}};
  std::vector<glm::vec3> pins;
  for (int i = 0; i < 4; ++i) {
    plat::SceneObject* pin = plat::SceneObject::Create("Pin point " + std::to_string(i + 1), at);
    pin->transform().SetPosition(corners[i]);
    pins.push_back(corners[i]);
  }
  BattleMgr::Instance().ChangeBattle(2);
  CustomerViewMgr::Instance().customerTreatView = std::make_unique<CustomerTreatView>(model);
  plat::ui::UiRoot::SetScreenSize({450, 800});

  std::set<int> seen;
  for (int i = 0; i < 60; ++i) {
    Cam().ChangeCameraTreat();
    const glm::vec3 pos = Cam().traCameraParent->position();
    for (int k = 1; k <= 5; ++k) {
      const auto framed = CameraViewMgr::FramedTreatPose(::SceneType::Face, k, pins, {450, 800});
      if (Near(pos, framed.position) &&
          std::abs(glm::dot(Cam().traCameraParent->rotation(), plat::QuatFromEuler({framed.pitch, framed.yaw, 0}))) > 0.99999f)
        seen.insert(k);
    }
  }
  EXPECT_EQ(seen.size(), 5u) << "every pose framed, from the customer on the bed";
  // Without a lying customer the poses are the table's.
  CustomerViewMgr::Instance().customerTreatView.reset();
  Cam().ChangeCameraTreat();
  int table = 0;
  for (int k = 1; k <= 5; ++k) table += Near(Cam().traCameraParent->position(), CameraViewMgr::TreatPose(::SceneType::Face, k).position);
  EXPECT_EQ(table, 1);
}

TEST_F(CameraPoseTest, DragMovesAgainstTheFingerWithinTheRigBounds) {
  Treat();
  struct Case {
    float dx, dy;
    glm::vec3 expected;
  };
  const Case cases[] = {
      {1000, 0, {-0.4f, 0, 0}},    // 0.0004 per pixel, against the finger
      {-3750, 0, {1, 0, 0}},       // would be 1.5: upper bound "MinPoint"
      {7500, 0, {-1, 0, 0}},       // would be -3: lower bound "MaxPoint"
      {0, -1000, {0, 0.4f, 0}},
      {0, 5000, {0, -1, 0}},       // lower bound "MinPoint"
      {0, -5000, {0, 1, 0}},       // upper bound "MaxPoint"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    Cam().traCamera->SetLocalPosition({0, 0, 0.25f});
    DragBy(c.dx, c.dy);
    EXPECT_TRUE(Near(Local(), c.expected + glm::vec3(0, 0, 0.25f)));
  }
  // The next drag starts where the last one left the camera.
  Cam().traCamera->SetLocalPosition({0, 0, 0});
  DragBy(500, 0);
  DragBy(500, 0);
  EXPECT_TRUE(Near(Local(), {-0.4f, 0, 0}));
}

TEST_F(CameraPoseTest, ADragStartsOnlyFromAPressSeenWhileTheCameraTakesInput) {
  // Outside a treatment nothing moves, and a finger held into the treatment does not drag.
  Press(100, 100);
  Frame();
  MoveTo(600, 100);
  Frame();
  EXPECT_EQ(Local(), glm::vec3(0));
  Treat();
  MoveTo(900, 100);
  Frames(2);
  EXPECT_EQ(Local(), glm::vec3(0));
  Release(900, 100);
  Frame();

  // A dialog opens mid-drag: the view stops; closed again, the finger still down moves nothing.
  Press(100, 100);
  Frame();
  MoveTo(600, 100);
  Frame();
  const glm::vec3 dragged = Local();
  EXPECT_TRUE(Near(dragged, {-0.2f, 0, 0}));
  windows = 2;
  MoveTo(1100, 100);
  Frame();
  EXPECT_EQ(Local(), dragged);
  windows = 1;
  MoveTo(1600, 100);
  Frames(2);
  EXPECT_EQ(Local(), dragged);
  Release(1600, 100);
  Frame();

  // A press the UI routing did not give to the world drags nothing.
  plat::Input::PointerDown(100, 100);
  Frame();
  MoveTo(600, 100);
  Frame();
  EXPECT_EQ(Local(), dragged);
  plat::Input::PointerUp(600, 100);
  Frame();

  // A fresh press drags again.
  DragBy(-500, 0);
  EXPECT_TRUE(Near(Local(), dragged + glm::vec3(0.2f, 0, 0)));
}

class CameraPinchTest : public CameraPoseTest {
 protected:
  // Starts a new zoom step this frame?
  static bool StepsThisFrame() {
    plat::Input::BeginFrame();
    const std::size_t before = plat::Tweens::activeCount();
    Cam().Updata();
    const bool stepped = plat::Tweens::activeCount() > before;
    plat::FrameLoop::RunFrame(1.0f / 60);
    plat::Input::EndFrame();
    return stepped;
  }
  static void Fingers(float x0, float x1) {
    plat::Input::TouchMove(1, x0, 400);
    plat::Input::TouchMove(2, x1, 400);
  }
};

TEST_F(CameraPinchTest, PinchingInRaisesTheFieldOfViewAndSpreadingOrHoldingLowersIt) {
  Treat();
  Camera().SetFieldOfView(30);
  plat::Input::TouchBegin(1, 100, 400);
  plat::Input::TouchBegin(2, 300, 400);
  EXPECT_FALSE(StepsThisFrame());  // the reference is taken, no step
  for (int i = 0; i < 40; ++i) {
    Fingers(150, 250);  // closer than at the reference: zoom out
    EXPECT_TRUE(StepsThisFrame());
  }
  for (int i = 0; i < 80; ++i) {
    Fingers(150, 250);
    StepsThisFrame();
  }
  EXPECT_NEAR(Camera().fieldOfView(), 40.0f, 1e-3f);

  for (int i = 0; i < 120; ++i) {
    Fingers(50, 350);  // wider: zoom in, towards 20
    StepsThisFrame();
  }
  EXPECT_NEAR(Camera().fieldOfView(), 20.0f, 1e-3f);

  // A third finger, or a lifted one, resets the reference that frame, without a step.
  plat::Input::TouchBegin(3, 500, 500);
  EXPECT_FALSE(StepsThisFrame());
  Fingers(60, 340);  // measured from the new reference: closer, a step out
  EXPECT_TRUE(StepsThisFrame());
  plat::Input::TouchEnd(3, 500, 500);
  EXPECT_FALSE(StepsThisFrame());
  // A dialog stops the pinch.
  windows = 2;
  Fingers(150, 250);
  EXPECT_FALSE(StepsThisFrame());
}

// Game-time frames of 1/64 s, exact in binary, with the lowest field of view they showed.
float PulseFrames(int frames) {
  float lowest = CameraViewMgr::Instance().mainCamera->fieldOfView();
  for (int i = 0; i < frames; ++i) {
    plat::FrameLoop::RunFrame(1.0f / 64);
    lowest = std::min(lowest, CameraViewMgr::Instance().mainCamera->fieldOfView());
  }
  return lowest;
}

TEST_F(CameraPinchTest, APulseNarrowsTheViewTwoPercentAndEndsExactlyOnTheZoomOfThatMoment) {
  Treat();
  Camera().SetFieldOfView(30);
  // Twice in a row, and once more asked for again at its deepest: each back to exactly 30 by the
  // first frame at or past 0.15 s.
  for (bool again : {false, false, true}) {
    SCOPED_TRACE(again ? "asked for again during it" : "alone");
    Cam().Pulse();
    float lowest = PulseFrames(5);
    if (again) Cam().Pulse();
    lowest = std::min(lowest, PulseFrames(5));
    EXPECT_NEAR(lowest, 30.0f * 0.98f, 0.01f);
    EXPECT_EQ(Camera().fieldOfView(), 30.0f);
    PulseFrames(4);
    EXPECT_EQ(Camera().fieldOfView(), 30.0f);
  }
  // A zoom step started during a pulse, and a pulse started during a zoom step: each ends on the
  // step's field of view, not on a pulsed one.
  Cam().Pulse();
  PulseFrames(3);
  Cam().WheelZoom(-1);
  PulseFrames(20);
  EXPECT_EQ(Camera().fieldOfView(), 33.0f);
  Cam().WheelZoom(-1);
  PulseFrames(3);
  Cam().Pulse();
  PulseFrames(20);
  EXPECT_EQ(Camera().fieldOfView(), 36.0f);
  // Leaving the treatment ends a pulse on the waiting room's view.
  Cam().Pulse();
  PulseFrames(3);
  Cam().ChangeCameraIdle();
  PulseFrames(10);
  EXPECT_EQ(Camera().fieldOfView(), CameraViewMgr::kIdleFov);
}

TEST_F(CameraPinchTest, FingersAlreadyDownWhenTheTreatmentStartsDoNotZoom) {
  Camera().SetFieldOfView(30);
  plat::Input::TouchBegin(1, 100, 400);
  plat::Input::TouchBegin(2, 300, 400);
  EXPECT_FALSE(StepsThisFrame());
  Treat();
  for (int i = 0; i < 10; ++i) {
    Fingers(150 + i, 250 - i);
    EXPECT_FALSE(StepsThisFrame());
  }
  EXPECT_EQ(Camera().fieldOfView(), 30.0f);
  // A new finger renews the reference, and the pinch works from there.
  plat::Input::TouchBegin(3, 500, 500);
  EXPECT_FALSE(StepsThisFrame());
  plat::Input::TouchEnd(3, 500, 500);
  EXPECT_FALSE(StepsThisFrame());
  Fingers(170, 230);
  EXPECT_TRUE(StepsThisFrame());
}

}  // namespace
