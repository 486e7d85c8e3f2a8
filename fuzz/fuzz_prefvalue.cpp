// The preference store's decoding of a stored row, and the round trip of a value through the way
// the store writes it. Input: kind byte, type byte, 8 bytes of integer, 8 of real, then text.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/prefs/PrefValue.h"

using plat::PrefValue;
using plat::StoredPref;

namespace {
template <class T>
T Take(const std::uint8_t*& data, std::size_t& size) {
  T v{};
  const std::size_t n = size < sizeof v ? size : sizeof v;
  std::memcpy(&v, data, n);
  data += n;
  size -= n;
  return v;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StoredPref row;
  row.kind = static_cast<int>(Take<std::int8_t>(data, size));
  row.type = static_cast<StoredPref::Type>(Take<std::uint8_t>(data, size) % 5);
  row.integer = Take<std::int64_t>(data, size);
  row.real = Take<double>(data, size);
  const std::string text(reinterpret_cast<const char*>(data), size);
  row.text = text;

  // Whatever a damaged file holds: a value of the row's own kind, faithful to the column, or nothing.
  if (const auto v = plat::DecodePref(row)) {
    switch (row.kind) {
      case StoredPref::kKindInt:
        if (!std::holds_alternative<int>(*v) || std::get<int>(*v) != row.integer) __builtin_trap();
        break;
      case StoredPref::kKindFloat: {
        if (!std::holds_alternative<float>(*v)) __builtin_trap();
        const float f = std::get<float>(*v);
        if (row.type == StoredPref::Type::Null) {
          if (!std::isnan(f)) __builtin_trap();
          break;
        }
        const double from = row.type == StoredPref::Type::Real ? row.real : static_cast<double>(row.integer);
        if (std::isnan(from) ? !std::isnan(f) : (f != static_cast<float>(from) || std::isinf(f) != std::isinf(from)))
          __builtin_trap();
        break;
      }
      case StoredPref::kKindText:
        if (!std::holds_alternative<std::string>(*v) || std::get<std::string>(*v) != text) __builtin_trap();
        break;
      default: __builtin_trap();
    }
  }

  // Every value the game can set comes back from how it is written.
  PrefValue value;
  switch (static_cast<unsigned>(row.kind) % 3) {
    case 0: value = static_cast<int>(row.integer); break;
    case 1: {
      float f;
      std::memcpy(&f, &row.integer, sizeof f);
      value = f;
      break;
    }
    default: value = text; break;
  }
  const auto back = plat::DecodePref(plat::EncodePref(value));
  if (!back || back->index() != value.index()) __builtin_trap();
  if (const float* f = std::get_if<float>(&value)) {
    if (!SameBits(*f, std::get<float>(*back))) __builtin_trap();
  } else if (*back != value) {
    __builtin_trap();
  }
  return 0;
}
