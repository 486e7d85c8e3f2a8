/*
 * Turns sizes, offsets and anchored positions into the fields and local position that layout works
 * from, and links a rectangle with the widgets on its object. The link can form from either side:
 * a waking rectangle collects the widgets already there, and a waking widget looks for a living
 * rectangle. Position and size math uses the anchor point and parent size of the last layout, both
 * zero until the first one.
 */
#include "platform/ui/RectTransform.h"

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Shadow.h"

namespace plat::ui {

void RectTransform::SetStretch() {
  anchorMin = glm::vec2(0.0f);
  anchorMax = glm::vec2(1.0f);
  sizeDelta = glm::vec2(0.0f);
}

glm::vec2 RectTransform::anchoredPosition() const {
  return glm::vec2(transform().localPosition()) - lastAnchorRef_;
}

void RectTransform::SetAnchoredPosition(glm::vec2 p) {
  glm::vec3 lp = transform().localPosition();
  lp.x = lastAnchorRef_.x + p.x;
  lp.y = lastAnchorRef_.y + p.y;
  transform().SetLocalPosition(lp);
}

// On a parent 750 wide, anchors 0 to 1 and a size of 700 give a sizeDelta of -50.
void RectTransform::SetSize(glm::vec2 size) { sizeDelta = size - (anchorMax - anchorMin) * parentSize_; }

void RectTransform::SetOffsets(glm::vec2 offsetMin, glm::vec2 offsetMax) {
  sizeDelta = offsetMax - offsetMin;
  // Reads the sizeDelta set just above, so the order matters: offsets 10 and -10 give -20, and a
  // pivot of 0.5 lands at 10 - 10 = 0.
  SetAnchoredPosition(offsetMin + sizeDelta * pivot);
}

void RectTransform::SetInitialOffsets(glm::vec2 offsetMin, glm::vec2 offsetMax) {
  sizeDelta = offsetMax - offsetMin;
  initialShift_ = offsetMin + sizeDelta * pivot;
}

void RectTransform::Awake() {
  SceneObject& obj = sceneObject();
  if (initialShift_ != glm::vec2(0.0f)) {
    glm::vec3 lp = transform().localPosition();
    transform().SetLocalPosition({lp.x + initialShift_.x, lp.y + initialShift_.y, lp.z});
    // Cleared so that the shift is added to the asset's position only once.
    initialShift_ = glm::vec2(0.0f);
  }
  for (const auto& c : obj.components()) {
    if (c.get() == this || !c->IsAlive()) continue;
    if (dynamic_cast<RectTransform*>(c.get())) {
      Log::Error("UI object \"" + obj.name() + "\" has a second RectTransform; the first one places it");
      return;
    }
  }
  for (const auto& c : obj.components())
    if (auto* w = dynamic_cast<Widget*>(c.get()); w && w->IsAlive() && !w->rt_) Link(w);
}

void RectTransform::OnDestroy() {
  // Widgets that outlive the rectangle must lose their pointer to it, or their own OnDestroy would
  // call Unlink on a dead object.
  for (Component* c : {static_cast<Component*>(graphic_), static_cast<Component*>(shadow_),
                       static_cast<Component*>(fade_), static_cast<Component*>(button_)})
    if (auto* w = dynamic_cast<Widget*>(c)) w->rt_ = nullptr;
  graphic_ = nullptr;
  shadow_ = nullptr;
  fade_ = nullptr;
  button_ = nullptr;
}

void RectTransform::Link(Component* widget) {
  auto* w = dynamic_cast<Widget*>(widget);
  if (!w) return;
  bool taken = false;
  if (auto* g = dynamic_cast<Graphic*>(widget)) {
    if (graphic_ && graphic_ != g) {
      Log::Error("UI object \"" + sceneObject().name() + "\" has a second graphic (" + g->TypeName() +
                 "); only its " + graphic_->TypeName() + " is drawn");
      return;
    }
    graphic_ = g;
    taken = true;
  } else if (auto* s = dynamic_cast<Shadow*>(widget)) {
    if (!shadow_) shadow_ = s, taken = true;
  } else if (auto* f = dynamic_cast<FadeGroup*>(widget)) {
    if (!fade_) fade_ = f, taken = true;
  } else if (auto* b = dynamic_cast<Button*>(widget)) {
    if (!button_) button_ = b, taken = true;
  }
  // A widget refused because its slot is taken keeps a null rt_, so its destruction does not touch
  // the slot's holder.
  if (taken) w->rt_ = this;
}

void RectTransform::Unlink(Component* widget) {
  if (widget == graphic_) graphic_ = nullptr;
  if (widget == shadow_) shadow_ = nullptr;
  if (widget == fade_) fade_ = nullptr;
  if (widget == button_) button_ = nullptr;
}

void Widget::Awake() {
  for (const auto& c : sceneObject().components())
    if (auto* rt = dynamic_cast<RectTransform*>(c.get()); rt && rt->IsAlive()) {
      rt->Link(this);
      return;
    }
}

void Widget::OnDestroy() {
  if (rt_) rt_->Unlink(this);
  rt_ = nullptr;
}

}  // namespace plat::ui
