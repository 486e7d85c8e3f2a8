#pragma once
#include <string>

#include <glm/vec2.hpp>

#include "platform/scene/Component.h"
#include "platform/ui/UiMath.h"

namespace plat::ui {

class Graphic;
class Shadow;
class FadeGroup;
class Button;

// Where a UI object sits inside its parent's rectangle, in canvas units, y up.
//
// The anchors mark two points of the parent's rectangle (0..1 each way); the object's size is the
// distance between them plus `sizeDelta`, and its pivot (0..1 of its own size) sits at the
// anchored position away from the anchors' pivot-weighted point. The object's transform origin is
// its pivot, so its local position is relative to its parent's pivot (its centre unless a pivot is
// set). The local position of the transform is the truth that tweens move:
//  - the first layout reads it as the anchored position (an asset's "position" is one), and
//    moves the object to its anchors;
//  - when the parent's rectangle changes later (another screen size), the layout shifts it by as
//    much as its anchors moved, so the anchored position stays;
//  - after a move to another parent, the local position stays as the re-parenting left it, and
//    the anchored position is read afresh from it.
//
// A plain object without a RectTransform (a group, a marker point) takes its parent's rectangle
// along as it moves. An object with a widget but no RectTransform gets one stretched over its
// parent the first time the UI lays it out. Sizes default to zero: give point-anchored
// rectangles a size.
class RectTransform final : public Component {
 public:
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 sizeDelta{0.0f};

  // Anchors 0..1, size delta zero: the parent's rectangle exactly.
  void SetStretch();

  // The pivot's offset from the anchors' point, as of the last layout.
  glm::vec2 anchoredPosition() const;
  void SetAnchoredPosition(glm::vec2 p);
  // The object's rectangle in its own space (origin at the pivot), as of the last layout.
  const UiRect& rect() const { return rect_; }
  glm::vec2 size() const { return rect_.size(); }
  // Sets sizeDelta so that the size becomes `size` with the current anchors.
  void SetSize(glm::vec2 size);
  // Edges as offsets from the anchors: lower-left corner and upper-right corner.
  void SetOffsets(glm::vec2 offsetMin, glm::vec2 offsetMax);
  // The same for a rectangle built before its object exists (assets): applied when attached.
  void SetInitialOffsets(glm::vec2 offsetMin, glm::vec2 offsetMax);
  // Own space to canvas space (canvas centre at the origin), as of the last layout.
  const Affine2& toCanvas() const { return toCanvas_; }

  // The widgets on this object, linked as they attach.
  Graphic* graphic() const { return graphic_; }
  Shadow* shadow() const { return shadow_; }
  FadeGroup* fadeGroup() const { return fade_; }
  Button* button() const { return button_; }

  std::string TypeName() const override { return "RectTransform"; }
  void Awake() override;
  void OnDestroy() override;

  // Widgets call these from their own creation and destruction.
  void Link(Component* widget);
  void Unlink(Component* widget);

 private:
  friend struct Layout;
  glm::vec2 lastAnchorRef_{0.0f};
  bool placed_ = false;
  const SceneObject* placedParent_ = nullptr;  // compared, never followed
  glm::vec2 initialShift_{0.0f};
  glm::vec2 parentSize_{0.0f};  // the parent rectangle's size at the last layout
  UiRect rect_;
  Affine2 toCanvas_;
  Graphic* graphic_ = nullptr;
  Shadow* shadow_ = nullptr;
  FadeGroup* fade_ = nullptr;
  Button* button_ = nullptr;
};

// Base of the widgets: keeps the link to the object's RectTransform.
class Widget : public Component {
 public:
  RectTransform* rectTransform() const { return rt_; }
  void Awake() override;
  void OnDestroy() override;

 private:
  friend class RectTransform;
  RectTransform* rt_ = nullptr;
};

}  // namespace plat::ui
