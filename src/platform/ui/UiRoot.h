#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/render/DrawList.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/ui/UiMath.h"

namespace plat {
class SceneObject;
}

namespace plat::ui {

class Button;
class Graphic;
class RectTransform;

// The canvas scaler. Layouts are made on a 750 x 1334 portrait reference.
// - Portrait: the scale is the larger one at which the whole reference still fits the screen
//   ("expand"), so nothing a layout places inside the reference is ever cut off, and a taller
//   phone gets more height.
// - Landscape (wider than tall): the UI is a portrait column at full height in the middle, the
//   3D room fills the sides. Its height is kColumnHeight units rather than the reference's, so
//   the HUD's text stays readable on a short window; every layout fits in it.
// - Screens taller than kTallRatio keep a strip at the top for a notch or a status bar: the
//   canvas layers fill the canvas minus kTallSafeTop of the screen's height.
struct CanvasScaler {
  static constexpr glm::vec2 kReference{750.0f, 1334.0f};
  static constexpr float kColumnHeight = 1080.0f;
  static constexpr float kTallRatio = 2.0f;
  static constexpr float kTallSafeTop = 0.035f;
  // Screen pixels per canvas unit.
  static float ScaleFor(glm::vec2 screenPx);
  // The canvas in canvas units, centred on the screen.
  static glm::vec2 CanvasSizeFor(glm::vec2 screenPx);
  // Canvas units kept clear at the top of the canvas.
  static float SafeTopFor(glm::vec2 screenPx);
  // What the canvas layers fill: the canvas without its safe top, in canvas units.
  static UiRect LayerRectFor(glm::vec2 screenPx);
};

// What a press at a screen point lands on.
struct RaycastHit {
  SceneObject* object = nullptr;  // the topmost raycast target's object, or none
  Graphic* graphic = nullptr;
  Button* button = nullptr;       // the nearest button at or above it, or none
  bool interactable = false;      // that button would click
  explicit operator bool() const { return object != nullptr; }
};

// The component on the UI root: the canvas its children fill, scaled to the screen. Its direct
// children are the canvas layers (see CanvasLayer); inside a layer, parents draw before their
// children and siblings in order, so the last drawn is the topmost for presses.
//
// Canvas space has its origin at the canvas centre, y up. In the world the root sits at the
// origin and one canvas unit is kWorldPerUnit (so world positions of UI objects, as the flying
// coins use them, are canvas positions / 100).
class UiRoot final : public Component {
 public:
  static constexpr float kWorldPerUnit = 0.01f;

  // The first live root.
  static UiRoot* Main();
  // Drawable pixels of the screen the UI is shown on; the front end sets it (default 750 x 1334).
  static void SetScreenSize(glm::ivec2 px);
  static glm::ivec2 ScreenSize();

  float scaleFactor() const;
  glm::vec2 canvasSize() const;
  // The canvas without its safe top (see CanvasScaler), in canvas units.
  UiRect layerRect() const;
  // Screen pixels (origin bottom-left) to canvas units (origin at the centre) and back.
  glm::vec2 ScreenToCanvas(glm::vec2 px) const;
  glm::vec2 CanvasToScreen(glm::vec2 canvas) const;

  // Brings every active rectangle up to date with the screen and its parents.
  void Layout();
  // Lays out and appends one entry per visible graphic, in draw order.
  void Collect(DrawList& list);
  // The topmost raycast target under the screen point (after a layout).
  RaycastHit Raycast(glm::vec2 screenPx);
  // Places `obj` and the objects above it (active or not); false when it is not under this root.
  bool Locate(SceneObject& obj, Affine2& toCanvas, UiRect& rect);
  // Places obj and everything below it, inactive parts too: a tree just put under the root (a
  // window) is then at its anchors before any code reads or copies its positions. False when it
  // is not under this root.
  bool PlaceTree(SceneObject& obj);
  // The screen-pixel bounds of obj's rectangle; false when it is not under this root.
  bool ScreenRect(SceneObject& obj, UiRect& px);

  std::string TypeName() const override { return "UiRoot"; }
  void Awake() override;
  void OnDestroy() override;

 private:
  struct HitEntry {
    Graphic* graphic;
    RectTransform* rt;
    bool interactable;
  };
  struct WalkState {
    float alpha;
    bool raycast;
    bool interactable;
    std::uint8_t layer;
  };
  struct LayerRef {
    int sortOrder;
    int index;
    bool marked;  // has a CanvasLayer
  };
  void Walk(SceneObject& obj, const UiRect& parentRect, const Affine2& parentToCanvas, WalkState state,
            DrawList* out, int depth);
  void Emit(const RectTransform& rt, const Graphic& g, float alpha, std::uint8_t layer, DrawList& out) const;
  void Run(DrawList* out);

  std::vector<HitEntry> hits_;
  std::vector<LayerRef> layers_;
  bool depthReported_ = false;
};

// Appends the UI of the main root to the list (nothing without a root).
void CollectUiDraws(DrawList& list);

}  // namespace plat::ui
