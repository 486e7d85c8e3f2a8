#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/scene/Component.h"

namespace plat {

// Builds the components named in scene-object assets, keyed by the type name written there.
class ComponentRegistry {
 public:
  // Builds a component from the entry's parameters (the entry without its "type"). On bad
  // parameters it sets `error` (or returns nothing) and the asset fails to load.
  using Factory = std::function<std::unique_ptr<Component>(const nlohmann::json& params, std::string& error)>;

  // The registry the resource loader uses.
  static ComponentRegistry& Main();

  // Replaces an earlier factory of the same name.
  void Register(const std::string& typeName, Factory factory);
  // A component that takes no parameters: any parameter in the asset is an error.
  template <class T>
  void Register(const std::string& typeName) {
    Register(typeName, [](const nlohmann::json& params, std::string& error) -> std::unique_ptr<Component> {
      if (!RejectParams(params, error)) return nullptr;
      return std::make_unique<T>();
    });
  }
  void Unregister(const std::string& typeName);
  void Clear();
  bool Has(const std::string& typeName) const;

  // The new component, or nothing with `error` set: 'unknown component type "X"' or "X: <factory text>".
  std::unique_ptr<Component> Build(const std::string& typeName, const nlohmann::json& params,
                                   std::string& error) const;

 private:
  static bool RejectParams(const nlohmann::json& params, std::string& error);
  std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace plat
