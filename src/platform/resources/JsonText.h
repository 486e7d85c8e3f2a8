#pragma once
#include <exception>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace plat {

// Objects and arrays nested deeper than this in a data file are refused before anything walks
// them recursively (reading, copying and freeing a tree, or another library's conversion).
constexpr int kMaxJsonDepth = 256;

// Parses JSON text (comments allowed) without recursion. False with `error` set ("line 3,
// column 7: ...", a number out of range, nesting deeper than kMaxJsonDepth); never throws.
bool ReadJsonText(std::string_view text, nlohmann::json& out, std::string& error);

// Only walks the text: false with `error` when it nests deeper than `maxDepth` or is not JSON.
bool CheckJsonDepth(std::string_view text, int maxDepth, std::string& error);

// The JSON library's message without its "[json.exception.kind.id] " prefix.
std::string PlainJsonMessage(const std::exception& e);

}  // namespace plat
