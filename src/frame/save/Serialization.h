/*
 * Converts lists and maps to and from JSON through wrapper structs that the JSON library finds by
 * their to_json and from_json overloads. A list is written as it stands, while a map is split into
 * two parallel arrays and joined again after reading. Reading goes element by element through
 * checked conversions, which throw on a wrong kind or range, so callers must be ready to catch.
 */
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

// JSON wrappers for stored lists and maps: Serialization<T> is {"target":[...]},
// Serialization<TKey, TValue> is {"keys":[...],"values":[...]}.
template <class... Ts>
struct Serialization;

template <class T>
struct Serialization<T> {
  std::vector<T> target;

  Serialization() = default;
  explicit Serialization(std::vector<T> list) : target(std::move(list)) {}
  const std::vector<T>& ToList() const { return target; }
};

template <class TKey, class TValue>
struct Serialization<TKey, TValue> {
  std::vector<TKey> keys;
  std::vector<TValue> values;
  std::map<TKey, TValue> target;  // not written; rebuilt from keys and values when read

  Serialization() = default;
  explicit Serialization(std::map<TKey, TValue> map) : target(std::move(map)) {}
  const std::map<TKey, TValue>& ToDictionary() const { return target; }

  // Fills both lists in the map's ascending key order, so equal maps give equal lists; clearing
  // first keeps a second call from appending.
  void OnBeforeSerialize() {
    keys.clear();
    values.clear();
    for (const auto& [k, v] : target) {
      keys.push_back(k);
      values.push_back(v);
    }
  }
  // Pairs key i with value i for as many as both lists have; a repeated key keeps its last value.
  void OnAfterDeserialize() {
    target.clear();
    // The shorter length bounds the loop, so surplus entries are ignored: keys [1,2,1,9] with
    // values [5,6,7] give {1:7, 2:6}.
    std::size_t n = keys.size() < values.size() ? keys.size() : values.size();
    for (std::size_t i = 0; i < n; ++i) target[keys[i]] = values[i];
  }
};

namespace serialization_detail {

// Numbers are checked before narrowing: stored text may come from anywhere.
template <class T>
T ReadItem(const nlohmann::json& j) {
  // Tested before the integral branch, because bool counts as integral too and would otherwise be
  // read as a number.
  if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) throw std::invalid_argument("expected true or false, found " + j.dump());
    return j.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    // Must come before the is_number_integer test, which also holds for unsigned numbers; a value
    // above the signed 64-bit maximum would be misread there. For an 8-bit signed T, 127 passes
    // and 128 falls through to the range error.
    if (j.is_number_unsigned()) {
      auto v = j.get<std::uint64_t>();
      if (std::in_range<T>(v)) return static_cast<T>(v);
    } else if (j.is_number_integer()) {
      auto v = j.get<std::int64_t>();
      if (std::in_range<T>(v)) return static_cast<T>(v);
    } else {
      throw std::invalid_argument("expected a whole number, found " + j.dump());
    }
    throw std::out_of_range("number out of range: " + j.dump());
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j.is_number()) throw std::invalid_argument("expected a number, found " + j.dump());
    double d = j.get<double>();
    // Compared as double before the cast, since converting a finite value beyond T's range is
    // undefined; 1e39 read as float throws here.
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
      throw std::out_of_range("number out of range: " + j.dump());
    return static_cast<T>(d);
  } else {
    return j.get<T>();
  }
}

template <class T>
std::vector<T> ReadArray(const nlohmann::json& j, const char* member) {
  const nlohmann::json& a = j.at(member);
  // Iterating a JSON object would yield its values and a lone number would yield itself, so
  // without this check both would pass as lists.
  if (!a.is_array()) throw std::invalid_argument(std::string("\"") + member + "\" is not an array");
  std::vector<T> out;
  out.reserve(a.size());
  for (const auto& item : a) out.push_back(ReadItem<T>(item));
  return out;
}

}  // namespace serialization_detail

template <class T>
void to_json(nlohmann::json& j, const Serialization<T>& s) {
  j = nlohmann::json::object();
  j["target"] = s.target;
}

template <class T>
void from_json(const nlohmann::json& j, Serialization<T>& s) {
  s.target = serialization_detail::ReadArray<T>(j, "target");
}

template <class TKey, class TValue>
void to_json(nlohmann::json& j, const Serialization<TKey, TValue>& s) {
  // Works on a copy because s is const and the lists must be filled from target; whatever s.keys
  // and s.values hold is not written.
  Serialization<TKey, TValue> copy(s.target);
  copy.OnBeforeSerialize();
  j = nlohmann::json::object();
  j["keys"] = copy.keys;
  j["values"] = copy.values;
}

template <class TKey, class TValue>
void from_json(const nlohmann::json& j, Serialization<TKey, TValue>& s) {
  s.keys = serialization_detail::ReadArray<TKey>(j, "keys");
  s.values = serialization_detail::ReadArray<TValue>(j, "values");
  // Runs once both lists are in place; if either read throws, s.target keeps its former content.
  s.OnAfterDeserialize();
}
