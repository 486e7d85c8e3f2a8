/*
 * Places the camera rig for the idle and treatment views and, during treatment, turns drags into
 * camera offsets and pinches or wheel notches into zoom steps. The pose goes on the rig, the drag
 * on the camera's local position and the zoom through the lens, so the three can change
 * separately. Camera and rig are kept as handles, which HasCamera resolves into the raw pointers
 * used elsewhere. The armed flags carry a gesture across frames and are dropped on a pose change
 * or outside treatment.
 */
#include "presentation/CameraViewMgr.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <glm/geometric.hpp>

#include "frame/assets/LocalAssetMgr.h"
#include "frame/util/ToolMgr.h"
#include "frame/util/Util.h"
#include "platform/log/Log.h"
#include "platform/resources/Prefab.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiRoot.h"
#include "presentation/CustomerViewMgr.h"
#include "presentation/PresentationHooks.h"
#include "presentation/TreatFraming.h"
#include "simulation/BattleMgr.h"

namespace {
using Pose = CameraViewMgr::Pose;

// A row's position is used only when there are no pin points; otherwise FramedTreatPose keeps the
// angles and computes a position.
constexpr Pose kFacePoses[5] = {
    {{0.0f, 1.8f, 0.2f}, 65.0f, 0.0f},
    {{0.0f, 1.8f, 0.442f}, 79.43f, 0.0f},
    {{-0.29f, 1.8f, 0.24f}, 65.0f, 37.888f},
    {{0.176f, 1.843f, 0.391f}, 74.103f, -32.587f},
    {{-0.558f, 1.676f, 0.246f}, 50.365f, 55.264f},
};
// The last two look from the feet end, as the others do: from the head end the head would fill
// the foreground.
constexpr Pose kBackPoses[5] = {
    {{0.0f, 2.1f, -0.22f}, 63.5f, 0.0f},
    {{-0.065f, 2.213f, 0.188f}, 82.041f, 18.014f},
    {{0.295f, 2.1f, -0.199f}, 63.5f, -25.82f},
    {{-0.18f, 2.177f, 0.211f}, 79.389f, 36.589f},
    {{0.485f, 2.1f, -0.112f}, 63.5f, -40.652f},
};

// Below the lower bound gives the lower bound, else above the upper gives the upper.
float ClampTo(float value, float lower, float upper) {
  // The lower bound is tested first, so crossed bounds still have a defined result, unlike
  // std::clamp: 0 with lower 1 and upper -1 gives 1.
  if (value < lower) return lower;
  if (value > upper) return upper;
  return value;
}

// A finger landing or lifting can change which touches come first, so a spacing measured earlier
// no longer compares.
bool Resets(plat::TouchPhase phase) {
  return phase == plat::TouchPhase::Began || phase == plat::TouchPhase::Ended || phase == plat::TouchPhase::Canceled;
}

plat::Transform* TransformOf(const plat::Handle<plat::SceneObject>& h) {
  plat::SceneObject* o = h.get();
  return o ? &o->transform() : nullptr;
}
}  // namespace

const Pose& CameraViewMgr::TreatPose(::SceneType type, int k) {
  // k counts from 1 and is clamped, so 0 picks the first row and 9 the last.
  const int i = std::clamp(k, 1, 5) - 1;
  return type == ::SceneType::Face ? kFacePoses[i] : kBackPoses[i];
}

CameraViewMgr::Pose CameraViewMgr::FramedTreatPose(::SceneType type, int k, std::span<const glm::vec3> points,
                                                   glm::vec2 screenPx) {
  Pose pose = TreatPose(type, k);
  if (points.empty()) return pose;
  // The pin points cover the middle of the back and the front of the face; spread about their
  // centre, they stand for the whole back or face around them.
  const float spread = type == ::SceneType::Face ? kFaceSpread : kBackSpread;
  glm::vec3 centre(0.0f);
  for (const glm::vec3& p : points) centre += p / static_cast<float>(points.size());
  std::vector<glm::vec3> framed;
  framed.reserve(points.size());
  // Points at x 1 and 3 have their centre at 2; a spread of 1.5 would move them to 0.5 and 3.5.
  for (const glm::vec3& p : points) framed.push_back(centre + (p - centre) * spread);
  const float aspect = screenPx.y > 0.0f ? screenPx.x / screenPx.y : 1.0f;
  // The rotation uses the same pitch, yaw and zero roll that SetRigPose applies, so the framing
  // holds for the view actually shown.
  pose.position = treat_framing::FramePoints(framed, plat::QuatFromEuler({pose.pitch, pose.yaw, 0.0f}), kTreatFov,
                                             aspect, treat_framing::TreatArea(screenPx));
  return pose;
}

namespace {
// Where the lying customer of this treatment takes needles, in the world.
std::vector<glm::vec3> TreatPinPoints() {
  // An empty result is valid: the caller then gets the table's pose unchanged.
  std::vector<glm::vec3> points;
  CustomerTreatView* view = CustomerViewMgr::Instance().customerTreatView.get();
  CustomerDataProxy* proxy = view ? view->dataProxy.get() : nullptr;
  if (!proxy) return points;
  for (const auto& pin : proxy->GetNeedleObjList())
    if (const plat::SceneObject* p = pin.get()) points.push_back(p->transform().position());
  return points;
}
}  // namespace

void CameraViewMgr::Init() {
  // A main camera that already exists is used as it is; the rig prefab is loaded only when there
  // is none.
  if (!plat::Camera::Main()) {
    if (auto rig = LocalAssetMgr::Load_Prefab(kRigAsset)) plat::Instantiate(*rig, nullptr);
  }
  plat::Camera* camera = plat::Camera::Main();
  if (!camera) {
    plat::Log::Error(std::string("CameraViewMgr: no main camera, and the rig prefabs/") + kRigAsset +
                     " gave none; the view stays where it is");
  } else {
    camera_ = camera->HandleAs(camera);
    lens_.Attach(camera_);
    plat::SceneObject* rig = camera->sceneObject().parent();
    if (!rig) {
      plat::Log::Error("CameraViewMgr: the main camera " + camera->sceneObject().name() +
                       " has no rig (parent); poses and drag are off");
    } else {
      rig_ = rig->handle();
      for (auto [name, slot] : {std::pair{"MaxPoint", &max_}, std::pair{"MinPoint", &min_}}) {
        if (plat::SceneObject* point = Util::GetChildControl<plat::SceneObject>(rig, name)) *slot = point->handle();
        else plat::Log::Error("CameraViewMgr: the camera rig " + rig->name() + " has no \"" + name + "\"; drag is off");
      }
    }
  }
  HasCamera();
  InitMsg();
}

// Call this before using the raw pointers. True promises only the camera: the rig and the two
// limit points may still be null and are checked where they are used.
bool CameraViewMgr::HasCamera() {
  mainCamera = camera_.get();
  if (!mainCamera) {
    traCamera = traCameraParent = traMaxPoint = traMinPoint = nullptr;
    return false;
  }
  traCamera = &mainCamera->transform();
  traCameraParent = TransformOf(rig_);
  traMaxPoint = TransformOf(max_);
  traMinPoint = TransformOf(min_);
  return true;
}

void CameraViewMgr::InitMsg() {
  Send::RegisterMsg(SendType::ChangeScnen, BroadcastCallBack::Bind<&CameraViewMgr::OnChangeScnen>(this));
}

void CameraViewMgr::ClearMsg() {
  Send::UnregisterMsg(SendType::ChangeScnen, BroadcastCallBack::Bind<&CameraViewMgr::OnChangeScnen>(this));
}

// Resetting the lens to its own zoom layer stops its tweens and removes a pulse while keeping the
// zoom reached so far.
void CameraViewMgr::Clear() {
  ClearMsg();
  // The lens's tweens call back into this manager.
  lens_.Reset(lens_.fieldOfView());
}

void CameraViewMgr::OnChangeScnen(const Payload&) { ChangeCameraIdle(); }

// One open window still lets input through; a second one blocks it.
bool CameraViewMgr::TakesInput() { return PresentationHooks::OpenWindowCount() <= 1; }

void CameraViewMgr::Updata() {
  if (BattleMgr::Instance().battleState != BattleState::Treat) {
    // Disarming here means a gesture begun before treatment cannot carry on into it.
    dragArmed_ = pinchArmed_ = false;
    return;
  }
  MoveCamera();
  PhoneZoomCamer();
}

void CameraViewMgr::SetRigPose(const Pose& pose) {
  if (!traCameraParent) return;
  traCameraParent->SetPosition(pose.position);
  traCameraParent->SetEulerAngles(glm::vec3(pose.pitch, pose.yaw, 0.0f));
}

void CameraViewMgr::ChangeCameraIdle() {
  if (!HasCamera()) return;
  // A zoom step still running would take the view off its pose again.
  plat::Tweens::Kill(mainCamera);
  lens_.Reset(kIdleFov);
  SetRigPose(kIdlePose);
  traCamera->SetLocalPosition(glm::vec3(0.0f));
  dragArmed_ = pinchArmed_ = false;
}

void CameraViewMgr::ChangeCameraTreat() {
  if (!HasCamera()) return;
  // Framing places the rig as if the camera sat exactly on it, so any drag offset has to go.
  traCamera->SetLocalPosition(glm::vec3(0.0f));
  plat::Tweens::Kill(mainCamera);
  // This must be the field of view FramedTreatPose calculates with, or the points would not fit as
  // planned.
  lens_.Reset(kTreatFov);
  const int k = ToolMgr::Instance().RangeWithMax(1, 5);
  const glm::ivec2 screen = plat::ui::UiRoot::ScreenSize();
  const std::vector<glm::vec3> pins = TreatPinPoints();
  SetRigPose(FramedTreatPose(BattleMgr::Instance().GetCurrentBattleInfo().sceneType, k, pins, glm::vec2(screen)));
  dragArmed_ = pinchArmed_ = false;
}

void CameraViewMgr::MoveCamera() {
  if (!HasCamera() || !TakesInput()) {
    dragArmed_ = false;
    return;
  }
  if (plat::Input::touchCount() > 1) return;  // a pinch; the drag goes on after it
  const bool onWorld = plat::ui::UiInput::pointerOwner() == plat::ui::UiInput::Owner::World;
  if (plat::Input::GetPointerDown()) {
    dragArmed_ = onWorld;
    firstInput = plat::Input::pointerPosition();
    lastPos = traCamera->localPosition();
  }
  // Once released or off the world, the drag stays off until a new press arms it.
  if (!plat::Input::GetPointer() || !onWorld) dragArmed_ = false;
  if (!dragArmed_ || !traMaxPoint || !traMinPoint) return;

  const glm::vec2 delta = plat::Input::pointerPosition() - firstInput;
  const glm::vec3 max = traMaxPoint->localPosition();
  const glm::vec3 min = traMinPoint->localPosition();
  glm::vec3 pos;
  // The bounds are swapped on x: MaxPoint holds the smaller x and MinPoint the larger, while on y
  // MinPoint is the lower. Offsets count from the press, not the last frame: from x 0, a speed of
  // 0.01 and 50 pixels right give -0.5 before clamping.
  pos.x = ClampTo(lastPos.x - speed * delta.x, max.x, min.x);
  pos.y = ClampTo(lastPos.y - speed * delta.y, min.y, max.y);
  pos.z = lastPos.z;
  traCamera->SetLocalPosition(pos);
}

void CameraViewMgr::PhoneZoomCamer() {
  const int count = plat::Input::touchCount();
  if (count < 2 || !TakesInput() || !HasCamera()) {
    pinchArmed_ = false;
    return;
  }
  const plat::Touch t0 = plat::Input::GetTouch(0);
  const plat::Touch t1 = plat::Input::GetTouch(1);
  // Every touch is checked, not just the first two, and the reference spacing is retaken without
  // zooming in that frame.
  for (int i = 0; i < count; ++i)
    if (Resets(plat::Input::GetTouch(i).phase)) {
      lastTouch1 = t0;
      lastTouch2 = t1;
      pinchArmed_ = true;
      return;
    }
  if (!pinchArmed_) return;  // the fingers were down before the camera took input
  const float dRef = glm::distance(lastTouch1.position, lastTouch2.position);
  const float dNow = glm::distance(t0.position, t1.position);
  // The reference is the spacing at the last reset, not the previous frame's. Fingers going from
  // 200 to 150 apart give 50, which widens the view; going to 260 narrows it.
  ChangeOrthSize(dRef - dNow > 0.0f);
  // Moves the drag's start to the present finger and camera position, so a drag that resumes after
  // the pinch does not jump back.
  firstInput = t0.position;
  lastPos = traCamera->localPosition();
}

void CameraViewMgr::WheelZoom(int notches) {
  if (BattleMgr::Instance().battleState != BattleState::Treat || !TakesInput()) return;
  // The sign gives the direction and the count stops at ten: -3 makes three widening steps, 25
  // makes ten narrowing ones.
  for (int i = 0; i < std::min(std::abs(notches), 10); ++i) ChangeOrthSize(notches < 0);
}

void CameraViewMgr::ChangeOrthSize(bool add) {
  if (!mainCamera) return;
  // Steps from the lens's zoom layer rather than the camera's own value, so a running pulse does
  // not leak into the target.
  const float target = std::clamp(lens_.fieldOfView() + (add ? kZoomStep : -kZoomStep), kMinFov, kMaxFov);
  plat::Tween::FieldOfView(&lens_, target, kZoomSeconds);
}

void CameraViewMgr::Pulse() {
  // Neither the battle state nor open windows are tested, so a pulse also plays outside treatment.
  if (HasCamera()) lens_.Pulse();
}
