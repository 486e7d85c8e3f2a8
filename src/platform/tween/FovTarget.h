#pragma once

namespace plat {

// A camera's vertical field of view in degrees, for zoom tweens.
// When the implementer is also a Component, tweens on it stop by themselves once it is destroyed.
class FovTarget {
 public:
  virtual ~FovTarget() = default;
  virtual float fieldOfView() const = 0;
  virtual void SetFieldOfView(float degrees) = 0;
};

}  // namespace plat
