/*
 * Registers two components by class alone and a third through a factory that checks its JSON,
 * returning either a component or null with the reason in `error`.
 */
#include "presentation/PresentationComponents.h"

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/resources/ComponentRegistry.h"
#include "presentation/CustomerDataProxy.h"
#include "presentation/CustomerIdleAnimatorEventProxy.h"
#include "presentation/HoleDizzineProxy.h"

namespace {
using json = nlohmann::json;

std::unique_ptr<plat::Component> MakeDataProxy(const json& params, std::string& error) {
  const json none = json::object();
  // A null or other non-object value counts as no parameters; `none` is a named local because `p`
  // may refer to it until the return.
  const json& p = params.is_object() ? params : none;
  // Runs first, so a misspelt key is reported by its own name, not as a missing sceneType.
  for (auto it = p.begin(); it != p.end(); ++it)
    if (it.key() != "sceneType") {
      error = "unexpected parameter \"" + it.key() + "\"";
      return nullptr;
    }
  auto found = p.find("sceneType");
  if (found == p.end()) {
    error = "\"sceneType\" is required (0 for Back, 1 for Face)";
    return nullptr;
  }
  std::optional<SceneType> type;
  if (found->is_number_integer()) {
    const auto n = found->get<long long>();
    // Checked before the cast: 2 or -1 leaves `type` empty and ends in the error below, as does
    // 1.0, a JSON float.
    if (n == 0 || n == 1) type = static_cast<SceneType>(n);
  } else if (found->is_string()) {
    type = EnumFromString<SceneType>(found->get<std::string>());
  }
  if (!type) {
    error = "\"sceneType\": expected 0 (Back) or 1 (Face), got " + found->dump();
    return nullptr;
  }
  return std::make_unique<CustomerDataProxy>(*type);
}
}  // namespace

void RegisterPresentationComponents(plat::ComponentRegistry& registry) {
  registry.Register<CustomerIdleAnimatorEventProxy>("CustomerIdleAnimatorEventProxy");
  registry.Register<HoleDizzineProxy>("HoleDizzineProxy");
  registry.Register("CustomerDataProxy", &MakeDataProxy);
}
