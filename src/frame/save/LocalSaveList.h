/*
 * Stores a list as JSON text under one preference key and reads it back, giving an empty list when
 * there is no usable text.
 */
#pragma once
#include <exception>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "frame/save/LocalSave.h"
#include "frame/save/Serialization.h"
#include "platform/log/Log.h"

template <class T>
void LocalSave::SetList(const std::string& key, const std::vector<T>& list) {
  SetString(key, nlohmann::json(Serialization<T>(list)).dump());
}

template <class T>
std::vector<T> LocalSave::GetList(const std::string& key) {
  std::string text = GetString(key, "");
  if (text.empty()) return {};
  try {
    /* One bad element rejects the whole list: {"target":[1,"x"]} read as int gives an empty
       result, not [1]. */
    return nlohmann::json::parse(text).get<Serialization<T>>().target;
  } catch (const std::exception& e) {
    plat::Log::Error("LocalSave: key \"" + key + "\" does not hold a saved list (" + e.what() + "); reading it as empty");
    return {};
  }
}
