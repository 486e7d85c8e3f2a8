/*
 * Appends one draw entry for a non-empty text with some opacity, at its object's position. The
 * component is in the live list from Awake until it is destroyed, which is how the draw phase
 * finds it.
 */
#include "platform/fx/WorldText.h"

#include <cmath>

#include "platform/fx/EffectLists.h"
#include "platform/scene/SceneObject.h"

namespace plat {

WorldText::WorldText(std::string text, float height, const glm::vec4& color, const glm::vec4& outline)
    : text_(std::move(text)), height_(height), color_(color), outline_(outline) {}

WorldText::~WorldText() { fx_detail::LiveWorldTexts().Remove(this); }

void WorldText::Awake() { fx_detail::LiveWorldTexts().Add(this); }

void WorldText::OnDestroy() { fx_detail::LiveWorldTexts().Remove(this); }

void WorldText::AppendDraws(DrawList& list) const {
  if (text_.empty() || color_.a <= 0.0f) return;
  const Transform& t = transform();
  WorldTextDraw d;
  d.text = text_;
  d.position = t.position();
  // The absolute value keeps a mirrored, negative scale from turning the height negative.
  d.height = height_ * std::fabs(t.lossyScale().y);
  d.color = color_;
  // An outline alpha of 1 on text at 0.5 is drawn at 0.5.
  d.outline = glm::vec4(glm::vec3(outline_), outline_.a * color_.a);
  list.worldTexts.push_back(d);
}

}  // namespace plat
