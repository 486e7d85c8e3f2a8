#pragma once
#include <string>
#include <typeinfo>

#include "platform/resources/ComponentRegistry.h"

// The short name of a class (no namespace), from its type information.
std::string ShortClassName(const std::type_info& type);

// The short name of window class T: its window name, asset "ui/Win_" + name, component type.
template <class T>
const std::string& WindowClassName() {
  static const std::string name = ShortClassName(typeid(T));
  return name;
}

// Lets window assets name T's component by its class name. The window manager does this for every
// class it is asked for through a template; name-only requests (the game states' windows) need the
// class registered beforehand.
template <class T>
void RegisterWindowClass(plat::ComponentRegistry& registry = plat::ComponentRegistry::Main()) {
  if (!registry.Has(WindowClassName<T>())) registry.Register<T>(WindowClassName<T>());
}
