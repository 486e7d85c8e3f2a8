#include "presentation/CameraLens.h"

#include "platform/tween/Tween.h"
#include "platform/tween/Tweens.h"

void CameraLens::Attach(const plat::Handle<plat::Camera>& camera) {
  camera_ = camera;
  written_ = -1.0f;
}

void CameraLens::Adopt() const {
  const plat::Camera* c = camera_.get();
  if (c && c->fieldOfView() != written_) {
    zoom_ = c->fieldOfView();
    written_ = zoom_;
  }
}

void CameraLens::Apply() {
  plat::Camera* c = camera_.get();
  if (!c) return;
  // Exactly the zoom layer whenever no pulse is on, so a pulse leaves no trace.
  c->SetFieldOfView(pulse_ == 0.0f ? zoom_ : zoom_ * (1.0f - pulse_));
  written_ = c->fieldOfView();
}

float CameraLens::fieldOfView() const {
  Adopt();
  return zoom_;
}

void CameraLens::SetFieldOfView(float degrees) {
  Adopt();
  zoom_ = degrees;
  Apply();
}

void CameraLens::SetPulse(float share) {
  Adopt();
  pulse_ = share;
  Apply();
}

void CameraLens::Reset(float degrees) {
  plat::Tweens::Kill(this);
  plat::Tweens::Kill(&pulseKey_);
  pulse_ = 0.0f;
  zoom_ = degrees;
  written_ = -1.0f;
  Apply();
}

bool CameraLens::IsPulsing() const { return plat::Tweens::IsTweening(&pulseKey_); }

void CameraLens::Pulse() {
  if (!camera_.get() || IsPulsing()) return;
  // 0 → 1 → 0 as a parabola: its ends are exactly no pulse, its peak the full depth.
  plat::Tween::Float(nullptr, [this](float t) { SetPulse(kPulseDepth * 4.0f * t * (1.0f - t)); }, 1.0f, kPulseSeconds)
      .SetEase(plat::Ease::Linear)
      .SetTarget(&pulseKey_)
      .OnComplete([this] { SetPulse(0.0f); });
}
