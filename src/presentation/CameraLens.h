#pragma once
#include "platform/render/Camera.h"
#include "platform/scene/Handle.h"
#include "platform/tween/FovTarget.h"

// The main camera's field of view as two layers: the player's zoom, which zoom tweens drive
// through this lens, and a short narrowing pulse on top of it. Each leaves the other alone, so a
// pulse during a pinch ends on the pinch's field of view, and the zoom never inherits a pulse.
// A field of view set on the camera by anyone else becomes the zoom layer.
class CameraLens final : public plat::FovTarget {
 public:
  static constexpr float kPulseDepth = 0.02f;   // share of the field of view taken off at the peak
  static constexpr float kPulseSeconds = 0.15f;  // in and back out, on game time

  void Attach(const plat::Handle<plat::Camera>& camera);
  // Kills the zoom and pulse tweens and shows `degrees`.
  void Reset(float degrees);
  // Narrows and restores the view once; a pulse asked for during one is absorbed by it.
  void Pulse();
  bool IsPulsing() const;

  // The zoom layer.
  float fieldOfView() const override;
  void SetFieldOfView(float degrees) override;

 private:
  void Adopt() const;
  void Apply();
  void SetPulse(float share);

  plat::Handle<plat::Camera> camera_;
  mutable float zoom_ = 0.0f;
  mutable float written_ = -1.0f;  // what the lens last gave the camera
  float pulse_ = 0.0f;
  // The pulse's tweens are tagged apart from the lens, so a zoom step never ends a pulse and a
  // pulse never ends a zoom.
  char pulseKey_ = 0;
};
