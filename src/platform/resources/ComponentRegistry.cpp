/*
 * Keeps a map from type names to factories and turns a name with its JSON parameters into a
 * component. Build looks the factory up, runs it and puts the type name before any error it gives.
 * Main's single registry is emptied through the reset callback registered here.
 */
#include "platform/resources/ComponentRegistry.h"

#include <nlohmann/json.hpp>

#include "platform/core/WorldReset.h"

namespace plat {

ComponentRegistry& ComponentRegistry::Main() {
  static ComponentRegistry registry;
  return registry;
}

namespace {
const ResetRegistration kReset{ResetStage::Installed, [] { ComponentRegistry::Main().Clear(); }};
}  // namespace

void ComponentRegistry::Clear() { factories_.clear(); }

void ComponentRegistry::Register(const std::string& typeName, Factory factory) {
  factories_[typeName] = std::move(factory);
}

void ComponentRegistry::Unregister(const std::string& typeName) { factories_.erase(typeName); }

bool ComponentRegistry::Has(const std::string& typeName) const { return factories_.count(typeName) > 0; }

std::unique_ptr<Component> ComponentRegistry::Build(const std::string& typeName, const nlohmann::json& params,
                                                    std::string& error) const {
  // Must come first: a text left over from an earlier call would make a good component look
  // failed.
  error.clear();
  const auto it = factories_.find(typeName);
  if (it == factories_.end() || !it->second) {
    error = "unknown component type \"" + typeName + "\"";
    return nullptr;
  }
  std::unique_ptr<Component> c = it->second(params, error);
  // An error outweighs a returned component, which is then destroyed.
  if (!error.empty()) {
    error = typeName + ": " + error;
    return nullptr;
  }
  if (!c) error = typeName + ": could not be built";
  return c;
}

bool ComponentRegistry::RejectParams(const nlohmann::json& params, std::string& error) {
  // {"speed": 2} gives 'unexpected parameter "speed"'; an empty object or a non-object passes.
  if (params.is_object() && !params.empty()) {
    error = "unexpected parameter \"" + params.begin().key() + "\"";
    return false;
  }
  return true;
}

}  // namespace plat
