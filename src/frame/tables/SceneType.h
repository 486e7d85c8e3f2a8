#pragma once
#include <utility>

#include "frame/util/EnumNames.h"

// The body part treated in a clinic scene.
enum class SceneType : int { Back = 0, Face = 1 };

template <>
struct EnumNames<SceneType> {
  static constexpr std::pair<SceneType, const char*> values[] = {{SceneType::Back, "Back"}, {SceneType::Face, "Face"}};
};
template <>
constexpr const char* EnumTypeName<SceneType>() { return "SceneType"; }
