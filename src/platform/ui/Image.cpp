#include "platform/ui/Image.h"

#include <algorithm>
#include <unordered_map>

#include "platform/render/RenderStore.h"
#include "platform/scene/SceneObject.h"

namespace plat::ui {

namespace {
// One texture per decoded sprite, however many images show it. The store keeps the sprite
// alive, so a pointer in this map cannot be reused by another sprite while its entry is valid.
TextureId SharedTexture(const std::shared_ptr<const Sprite>& sprite) {
  static std::unordered_map<const Sprite*, TextureId> ids;
  RenderStore& store = RenderStore::Main();
  auto it = ids.find(sprite.get());
  if (it != ids.end() && store.Texture(it->second) == sprite.get()) return it->second;
  const TextureId id = store.AddTexture(sprite);
  ids[sprite.get()] = id;
  return id;
}
}  // namespace

void Image::SetSprite(std::shared_ptr<const Sprite> sprite) {
  sprite_ = std::move(sprite);
  texture_ = {};
}

TextureId Image::texture() const {
  if (!sprite_) return {};
  if (!texture_ || RenderStore::Main().Texture(texture_) != sprite_.get()) texture_ = SharedTexture(sprite_);
  return texture_;
}

void Image::SetNativeSize() {
  if (!sprite_) return;
  const glm::vec2 size(static_cast<float>(sprite_->width), static_cast<float>(sprite_->height));
  RectTransform* rt = rectTransform();
  if (!rt) {
    // No rectangle of its own yet: one of exactly the sprite's size, centred.
    rt = sceneObject().AddComponent<RectTransform>();
    rt->sizeDelta = size;
    return;
  }
  rt->SetSize(size);
}

void Image::SetFillAmount(float amount) { fillAmount = std::clamp(amount, 0.0f, 1.0f); }

}  // namespace plat::ui
