#pragma once
#include <memory>
#include <string>

#include "platform/render/RenderIds.h"
#include "platform/resources/Sprite.h"
#include "platform/ui/Graphic.h"

namespace plat::ui {

enum class FillMethod : unsigned char { None, Horizontal, Vertical, Radial };

// A coloured rectangle, with a sprite stretched over it when it has one (the sprite's pixels are
// multiplied by the colour). Fill shows only part of it: from the left, from the bottom, or
// clockwise from the top.
class Image final : public Graphic {
 public:
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1.0f;   // 0..1
  float cornerRadius = 0.0f; // canvas units

  // Nothing clears it (a plain coloured rectangle).
  void SetSprite(std::shared_ptr<const Sprite> sprite);
  const Sprite* sprite() const { return sprite_.get(); }
  // The render store's id of the sprite, added on first use and again after the store was reset.
  TextureId texture() const;
  // Sizes the rectangle to the sprite's pixels, one canvas unit each.
  void SetNativeSize();
  void SetFillAmount(float amount);

  std::string TypeName() const override { return "Image"; }

 private:
  std::shared_ptr<const Sprite> sprite_;
  mutable TextureId texture_;
};

}  // namespace plat::ui
