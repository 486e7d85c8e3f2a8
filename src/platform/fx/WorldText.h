#pragma once
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

#include "platform/render/DrawList.h"
#include "platform/scene/Component.h"
#include "platform/tween/AlphaTarget.h"

namespace plat {

// A line of text at its object's world position, facing the camera (the rising income texts).
// Its height scales with the object's scale; the outline fades with the text.
class WorldText final : public Component, public AlphaTarget {
 public:
  explicit WorldText(std::string text = "", float height = 0.3f, const glm::vec4& color = glm::vec4(1.0f),
                     const glm::vec4& outline = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
  ~WorldText() override;

  const std::string& text() const { return text_; }
  void SetText(std::string_view text) { text_.assign(text.data(), text.size()); }
  const glm::vec4& color() const { return color_; }
  void SetColor(const glm::vec4& c) { color_ = c; }
  const glm::vec4& outline() const { return outline_; }
  void SetOutline(const glm::vec4& c) { outline_ = c; }
  float height() const { return height_; }
  void SetHeight(float h) { height_ = h; }
  float alpha() const override { return color_.a; }
  void SetAlpha(float a) override { color_.a = a; }

  void AppendDraws(DrawList& list) const;

  std::string TypeName() const override { return "WorldText"; }
  void Awake() override;
  void OnDestroy() override;

 private:
  std::string text_;
  float height_;
  glm::vec4 color_;
  glm::vec4 outline_;
};

}  // namespace plat
