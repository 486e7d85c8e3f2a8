/*
 * Turns the JSON parameters of a layout entry into a window's settings component. Register hands
 * Build to the registry; Build walks the keys and checks the type of each value before storing it.
 * The first wrong value or unknown key ends the build with a null result and a message in error,
 * while absent keys keep the defaults of the class.
 */
#include "ui/WindowInfo.h"

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/resources/ComponentRegistry.h"

namespace {

using nlohmann::json;

template <class E>
bool ReadEnum(const json& v, const char* key, E& out, std::string& error) {
  std::optional<E> e;
  // A number goes through the same text lookup as a name, in decimal form: 2 becomes "2". A value
  // written as 2.0 is a floating-point number to the JSON library and is refused.
  if (v.is_string()) e = EnumFromString<E>(v.get<std::string>());
  else if (v.is_number_integer()) e = EnumFromString<E>(std::to_string(v.get<long long>()));
  if (!e) {
    std::string names;
    for (const auto& [value, name] : EnumNames<E>::values) names += std::string(names.empty() ? "" : ", ") + name;
    error = std::string("\"") + key + "\": expected a " + EnumTypeName<E>() + " (" + names + ")";
    return false;
  }
  out = *e;
  return true;
}

bool ReadPos(const json& v, const char* key, glm::vec3& out, std::string& error) {
  const bool ok = v.is_array() && (v.size() == 2 || v.size() == 3);
  for (std::size_t i = 0; ok && i < v.size(); ++i)
    if (!v[i].is_number()) return (error = std::string("\"") + key + "\": expected numbers"), false;
  if (!ok) return (error = std::string("\"") + key + "\": expected an array of 3 numbers"), false;
  // Two numbers are enough: [0, -1400] gives (0, -1400, 0). The target is written only here, after
  // every element was checked.
  out = {v[0].get<float>(), v[1].get<float>(), v.size() == 3 ? v[2].get<float>() : 0.0f};
  return true;
}

std::unique_ptr<plat::Component> Build(const json& params, std::string& error) {
  auto info = std::make_unique<WindowInfo>();
  if (!params.is_object()) {
    error = "expected an object";
    return nullptr;
  }
  for (const auto& [key, v] : params.items()) {
    bool ok = true;
    if (key == "windowType") ok = ReadEnum(v, "windowType", info->windowType, error);
    else if (key == "openAnimType") ok = ReadEnum(v, "openAnimType", info->openAnimType, error);
    else if (key == "closeAnimType") ok = ReadEnum(v, "closeAnimType", info->closeAnimType, error);
    else if (key == "defaultPos") ok = ReadPos(v, "defaultPos", info->defaultPos, error);
    else if (key == "openPos") ok = ReadPos(v, "openPos", info->openPos, error);
    else if (key == "animTime") {
      ok = v.is_number() && v.get<float>() >= 0.0f;
      if (ok) info->animTime = v.get<float>();
      else error = "\"animTime\": expected seconds, 0 or more";
    } else if (key == "closeOnEmpty" || key == "mask") {
      ok = v.is_boolean();
      if (ok) (key == "mask" ? info->mask : info->closeOnEmpty) = v.get<bool>();
      else error = "\"" + key + "\": expected true or false";
    } else if (key == "group") {
      ok = v.is_number_integer();
      if (ok) info->group = v.get<int>();
      else error = "\"group\": expected a whole number";
    } else {
      error = "unexpected parameter \"" + key + "\"";
      ok = false;
    }
    // The component is released on this return, so a partly filled one never leaves the function.
    if (!ok) return nullptr;
  }
  return info;
}

}  // namespace

void WindowInfo::Register(plat::ComponentRegistry& registry) { registry.Register("WindowInfo", Build); }
