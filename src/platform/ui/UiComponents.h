#pragma once
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

namespace plat {
class ComponentRegistry;
}

namespace plat::ui {

// Registers the UI components for assets, by type name and with their parameters (all optional):
//   "RectTransform": "anchor" ([x, y] or a preset: "center", "top", "bottom", "left", "right",
//       "top-left", "top-right", "bottom-left", "bottom-right", "stretch", "top-stretch",
//       "bottom-stretch", "left-stretch", "right-stretch") or "anchorMin" + "anchorMax";
//       "pivot" [x, y]; "size" [w, h] (the size delta: the size itself for point anchors) or
//       "offsetMin" + "offsetMax" (edges from the anchors, for stretched rectangles).
//       The node's "position" is the anchored position.
//   "Image": "color", "sprite" (an asset path such as "Atlas/UI/Coin"), "fill" ("none",
//       "horizontal", "vertical", "radial"), "fillAmount", "cornerRadius", "raycastTarget".
//   "Text": "text", "fontSize", "color", "align" ("left", "center", "right"), "bold", "outline", "fit"
//       (a colour), "raycastTarget".
//   "Shadow": "color", "distance" [x, y].
//   "FadeGroup": "alpha", "blocksRaycasts", "interactable".
//   "Button": "interactable", "pressScale".
//   "CanvasLayer": "sortOrder".  "UiRoot", "UiCamera": none.
// Colours are "#RRGGBBAA" / "#RRGGBB" or [r, g, b(, a)] from 0 to 1. Unknown parameters and
// wrong types are errors that fail the asset.
void RegisterUiComponents(ComponentRegistry& registry);

// "#RRGGBBAA" or "#RRGGBB" (alpha 1); false for anything else.
bool ParseHexColor(std::string_view text, glm::vec4& out);

}  // namespace plat::ui
