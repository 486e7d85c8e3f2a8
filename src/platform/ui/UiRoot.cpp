/*
 * Lays out the UI tree, fills the draw list and answers hit tests, all through one walk from the
 * root down. Run sorts the root's children into layers; Walk places each active object in its
 * parent's rectangle, emits its graphic and records it as a possible hit, in draw order. Raycast
 * repeats that walk and searches the recorded hits from the top down. Locate, PlaceTree and
 * ScreenRect place objects on demand with the same PlaceNode step. The screen size and the list of
 * roots are shared by all roots.
 */
#include "platform/ui/UiRoot.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasLayer.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"

namespace plat::ui {

// Placement math with access to the rectangle's layout fields.
struct Layout {
  // Places rt inside the parent's rectangle: shifts its local position by however much the
  // anchors' point moved since the last layout, so the anchored position stays.
  static void Place(RectTransform& rt, const UiRect& parent) {
    // A parent from (-375, -667) to (375, 667) with both anchors at (0.5, 1) gives a reference
    // point of (0, 667), the middle of its top edge.
    const glm::vec2 psize = parent.size();
    const glm::vec2 a0 = parent.min + rt.anchorMin * psize;
    const glm::vec2 a1 = parent.min + rt.anchorMax * psize;
    const glm::vec2 ref = a0 + rt.pivot * (a1 - a0);
    const SceneObject* parentObj = rt.sceneObject().parent();
    if (rt.placed_ && parentObj != rt.placedParent_) {
      rt.lastAnchorRef_ = ref;  // re-parented: the local position stands
    } else if (ref != rt.lastAnchorRef_) {
      // The first layout comes through here too, with a last reference of zero, so the whole
      // reference is added: an asset position of (0, -50) under the reference (0, 667) becomes a
      // local position of (0, 617), and the anchored position still reads (0, -50).
      Transform& t = rt.transform();
      glm::vec3 lp = t.localPosition();
      lp.x += ref.x - rt.lastAnchorRef_.x;
      lp.y += ref.y - rt.lastAnchorRef_.y;
      t.SetLocalPosition(lp);
      rt.lastAnchorRef_ = ref;
    }
    rt.placed_ = true;
    rt.placedParent_ = parentObj;
    const glm::vec2 size = (a1 - a0) + rt.sizeDelta;
    // The origin is the pivot: a width of 100 with pivot 0.5 runs from -50 to 50, with pivot 0
    // from 0 to 100.
    rt.rect_.min = -rt.pivot * size;
    rt.rect_.max = rt.rect_.min + size;
    rt.parentSize_ = psize;
  }
  static void SetToCanvas(RectTransform& rt, const Affine2& m) { rt.toCanvas_ = m; }
};

namespace {

// Also the size of the parent chain that Locate keeps on the stack, and the limit of
// PlaceSubtree's recursion.
constexpr int kMaxDepth = 64;  // deeper UI trees are not drawn (and say so once)

glm::ivec2& Screen() {
  static glm::ivec2 size{750, 1334};
  return size;
}

// Holds handles, not pointers, so that entries of dead roots can be recognised and dropped.
std::vector<Handle<UiRoot>>& Roots() {
  static std::vector<Handle<UiRoot>> roots;
  return roots;
}

Affine2 LocalAffine(const Transform& t) {
  const glm::quat& q = t.localRotation();
  const glm::vec3 s = t.localScale();
  // Turning the scaled axes in 3D and dropping z keeps the foreshortening: a turn of 60 degrees
  // about y halves the width.
  const glm::vec3 ax = q * glm::vec3(s.x, 0.0f, 0.0f);
  const glm::vec3 ay = q * glm::vec3(0.0f, s.y, 0.0f);
  return {glm::vec2(ax), glm::vec2(ay), glm::vec2(t.localPosition())};
}

RectTransform* FindRt(const SceneObject& obj) {
  for (const auto& c : obj.components()) {
    Component& comp = *c;
    // An exact type comparison is enough because RectTransform is final.
    if (comp.IsAlive() && typeid(comp) == typeid(RectTransform)) return static_cast<RectTransform*>(&comp);
  }
  return nullptr;
}

// The object's rectangle; an object whose widgets have none gets a filling one now.
RectTransform* RtFor(SceneObject& obj) {
  if (RectTransform* rt = FindRt(obj)) return rt;
  for (const auto& c : obj.components())
    if (c->IsAlive() && dynamic_cast<Widget*>(c.get())) {
      // This adds to the component list being looped over, so the function must return without
      // continuing the loop.
      auto* rt = obj.AddComponent<RectTransform>();
      rt->SetStretch();
      return rt;
    }
  return nullptr;
}

// Places one object inside its parent: its own rectangle and its map to canvas space.
RectTransform* PlaceNode(SceneObject& obj, const UiRect& parentRect, const Affine2& parentToCanvas, UiRect& own,
                         Affine2& toCanvas) {
  RectTransform* rt = RtFor(obj);
  if (rt) {
    Layout::Place(*rt, parentRect);
    own = rt->rect();
  }
  // Must follow Layout::Place, which may have just moved the local position read here.
  toCanvas = parentToCanvas * LocalAffine(obj.transform());
  // A plain object carries its parent's rectangle along as it moves, turns and scales.
  if (!rt) own = parentRect;
  return rt;
}

float Degrees(float radians) { return radians * 57.29577951308232f; }

}  // namespace

namespace {
// A square screen counts as portrait.
bool Landscape(glm::vec2 s) { return s.x > s.y; }
}  // namespace

// Pixels per canvas unit. In portrait the smaller ratio wins, so the whole reference fits: 1500 x
// 3000 against 750 x 1334 gives min(2, 2.25) = 2. In landscape only the height decides.
float CanvasScaler::ScaleFor(glm::vec2 screenPx) {
  // At least one pixel each way keeps the scale above zero, and callers divide by it.
  const glm::vec2 s = glm::max(screenPx, glm::vec2(1.0f));
  if (Landscape(s)) return s.y / kColumnHeight;
  return std::min(s.x / kReference.x, s.y / kReference.y);
}

glm::vec2 CanvasScaler::CanvasSizeFor(glm::vec2 screenPx) {
  const glm::vec2 s = glm::max(screenPx, glm::vec2(1.0f));
  if (Landscape(s)) return {kReference.x, kColumnHeight};
  // The axis that did not set the scale gets extra units: 1500 x 3000 at scale 2 is a canvas of
  // 750 x 1500.
  return s / ScaleFor(s);
}

float CanvasScaler::SafeTopFor(glm::vec2 screenPx) {
  const glm::vec2 s = glm::max(screenPx, glm::vec2(1.0f));
  if (s.y <= s.x * kTallRatio) return 0.0f;
  // The inset is a share of the pixel height, converted to canvas units.
  return s.y * kTallSafeTop / ScaleFor(s);
}

UiRect CanvasScaler::LayerRectFor(glm::vec2 screenPx) {
  const glm::vec2 canvas = CanvasSizeFor(screenPx);
  UiRect r{-canvas * 0.5f, canvas * 0.5f};
  // Only the top edge moves, so with an inset of 60 the rectangle's centre lies 30 units below the
  // canvas origin.
  r.max.y -= SafeTopFor(screenPx);
  return r;
}

UiRoot* UiRoot::Main() {
  auto& roots = Roots();
  // Dead entries go first, so the front is the earliest registered root that is still alive.
  roots.erase(std::remove_if(roots.begin(), roots.end(), [](const Handle<UiRoot>& h) { return !h.IsAlive(); }),
              roots.end());
  return roots.empty() ? nullptr : roots.front().get();
}

void UiRoot::SetScreenSize(glm::ivec2 px) { Screen() = glm::max(px, glm::ivec2(1)); }
glm::ivec2 UiRoot::ScreenSize() { return Screen(); }

float UiRoot::scaleFactor() const { return CanvasScaler::ScaleFor(glm::vec2(Screen())); }
glm::vec2 UiRoot::canvasSize() const { return CanvasScaler::CanvasSizeFor(glm::vec2(Screen())); }
UiRect UiRoot::layerRect() const { return CanvasScaler::LayerRectFor(glm::vec2(Screen())); }

glm::vec2 UiRoot::ScreenToCanvas(glm::vec2 px) const {
  // On a 1500 x 3000 screen at scale 2, the top-right pixel corner maps to (375, 750).
  return (px - glm::vec2(Screen()) * 0.5f) / scaleFactor();
}

glm::vec2 UiRoot::CanvasToScreen(glm::vec2 canvas) const {
  return canvas * scaleFactor() + glm::vec2(Screen()) * 0.5f;
}

void UiRoot::Awake() {
  // Canvas units in the world: see kWorldPerUnit.
  Transform& t = transform();
  // Replaces any placement the object had: the world conversions rely on the root's transform to
  // turn canvas units into world units.
  t.SetLocalPosition(glm::vec3(0.0f));
  t.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  t.SetLocalScale(glm::vec3(kWorldPerUnit));
  Roots().push_back(HandleAs(this));
}

void UiRoot::OnDestroy() {
  auto& roots = Roots();
  // Compares with `this` as well, so the root is removed even if its handle still counts as alive
  // during destruction.
  roots.erase(std::remove_if(roots.begin(), roots.end(), [this](const Handle<UiRoot>& h) { return !h.IsAlive() || h.get() == this; }),
              roots.end());
}

void UiRoot::Run(DrawList* out) {
  // Cleared before the early return, so an inactive root has no hits left from an earlier walk.
  hits_.clear();
  SceneObject& root = sceneObject();
  if (!root.activeInHierarchy()) return;
  const UiRect rootRect = layerRect();
  // Layers by sort order, sibling order between equals (an insertion sort: no allocation).
  layers_.clear();
  for (std::size_t i = 0; i < root.childCount(); ++i) {
    const SceneObject* child = root.child(i);
    const CanvasLayer* layer = child->GetComponent<CanvasLayer>();
    // A disabled layer is treated like a missing one: order 0 and no number of its own.
    const bool marked = layer && layer->enabled();
    const LayerRef ref{marked ? layer->sortOrder : 0, static_cast<int>(i), marked};
    layers_.push_back(ref);
    // The strict comparison keeps equals in sibling order: orders 5, 0, 0 are walked as children
    // 1, 2, 0.
    for (std::size_t j = layers_.size() - 1; j > 0 && layers_[j - 1].sortOrder > layers_[j].sortOrder; --j)
      std::swap(layers_[j - 1], layers_[j]);
  }
  // Draws carry the number of their canvas layer: 0, 1, 2 ... in draw order; an unmarked child
  // shares the number of the layer drawn before it.
  int marked = 0;
  for (const LayerRef& ref : layers_) {
    SceneObject* child = root.child(static_cast<std::size_t>(ref.index));
    if (!child) continue;
    // Unmarked, marked, unmarked, marked get the numbers 0, 0, 0, 1.
    const int number = ref.marked ? marked++ : std::max(marked - 1, 0);
    const auto layer = static_cast<std::uint8_t>(std::min(number, 255));
    Walk(*child, rootRect, Affine2{}, WalkState{1.0f, true, true, layer}, out, 1);
  }
}

// `state` is passed by value, so a fade group changes its own object and what lies below it, but
// not its siblings.
void UiRoot::Walk(SceneObject& obj, const UiRect& parentRect, const Affine2& parentToCanvas, WalkState state,
                  DrawList* out, int depth) {
  if (!obj.activeSelf() || !obj.IsAlive()) return;
  if (depth >= kMaxDepth) {
    if (!depthReported_) Log::Error("UI object \"" + obj.name() + "\" is nested too deep to draw");
    depthReported_ = true;
    return;
  }
  UiRect own;
  Affine2 toCanvas;
  RectTransform* rt = PlaceNode(obj, parentRect, parentToCanvas, own, toCanvas);
  if (rt) {
    if (const Button* b = rt->button(); b && b->enabled() && b->pressScale != 1.0f && b->pressAmount() > 0.0f) {
      // Shrinks about the rectangle's centre while held.
      const float s = 1.0f + (b->pressScale - 1.0f) * b->pressAmount();
      const glm::vec2 c = own.center();
      // Scaling by s and moving by c * (1 - s) leaves the centre c where it was. A pressScale of
      // 0.9 at a press amount of 0.5 gives s = 0.95. Children inherit the shrink through toCanvas.
      toCanvas = toCanvas * Affine2{{s, 0.0f}, {0.0f, s}, c * (1.0f - s)};
    }
    // Has to come before Emit, which reads the map back from the rectangle.
    Layout::SetToCanvas(*rt, toCanvas);
    if (const FadeGroup* f = rt->fadeGroup(); f && f->enabled()) {
      state.alpha *= f->alpha();
      state.raycast = state.raycast && f->blocksRaycasts;
      state.interactable = state.interactable && f->interactable;
    }
    if (Graphic* g = rt->graphic(); g && g->enabled()) {
      if (out) Emit(*rt, *g, state.alpha, state.layer, *out);
      // Independent of drawing: a graphic with alpha 0 emits nothing but can still take a press. A
      // target that is not interactable is recorded too, so it covers what lies beneath it.
      if (g->raycastTarget && state.raycast) hits_.push_back({g, rt, state.interactable});
    }
  }
  for (std::size_t i = 0; i < obj.childCount(); ++i)
    if (SceneObject* child = obj.child(i)) Walk(*child, own, toCanvas, state, out, depth + 1);
}

void UiRoot::Emit(const RectTransform& rt, const Graphic& g, float alpha, std::uint8_t layer, DrawList& out) const {
  const float a = g.color.a * alpha;
  if (!(a > 0.0f)) return;
  const Text* text = nullptr;
  const Image* image = nullptr;
  // Graphics of other types leave both pointers null and draw nothing.
  if (typeid(g) == typeid(Text)) text = static_cast<const Text*>(&g);
  else if (typeid(g) == typeid(Image)) image = static_cast<const Image*>(&g);
  if (text && text->text().empty()) return;

  const UiRect& r = rt.rect();
  const Affine2& m = rt.toCanvas();
  const float s = scaleFactor();
  const glm::vec2 half = glm::vec2(Screen()) * 0.5f;
  const glm::vec2 c = m.Apply(r.center()) * s + half;
  // The rectangle's width and height as pixel vectors. Their lengths give an unrotated box about
  // the centre, and the direction of the width gives the rotation applied to it.
  const glm::vec2 ax = m.ApplyVector({r.size().x, 0.0f}) * s;
  const glm::vec2 ay = m.ApplyVector({0.0f, r.size().y}) * s;
  const glm::vec2 extent(glm::length(ax), glm::length(ay));
  // Fonts, corners and shadow distances need one factor even under uneven scaling: axes scaled by
  // 4 and 1 give sqrt(4) = 2.
  const float unit = m.UniformScale() * s;  // pixels per unit of the object's own space

  UiDraw d;
  d.layer = layer;
  d.min = c - extent * 0.5f;
  d.max = c + extent * 0.5f;
  d.rotationDeg = extent.x > 0.0f ? Degrees(std::atan2(ax.y, ax.x)) : 0.0f;
  d.color = glm::vec4(glm::vec3(g.color), a);
  const Shadow* shadow = rt.shadow();
  const bool hasShadow = shadow && shadow->enabled() && shadow->color.a > 0.0f;
  const glm::vec2 shadowOffset = hasShadow ? shadow->distance * unit : glm::vec2(0.0f);
  // The shadow fades with its graphic: alpha 0.5 under a graphic at 0.4 is drawn at 0.2.
  const glm::vec4 shadowColor =
      hasShadow ? glm::vec4(glm::vec3(shadow->color), shadow->color.a * a) : glm::vec4(0.0f);

  if (image) {
    d.kind = UiDraw::Kind::Quad;
    d.texture = image->texture();
    switch (image->fillMethod) {
      case FillMethod::None: d.fill = UiDraw::Fill::None; break;
      case FillMethod::Horizontal: d.fill = UiDraw::Fill::Horizontal; break;
      case FillMethod::Vertical: d.fill = UiDraw::Fill::Vertical; break;
      case FillMethod::Radial: d.fill = UiDraw::Fill::Radial; break;
    }
    d.fillAmount = image->fillAmount;
    d.cornerRadius = image->cornerRadius * unit;
    d.shadowOffset = shadowOffset;
    d.shadowColor = shadowColor;
    out.ui.push_back(d);
    return;
  }
  if (!text) return;
  d.kind = UiDraw::Kind::Text;
  d.text = text->text();
  d.fontPx = text->fontSize * unit;
  d.align = text->align;
  d.bold = text->bold;
  d.fit = text->fit;
  if (hasShadow) {
    // Texts have no shadow of their own in the draw list: a copy underneath serves.
    UiDraw under = d;
    under.min += shadowOffset;
    under.max += shadowOffset;
    under.color = shadowColor;
    under.outline = glm::vec4(0.0f);
    // Pushed before the text itself so that it ends up underneath.
    out.ui.push_back(under);
  }
  // The outline follows the inherited fade but not the alpha of the text's own colour.
  d.outline = glm::vec4(glm::vec3(text->outline), text->outline.a * alpha);
  out.ui.push_back(d);
}

void UiRoot::Layout() { Run(nullptr); }

void UiRoot::Collect(DrawList& list) { Run(&list); }

RaycastHit UiRoot::Raycast(glm::vec2 screenPx) {
  // Walks the tree again so that hits match where things are now, not where they were last drawn.
  Run(nullptr);
  RaycastHit hit;
  const glm::vec2 p = ScreenToCanvas(screenPx);
  // The list is in draw order, so going backwards meets the topmost graphic first.
  for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
    Affine2 inv;
    if (!it->rt->toCanvas().Invert(inv) || !it->rt->rect().Contains(inv.Apply(p))) continue;
    hit.graphic = it->graphic;
    hit.object = &it->graphic->sceneObject();
    // The graphic hit may be a label or icon inside a button, so the nearest enabled button at or
    // above it takes the press. Without one the hit is still returned, and the press counts as the
    // UI's.
    for (SceneObject* o = hit.object; o && o != &sceneObject(); o = o->parent()) {
      const RectTransform* r = FindRt(*o);
      Button* b = r ? r->button() : nullptr;
      if (b && b->enabled()) {
        hit.button = b;
        hit.interactable = it->interactable && b->IsInteractableInHierarchy();
        break;
      }
    }
    return hit;
  }
  return hit;
}

// Climbs from the object to this root, then places the chain from the top down, since each
// rectangle depends on its parent's. Fails when the object is not under this root or more than
// kMaxDepth levels down. For the root itself the chain is empty and the result is the layer
// rectangle with an identity map. Unlike Walk, it ignores active flags and the press shrink.
bool UiRoot::Locate(SceneObject& obj, Affine2& toCanvas, UiRect& rect) {
  SceneObject* chain[kMaxDepth];
  int n = 0;
  SceneObject* o = &obj;
  for (; o && o != &sceneObject(); o = o->parent()) {
    if (n == kMaxDepth) return false;
    chain[n++] = o;
  }
  if (!o) return false;
  UiRect parentRect = layerRect();
  Affine2 parentToCanvas;
  rect = parentRect;
  toCanvas = parentToCanvas;
  for (int i = n - 1; i >= 0; --i) {
    if (RectTransform* rt = PlaceNode(*chain[i], parentRect, parentToCanvas, rect, toCanvas))
      Layout::SetToCanvas(*rt, toCanvas);
    parentRect = rect;
    parentToCanvas = toCanvas;
  }
  return true;
}

namespace {
void PlaceSubtree(SceneObject& obj, const UiRect& rect, const Affine2& toCanvas, int depth) {
  if (depth >= kMaxDepth) return;
  for (std::size_t i = 0; i < obj.childCount(); ++i) {
    SceneObject* child = obj.child(i);
    if (!child || !child->IsAlive()) continue;
    UiRect own;
    Affine2 m;
    if (RectTransform* rt = PlaceNode(*child, rect, toCanvas, own, m)) Layout::SetToCanvas(*rt, m);
    PlaceSubtree(*child, own, m, depth + 1);
  }
}
}  // namespace

// Locate brings the object and its ancestors up to date first; the descendants, inactive ones
// included, are then placed from its rectangle and map.
bool UiRoot::PlaceTree(SceneObject& obj) {
  Affine2 m;
  UiRect r;
  if (!Locate(obj, m, r)) return false;
  PlaceSubtree(obj, r, m, 0);
  return true;
}

bool UiRoot::ScreenRect(SceneObject& obj, UiRect& px) {
  Affine2 m;
  UiRect r;
  if (!Locate(obj, m, r)) return false;
  // A turned rectangle needs all four corners: the result is the upright pixel box around them.
  const glm::vec2 corners[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
  // Starts inside out, so the first corner sets both ends.
  px.min = glm::vec2(1e30f);
  px.max = glm::vec2(-1e30f);
  for (const glm::vec2& corner : corners) {
    const glm::vec2 s = CanvasToScreen(m.Apply(corner));
    px.min = glm::min(px.min, s);
    px.max = glm::max(px.max, s);
  }
  return true;
}

// Without a living root the list is left as it is.
void CollectUiDraws(DrawList& list) {
  if (UiRoot* root = UiRoot::Main()) root->Collect(list);
}

}  // namespace plat::ui
