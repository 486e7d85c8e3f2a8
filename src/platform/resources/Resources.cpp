#include "platform/resources/Resources.h"

#include <fstream>
#include <sstream>

namespace plat {
namespace {
std::string& RootDir() {
  static std::string root = CLINIC_ASSETS_DIR;
  return root;
}
}  // namespace

void Resources::SetRoot(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  RootDir() = std::move(dir);
}

const std::string& Resources::Root() { return RootDir(); }

std::string Resources::FullPath(const std::string& path, const char* extension) {
  return RootDir() + "/" + path + extension;
}

std::optional<TextResource> Resources::LoadText(const std::string& path) {
  std::ifstream in(FullPath(path, ".txt"), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  const auto slash = path.find_last_of('/');
  return TextResource{slash == std::string::npos ? path : path.substr(slash + 1), ss.str()};
}

}  // namespace plat
