/*
 * Builds UI components from the JSON parameters of an asset and registers the builders by type
 * name. Each builder wraps its entry in Params, rejects unknown keys first, then reads values
 * straight into a new component, whose own initial values serve as the defaults. The first failed
 * read stops the builder, which returns null and leaves the message in the caller's error string.
 * The components have no scene object yet at this point, so anything that needs a transform has to
 * wait for Awake.
 */
#include "platform/ui/UiComponents.h"

#include <initializer_list>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/resources/ComponentRegistry.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasLayer.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiCamera.h"
#include "platform/ui/UiRoot.h"

namespace plat::ui {

namespace {

using nlohmann::json;

// The -1 lies outside the digit range 0 to 15, so ParseHexColor can spot a bad character by its
// sign.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the optional parameters of one component entry; the first problem stays in `error`.
class Params {
 public:
  // Keeps references only: the JSON entry and the error string must outlive this object.
  Params(const json& j, std::string& error) : j_(j), error_(error) {}

  // Runs before the reads in each builder. A misspelt key fails here instead of silently leaving a
  // default, and once this passes the entry is known to be an object.
  bool Only(std::initializer_list<const char*> keys) {
    if (!j_.is_object()) return Fail("", "expected an object");
    for (const auto& [key, value] : j_.items()) {
      bool known = false;
      for (const char* k : keys) known = known || key == k;
      if (!known) return Fail("", "unexpected parameter \"" + key + "\"");
    }
    return true;
  }
  bool Has(const char* key) const { return j_.contains(key); }

  // As in the other readers, a missing key counts as success and leaves `out` alone, so the
  // caller's value is the default. False means the key is there with a wrong type.
  bool Float(const char* key, float& out) {
    const json* v = Get(key);
    if (!v) return true;
    if (!v->is_number()) return Fail(key, "expected a number");
    out = v->get<float>();
    return true;
  }
  bool Int(const char* key, int& out) {
    const json* v = Get(key);
    if (!v) return true;
    // Tests the stored JSON type, not the value: 2 passes, but 2.0 is parsed as a floating-point
    // number and fails.
    if (!v->is_number_integer()) return Fail(key, "expected a whole number");
    out = v->get<int>();
    return true;
  }
  bool Bool(const char* key, bool& out) {
    const json* v = Get(key);
    if (!v) return true;
    if (!v->is_boolean()) return Fail(key, "expected true or false");
    out = v->get<bool>();
    return true;
  }
  bool String(const char* key, std::string& out) {
    const json* v = Get(key);
    if (!v) return true;
    if (!v->is_string()) return Fail(key, "expected a string");
    out = v->get<std::string>();
    return true;
  }
  bool Vec2(const char* key, glm::vec2& out) {
    const json* v = Get(key);
    if (!v) return true;
    return ReadVec2(*v, key, out);
  }
  // Separate from Vec2 because BuildRect has already fetched the value of "anchor", which may be a
  // preset name instead of a pair.
  bool ReadVec2(const json& v, const char* key, glm::vec2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
      return Fail(key, "expected an array of 2 numbers");
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
  }
  bool Color(const char* key, glm::vec4& out) {
    const json* v = Get(key);
    if (!v) return true;
    if (v->is_string()) {
      if (!ParseHexColor(v->get<std::string>(), out)) return Fail(key, "expected \"#RRGGBBAA\" or \"#RRGGBB\"");
      return true;
    }
    if (v->is_array() && (v->size() == 3 || v->size() == 4)) {
      // Starting from ones makes alpha 1 when only three numbers are given: [1, 0, 0] becomes (1,
      // 0, 0, 1). `out` is written only after each number has passed.
      glm::vec4 c(1.0f);
      for (std::size_t i = 0; i < v->size(); ++i) {
        if (!(*v)[i].is_number()) return Fail(key, "expected numbers from 0 to 1");
        c[static_cast<int>(i)] = (*v)[i].get<float>();
      }
      out = c;
      return true;
    }
    return Fail(key, "expected a colour: \"#RRGGBBAA\" or [r, g, b, a]");
  }
  // Matches the names exactly, including case. A value that is not a string falls through to the
  // same message as an unknown name, which lists the accepted ones.
  template <class E>
  bool Choice(const char* key, E& out, std::initializer_list<std::pair<const char*, E>> names) {
    const json* v = Get(key);
    if (!v) return true;
    if (v->is_string())
      for (const auto& [name, value] : names)
        if (v->get<std::string>() == name) {
          out = value;
          return true;
        }
    std::string list;
    for (const auto& [name, value] : names) list += std::string(list.empty() ? "" : ", ") + "\"" + name + "\"";
    return Fail(key, "expected one of " + list);
  }
  // Returns false so that readers can report and leave in one statement. Builders write `return
  // p.Fail(...), nullptr`, where the comma operator stores the message and then yields the null
  // result. It overwrites earlier text, so callers must stop at the first failure for that one to
  // be kept.
  bool Fail(const std::string& key, const std::string& what) {
    error_ = key.empty() ? what : "\"" + key + "\": " + what;
    return false;
  }

 private:
  // Null means the key is absent. A key with an explicit JSON null is still found, and then fails
  // the reader's type check.
  const json* Get(const char* key) const {
    if (!j_.is_object()) return nullptr;
    auto it = j_.find(key);
    return it == j_.end() ? nullptr : &*it;
  }
  const json& j_;
  std::string& error_;
};

// Equal min and max on an axis pin to a point there, different ones stretch: "top-stretch" spans x
// from 0 to 1 while y stays at 1.
struct AnchorPreset {
  const char* name;
  glm::vec2 min;
  glm::vec2 max;
};
constexpr AnchorPreset kAnchorPresets[] = {
    {"center", {0.5f, 0.5f}, {0.5f, 0.5f}},      {"top", {0.5f, 1.0f}, {0.5f, 1.0f}},
    {"bottom", {0.5f, 0.0f}, {0.5f, 0.0f}},      {"left", {0.0f, 0.5f}, {0.0f, 0.5f}},
    {"right", {1.0f, 0.5f}, {1.0f, 0.5f}},       {"top-left", {0.0f, 1.0f}, {0.0f, 1.0f}},
    {"top-right", {1.0f, 1.0f}, {1.0f, 1.0f}},   {"bottom-left", {0.0f, 0.0f}, {0.0f, 0.0f}},
    {"bottom-right", {1.0f, 0.0f}, {1.0f, 0.0f}}, {"stretch", {0.0f, 0.0f}, {1.0f, 1.0f}},
    {"top-stretch", {0.0f, 1.0f}, {1.0f, 1.0f}}, {"bottom-stretch", {0.0f, 0.0f}, {1.0f, 0.0f}},
    {"left-stretch", {0.0f, 0.0f}, {0.0f, 1.0f}}, {"right-stretch", {1.0f, 0.0f}, {1.0f, 1.0f}},
};

std::unique_ptr<Component> BuildRect(const json& j, std::string& error) {
  Params p(j, error);
  if (!p.Only({"anchor", "anchorMin", "anchorMax", "pivot", "size", "offsetMin", "offsetMax"})) return nullptr;
  auto rt = std::make_unique<RectTransform>();
  // Both spellings write the same anchor fields, so an entry that mixes them is refused instead of
  // letting the read order decide. The same goes for "size" and the offsets below, which both set
  // sizeDelta.
  if (p.Has("anchor") && (p.Has("anchorMin") || p.Has("anchorMax")))
    return p.Fail("anchor", "give either \"anchor\" or \"anchorMin\" and \"anchorMax\""), nullptr;
  if (p.Has("size") && (p.Has("offsetMin") || p.Has("offsetMax")))
    return p.Fail("size", "give either \"size\" or \"offsetMin\" and \"offsetMax\""), nullptr;
  if (p.Has("anchor")) {
    const json& a = j["anchor"];
    if (a.is_string()) {
      const AnchorPreset* found = nullptr;
      for (const AnchorPreset& preset : kAnchorPresets)
        if (a.get<std::string>() == preset.name) found = &preset;
      if (!found) return p.Fail("anchor", "unknown preset \"" + a.get<std::string>() + "\""), nullptr;
      rt->anchorMin = found->min;
      rt->anchorMax = found->max;
    } else {
      glm::vec2 at(0.5f);
      if (!p.ReadVec2(a, "anchor", at)) return nullptr;
      // A pair is a point anchor: min and max coincide, so the size is sizeDelta alone.
      rt->anchorMin = rt->anchorMax = at;
    }
  }
  // The pivot has to be read before the offsets below, because SetInitialOffsets weights the size
  // with it.
  if (!p.Vec2("anchorMin", rt->anchorMin) || !p.Vec2("anchorMax", rt->anchorMax) || !p.Vec2("pivot", rt->pivot) ||
      !p.Vec2("size", rt->sizeDelta))
    return nullptr;
  if (p.Has("offsetMin") || p.Has("offsetMax")) {
    // An offset that is left out counts as zero. With "stretch", x offsets of 20 and -20 give a
    // sizeDelta of -40 and a shift of 20 - 40 * 0.5 = 0: on a parent 750 wide, a centred rectangle
    // 710 wide.
    glm::vec2 omin(0.0f), omax(0.0f);
    if (!p.Vec2("offsetMin", omin) || !p.Vec2("offsetMax", omax)) return nullptr;
    // Stored as a shift, since there is no transform to move yet; RectTransform::Awake adds it to
    // the local position.
    rt->SetInitialOffsets(omin, omax);
  }
  return rt;
}

std::unique_ptr<Component> BuildImage(const json& j, std::string& error) {
  Params p(j, error);
  if (!p.Only({"color", "sprite", "fill", "fillAmount", "cornerRadius", "raycastTarget"})) return nullptr;
  auto img = std::make_unique<Image>();
  std::string sprite;
  if (!p.Color("color", img->color) || !p.String("sprite", sprite) ||
      !p.Choice("fill", img->fillMethod,
                {{"none", FillMethod::None}, {"horizontal", FillMethod::Horizontal},
                 {"vertical", FillMethod::Vertical}, {"radial", FillMethod::Radial}}) ||
      !p.Float("fillAmount", img->fillAmount) || !p.Float("cornerRadius", img->cornerRadius) ||
      !p.Bool("raycastTarget", img->raycastTarget))
    return nullptr;
  // The parsed number is passed through the setter as well, so asset values get the same treatment
  // as values set from code.
  img->SetFillAmount(img->fillAmount);
  if (!sprite.empty()) {
    LoadStatus status = LoadStatus::Loaded;
    auto s = Resources::LoadSprite(sprite, &status);
    // A missing sprite fails the whole component; the status only chooses between the two
    // messages.
    if (!s) return p.Fail("sprite", status == LoadStatus::Missing ? "no sprite at \"" + sprite + "\"" : "sprite \"" + sprite + "\" cannot be read"), nullptr;
    img->SetSprite(std::move(s));
  }
  return img;
}

std::unique_ptr<Component> BuildText(const json& j, std::string& error) {
  Params p(j, error);
  if (!p.Only({"text", "fontSize", "color", "align", "bold", "outline", "fit", "raycastTarget"})) return nullptr;
  auto t = std::make_unique<Text>();
  std::string text;
  // raycastTarget starts out false here, set by Text's constructor, so a label lets presses
  // through unless the asset asks otherwise.
  if (!p.String("text", text) || !p.Float("fontSize", t->fontSize) || !p.Color("color", t->color) ||
      !p.Choice("align", t->align, {{"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}}) ||
      !p.Bool("bold", t->bold) || !p.Color("outline", t->outline) || !p.Bool("fit", t->fit) ||
      !p.Bool("raycastTarget", t->raycastTarget))
    return nullptr;
  t->SetText(text);
  return t;
}

std::unique_ptr<Component> BuildShadow(const json& j, std::string& error) {
  Params p(j, error);
  if (!p.Only({"color", "distance"})) return nullptr;
  auto s = std::make_unique<Shadow>();
  if (!p.Color("color", s->color) || !p.Vec2("distance", s->distance)) return nullptr;
  return s;
}

std::unique_ptr<Component> BuildFadeGroup(const json& j, std::string& error) {
  Params p(j, error);
  if (!p.Only({"alpha", "blocksRaycasts", "interactable"})) return nullptr;
  auto f = std::make_unique<FadeGroup>();
  // Read into a local first because the group's alpha is set through SetAlpha, while the two flags
  // are plain fields.
  float alpha = 1.0f;
  if (!p.Float("alpha", alpha) || !p.Bool("blocksRaycasts", f->blocksRaycasts) ||
      !p.Bool("interactable", f->interactable))
    return nullptr;
  f->SetAlpha(alpha);
  return f;
}

std::unique_ptr<Component> BuildButton(const json& j, std::string& error) {
  Params p(j, error);
  if (!p.Only({"interactable", "pressScale"})) return nullptr;
  auto b = std::make_unique<Button>();
  if (!p.Bool("interactable", b->interactable) || !p.Float("pressScale", b->pressScale)) return nullptr;
  return b;
}

std::unique_ptr<Component> BuildLayer(const json& j, std::string& error) {
  Params p(j, error);
  if (!p.Only({"sortOrder"})) return nullptr;
  auto l = std::make_unique<CanvasLayer>();
  if (!p.Int("sortOrder", l->sortOrder)) return nullptr;
  return l;
}

}  // namespace

// Both accepted lengths include the '#'. `out` is written only at the end, so a bad string leaves
// the caller's colour as it was.
bool ParseHexColor(std::string_view text, glm::vec4& out) {
  if (text.size() != 7 && text.size() != 9) return false;
  if (text[0] != '#') return false;
  float c[4] = {0, 0, 0, 1};
  // Each step reads the pair at i + 1 and i + 2. For "#FF8000" i takes 0, 2 and 4, giving 1.0, 128
  // / 255 (about 0.502) and 0; i = 6 fails the test and alpha keeps its 1.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const int hi = HexDigit(text[i + 1]);
    const int lo = HexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

// The names are the keys that assets use, so changing one breaks the assets that spell it. The
// last two types take no parameters and are registered by type, without a builder.
void RegisterUiComponents(ComponentRegistry& registry) {
  registry.Register("RectTransform", BuildRect);
  registry.Register("Image", BuildImage);
  registry.Register("Text", BuildText);
  registry.Register("Shadow", BuildShadow);
  registry.Register("FadeGroup", BuildFadeGroup);
  registry.Register("Button", BuildButton);
  registry.Register("CanvasLayer", BuildLayer);
  registry.Register<UiRoot>("UiRoot");
  registry.Register<UiCamera>("UiCamera");
}

}  // namespace plat::ui
