#pragma once
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

#include "platform/render/DrawList.h"
#include "platform/ui/Graphic.h"

namespace plat::ui {

// A text label laid out inside its object's rectangle, centred vertically.
class Text final : public Graphic {
 public:
  Text() { raycastTarget = false; }

  float fontSize = 36.0f;  // canvas units of one line
  TextAlign align = TextAlign::Center;
  bool bold = true;
  glm::vec4 outline{0.0f};  // alpha 0: none
  // Shrinks to the rectangle's width instead of spilling out of it (prices, amounts).
  bool fit = false;

  const std::string& text() const { return text_; }
  // Keeps the buffer: changing a label to a text no longer than before allocates nothing.
  void SetText(std::string_view t) { text_.assign(t.data(), t.size()); }

  std::string TypeName() const override { return "Text"; }

 private:
  std::string text_;
};

}  // namespace plat::ui
