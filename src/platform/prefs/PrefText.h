#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/prefs/StoreBackend.h"

namespace plat {

// The whole store as one text of printable ASCII, for a back end that keeps one string (a
// browser's localStorage):
//   needle-clinic prefs 1
//   i <key> <decimal int>
//   f <key> <the float's 32 bits, 8 lowercase hex digits>   (exact: NaN, -0 and denormals too)
//   s <key> <text>
//   end <number of values>
// one line each, keys in order. Keys and texts keep their bytes: any byte outside '!'..'~', and
// '%' itself, is written as %XX.
std::string EncodePrefText(const PrefMap& values);
// The values back, or nothing with why naming the line and what is wrong with it. Only a text
// that EncodePrefText could have written is taken, since anything else is a damaged entry.
std::optional<PrefMap> DecodePrefText(std::string_view text, std::string& why);

}  // namespace plat
