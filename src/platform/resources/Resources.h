#pragma once
#include <optional>
#include <string>

namespace plat {

struct TextResource {
  std::string name;  // the last part of the path, used in messages
  std::string text;
};

// Synchronous loading of shipped data by path, relative to the asset folder and without the
// file extension (text resources are .txt files).
class Resources {
 public:
  static void SetRoot(std::string dir);
  static const std::string& Root();
  static std::string FullPath(const std::string& path, const char* extension);
  static std::optional<TextResource> LoadText(const std::string& path);
};

}  // namespace plat
