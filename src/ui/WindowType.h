#pragma once
#include <utility>

#include "frame/util/EnumNames.h"

// The canvas layer a window goes to.
enum class WindowType : int { Normal = 0, Modal = 1, Tips = 2, System = 3 };

// How a window comes in and goes out.
enum class OpenAnimType : int { None = 0, Position = 1, Scale = 2, Alpha = 3, ScaleAndAlpha = 4, Custom = 5 };

// A mask record is free, or lies under an open window.
enum class UIMaskState : int { None = 0, Use = 1 };

template <>
struct EnumNames<WindowType> {
  static constexpr std::pair<WindowType, const char*> values[] = {{WindowType::Normal, "Normal"},
                                                                  {WindowType::Modal, "Modal"},
                                                                  {WindowType::Tips, "Tips"},
                                                                  {WindowType::System, "System"}};
};
template <>
constexpr const char* EnumTypeName<WindowType>() { return "WindowType"; }

template <>
struct EnumNames<OpenAnimType> {
  static constexpr std::pair<OpenAnimType, const char*> values[] = {
      {OpenAnimType::None, "None"},   {OpenAnimType::Position, "Position"},
      {OpenAnimType::Scale, "Scale"}, {OpenAnimType::Alpha, "Alpha"},
      {OpenAnimType::ScaleAndAlpha, "ScaleAndAlpha"}, {OpenAnimType::Custom, "Custom"}};
};
template <>
constexpr const char* EnumTypeName<OpenAnimType>() { return "OpenAnimType"; }
