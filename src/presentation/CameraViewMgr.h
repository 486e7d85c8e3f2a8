#pragma once
#include <span>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "frame/bus/Send.h"
#include "frame/bus/Singleton.h"
#include "frame/tables/SceneType.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"
#include "presentation/CameraLens.h"

// Poses the main camera's rig for the waiting room and the treatment, and lets the player drag
// and pinch the view during a treatment.
//
// The rig is the main camera's parent, with children "MaxPoint" and "MinPoint" bounding the
// drag. When the scene has no main camera, Init puts the rig asset "Main/CameraRig" at the top of
// the scene. The raw pointers below are null while there is no camera (logged once at Init).
//
// A drag, or a pinch, starts only from a press (a finger touching down) seen while the camera
// takes input (treatment, at most one window open, the press on the world, not on a widget): a
// finger already down when the treatment starts or a dialog closes never moves the view.
class CameraViewMgr : public Singleton<CameraViewMgr> {
 public:
  static constexpr const char* kRigAsset = "Main/CameraRig";
  static constexpr float kDragSpeed = 0.0004f;
  static constexpr float kIdleFov = 40.0f;
  static constexpr float kTreatFov = 30.0f;
  static constexpr float kMinFov = 20.0f;
  static constexpr float kMaxFov = 40.0f;
  static constexpr float kZoomStep = 3.0f;
  static constexpr float kZoomSeconds = 0.25f;
  // How far beyond its pin points a treatment pose shows the patient, as a factor of their spread.
  static constexpr float kBackSpread = 1.15f;
  static constexpr float kFaceSpread = 1.3f;

  struct Pose {
    glm::vec3 position;
    float pitch;
    float yaw;
  };
  static constexpr Pose kIdlePose{{-3.0f, 1.8f, -0.48f}, 20.0f, 75.0f};
  // The treatment poses of each scene type, k = 1 ... 5. Their turns are the views of a
  // treatment; their positions serve only when there is no lying customer to frame.
  static const Pose& TreatPose(::SceneType type, int k);
  // Pose k turned as in the table, placed so that every point (the lying customer's pin points)
  // shows between the HUD's top bar and its purchase tray on a screen of `screenPx` pixels, at the
  // treatment's field of view. The table's pose when there are no points.
  static Pose FramedTreatPose(::SceneType type, int k, std::span<const glm::vec3> points, glm::vec2 screenPx);

  plat::Camera* mainCamera = nullptr;
  plat::Transform* traCamera = nullptr;
  plat::Transform* traCameraParent = nullptr;
  plat::Transform* traMaxPoint = nullptr;
  plat::Transform* traMinPoint = nullptr;
  glm::vec3 lastPos{0.0f};
  glm::vec2 firstInput{0.0f};
  float speed = kDragSpeed;
  plat::Touch lastTouch1;
  plat::Touch lastTouch2;

  void Init();
  void InitMsg();
  void ClearMsg();
  void Clear();
  void Updata();
  void OnChangeScnen(const Payload& objs);
  void ChangeCameraIdle();
  void ChangeCameraTreat();
  // Desktop players have no pinch: each mouse-wheel notch is one zoom step, under the same rules
  // as a pinch frame (only in Treat, only with the HUD alone). Forward notches zoom in.
  void WheelZoom(int notches);
  // A short narrowing of the view and back (CameraLens), the merge's haptic stand-in. It rides on
  // any zoom step and ends on the view the zoom has then.
  void Pulse();

 private:
  void MoveCamera();
  void PhoneZoomCamer();
  void ChangeOrthSize(bool add);
  // The rig's pointers, nulled once the camera is gone.
  bool HasCamera();
  void SetRigPose(const Pose& pose);
  static bool TakesInput();

  CameraLens lens_;  // zoom steps and pulses reach the camera through it
  plat::Handle<plat::Camera> camera_;
  plat::Handle<plat::SceneObject> rig_;
  plat::Handle<plat::SceneObject> max_;
  plat::Handle<plat::SceneObject> min_;
  bool dragArmed_ = false;   // the pointer went down while input was taken
  bool pinchArmed_ = false;  // the pinch reference was taken while input was taken
};
