#pragma once
#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "frame/util/EnumNames.h"

namespace local_save_detail {

template <class T>
inline constexpr bool kIsCharType =
    std::is_same_v<T, char> || std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char> ||
    std::is_same_v<T, wchar_t> || std::is_same_v<T, char8_t> || std::is_same_v<T, char16_t> ||
    std::is_same_v<T, char32_t>;

// Objects usable as keys through their text form. Texts are excluded so that they reach the
// string overloads unchanged.
template <class T>
concept KeyObject =
    !std::is_convertible_v<const T&, std::string_view> &&
    (std::is_enum_v<T> || (std::is_integral_v<T> && !std::is_same_v<T, bool> && !kIsCharType<T>) ||
     requires(const T& t) {
       { t.ToString() } -> std::convertible_to<std::string>;
     });

// An enumeration value gives its name (its number if it has none), a number its decimal digits.
template <KeyObject T>
std::string KeyText(const T& obj) {
  if constexpr (std::is_enum_v<T>) {
    if constexpr (HasEnumNames<T>::value)
      if (const char* name = EnumToString(obj)) return name;
    return std::to_string(+static_cast<std::underlying_type_t<T>>(obj));
  } else if constexpr (std::is_integral_v<T>) {
    return std::to_string(obj);
  } else {
    return std::string(obj.ToString());
  }
}

}  // namespace local_save_detail

// The game's only door to the preference store: adds a bool encoding, object keys and lists.
class LocalSave {
 public:
  static int GetInt(const std::string& key, int defaultValue);
  template <local_save_detail::KeyObject T>
  static int GetInt(const T& obj, int defaultValue) {
    return GetInt(local_save_detail::KeyText(obj), defaultValue);
  }
  static float GetFloat(const std::string& key, float defaultValue);
  static std::string GetString(const std::string& key, const std::string& defaultValue);
  // Stored as an int; only exactly 1 reads as true.
  static bool GetBool(const std::string& key, bool defaultValue);
  static bool HasKey(const std::string& key);

  static void SetInt(const std::string& key, int value);
  template <local_save_detail::KeyObject T>
  static void SetInt(const T& obj, int value) {
    SetInt(local_save_detail::KeyText(obj), value);
  }
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  static void SetBool(const std::string& key, bool value);

  // Defined in frame/save/LocalSaveList.h (include it to use them): JSON text {"target":[...]}.
  template <class T>
  static void SetList(const std::string& key, const std::vector<T>& list);
  template <class T>
  static std::vector<T> GetList(const std::string& key);

  static void SaveAll();
  static void DeleteAll();
};
