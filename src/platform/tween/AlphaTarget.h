#pragma once

namespace plat {

// Anything with an opacity a fade tween can drive (text labels, images, fade groups).
// When the implementer is also a Component, fades on it stop by themselves once it is destroyed.
class AlphaTarget {
 public:
  virtual ~AlphaTarget() = default;
  virtual float alpha() const = 0;
  virtual void SetAlpha(float a) = 0;
};

}  // namespace plat
