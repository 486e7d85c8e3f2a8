#pragma once
#include <glm/vec2.hpp>

#include "platform/tween/TweenHandle.h"

namespace plat::ui {

class RectTransform;

// Moves a rectangle's anchored position (so a move planned for one screen size still ends
// where the layout means on another). Keyed by the rectangle's scene object, like the
// transform tweens: Tweens::Kill(object) stops it. Fades take Image, Text and FadeGroup as they
// are (Tween::Fade), scales the object (Tween::Scale).
TweenHandle MoveAnchored(RectTransform* rect, glm::vec2 to, float duration);

}  // namespace plat::ui
