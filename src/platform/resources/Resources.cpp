#include "platform/resources/Resources.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/WorldReset.h"
#include "platform/log/Log.h"

namespace plat {
namespace {
std::string& RootDir() {
  static std::string root = CLINIC_ASSETS_DIR;
  return root;
}

// Keyed by full file path, so changing the root never serves another folder's asset.
std::map<std::string, std::shared_ptr<const Prefab>>& PrefabCache() {
  static std::map<std::string, std::shared_ptr<const Prefab>> cache;
  return cache;
}
std::map<std::string, std::shared_ptr<const Sprite>>& SpriteCache() {
  static std::map<std::string, std::shared_ptr<const Sprite>> cache;
  return cache;
}

const ResetRegistration kReset{ResetStage::Data, [] {
                                 Resources::SetRoot(CLINIC_ASSETS_DIR);
                                 Resources::ClearCache();
                               }};

void SetStatus(LoadStatus* status, LoadStatus value) {
  if (status) *status = value;
}

std::string LastPart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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
  // A folder opens as an empty stream: only a regular file is a text resource.
  auto text = ReadBytes(path, ".txt");
  if (!text) return std::nullopt;
  return TextResource{LastPart(path), std::move(*text)};
}

std::optional<std::string> Resources::ReadBytes(const std::string& path, const char* extension) {
  const std::string full = FullPath(path, extension);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(full, ec)) return std::nullopt;
  std::ifstream in(full, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return std::move(ss).str();
}

std::shared_ptr<const Prefab> Resources::LoadPrefab(const std::string& path, LoadStatus* status) {
  const std::string full = FullPath(path, ".json");
  auto& cache = PrefabCache();
  if (auto it = cache.find(full); it != cache.end()) {
    SetStatus(status, LoadStatus::Loaded);
    return it->second;
  }
  const auto text = ReadBytes(path, ".json");
  if (!text) {
    SetStatus(status, LoadStatus::Missing);
    return nullptr;
  }
  auto prefab = Prefab::Parse(*text, path + ".json");
  if (!prefab) {
    SetStatus(status, LoadStatus::Malformed);
    return nullptr;
  }
  cache[full] = prefab;
  SetStatus(status, LoadStatus::Loaded);
  return prefab;
}

std::shared_ptr<const Sprite> Resources::LoadSprite(const std::string& path, LoadStatus* status) {
  const std::string full = FullPath(path, ".png");
  auto& cache = SpriteCache();
  if (auto it = cache.find(full); it != cache.end()) {
    SetStatus(status, LoadStatus::Loaded);
    return it->second;
  }
  const auto bytes = ReadBytes(path, ".png");
  if (!bytes) {
    SetStatus(status, LoadStatus::Missing);
    return nullptr;
  }
  auto sprite = std::make_shared<Sprite>();
  std::string error;
  if (!DecodeSprite(*bytes, *sprite, error)) {
    Log::Error(path + ".png: " + error);
    SetStatus(status, LoadStatus::Malformed);
    return nullptr;
  }
  sprite->name = LastPart(path);
  cache[full] = sprite;
  SetStatus(status, LoadStatus::Loaded);
  return sprite;
}

void Resources::ClearCache() {
  PrefabCache().clear();
  SpriteCache().clear();
}

}  // namespace plat
