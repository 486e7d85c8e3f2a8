#pragma once
// Small UI trees built in code: a root with canvas layers, and boxes placed in them.
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasLayer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiRoot.h"

namespace uitest {

inline plat::SceneObject* Root(const char* name = "UIRoot") {
  plat::SceneObject* root = plat::SceneObject::Create(name);
  root->AddComponent<plat::ui::UiRoot>();
  return root;
}

// A filling layer under the root.
inline plat::SceneObject* Layer(plat::SceneObject* root, const char* name, int sortOrder) {
  plat::SceneObject* layer = plat::SceneObject::Create(name, root);
  layer->AddComponent<plat::ui::RectTransform>()->SetStretch();
  layer->AddComponent<plat::ui::CanvasLayer>()->sortOrder = sortOrder;
  return layer;
}

// A rectangle with point anchors at `anchor`, its pivot at `pos` from there.
inline plat::SceneObject* Box(plat::SceneObject* parent, const std::string& name, glm::vec2 size,
                              glm::vec2 pos = glm::vec2(0.0f), glm::vec2 anchor = glm::vec2(0.5f),
                              glm::vec2 pivot = glm::vec2(0.5f)) {
  plat::SceneObject* obj = plat::SceneObject::Create(name, parent);
  auto* rt = obj->AddComponent<plat::ui::RectTransform>();
  rt->anchorMin = rt->anchorMax = anchor;
  rt->pivot = pivot;
  rt->sizeDelta = size;
  obj->transform().SetLocalPosition({pos.x, pos.y, 0.0f});
  return obj;
}

inline plat::ui::Image* Paint(plat::SceneObject* obj, glm::vec4 color = glm::vec4(1.0f)) {
  auto* img = obj->AddComponent<plat::ui::Image>();
  img->color = color;
  return img;
}

// A painted box with a button on it.
inline plat::ui::Button* ButtonBox(plat::SceneObject* parent, const std::string& name, glm::vec2 size,
                                   glm::vec2 pos = glm::vec2(0.0f)) {
  plat::SceneObject* obj = Box(parent, name, size, pos);
  Paint(obj);
  return obj->AddComponent<plat::ui::Button>();
}

}  // namespace uitest
