#pragma once
#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>
#include <type_traits>

// Names of a game enumeration, for store keys and table cells. Specialise per enumeration:
//   template <> struct EnumNames<SceneType> {
//     static constexpr std::pair<SceneType, const char*> values[] = {{SceneType::Back, "Back"}, ...};
//   };
template <class E>
struct EnumNames;

template <class E, class = void>
struct HasEnumNames : std::false_type {};
template <class E>
struct HasEnumNames<E, std::void_t<decltype(EnumNames<E>::values)>> : std::true_type {};

// The value's name, or nullptr when it has none.
template <class E>
const char* EnumToString(E v) {
  for (const auto& [value, name] : EnumNames<E>::values)
    if (value == v) return name;
  return nullptr;
}

// The value whose name matches ignoring letter case; a decimal number names the value with that
// number. Nothing when no value matches.
template <class E>
std::optional<E> EnumFromString(std::string_view text) {
  for (const auto& [value, name] : EnumNames<E>::values) {
    std::string_view n(name);
    if (n.size() != text.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < n.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(n[i])) == std::tolower(static_cast<unsigned char>(text[i]));
    if (same) return value;
  }
  long long number = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (ec == std::errc() && p == text.data() + text.size())
    for (const auto& [value, name] : EnumNames<E>::values)
      if (static_cast<long long>(value) == number) return value;
  return std::nullopt;
}

template <class E>
constexpr const char* EnumTypeName();  // specialise alongside EnumNames for messages
