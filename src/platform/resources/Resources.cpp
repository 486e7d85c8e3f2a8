/*
 * Reads asset files below one root folder and hands out their bytes, text, prefabs or sprites. The
 * typed loaders all go through ReadBytes, which checks the path, the file type and the size before
 * it returns anything. Prefabs and sprites are then kept in maps keyed by full path and shared
 * between callers, while text is read afresh each time. The root and both maps are process-wide
 * state, which the reset callback puts back to its starting point.
 */
#include "platform/resources/Resources.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>

#include "platform/core/WorldReset.h"
#include "platform/log/Log.h"

namespace plat {
namespace {
// A function-local static is created on first use, so it is ready even if static initialisation in
// another file calls in early.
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

// Callers may pass null when they don't need the status.
void SetStatus(LoadStatus* status, LoadStatus value) {
  if (status) *status = value;
}

std::string LastPart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

// FullPath adds its own slash, so "assets/" and "assets" must end up the same or one file would
// get two cache keys. A lone "/" is kept.
void Resources::SetRoot(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  RootDir() = std::move(dir);
}

const std::string& Resources::Root() { return RootDir(); }

std::string Resources::FullPath(const std::string& path, const char* extension) {
  // Plain joining with no check; ReadBytes runs PathProblem before it opens the result.
  return RootDir() + "/" + path + extension;
}

std::string Resources::PathProblem(const std::string& path) {
  const std::string quoted = "the path \"" + path + "\"";
  // The system's file calls stop at a NUL, so the file opened would differ from the path that was
  // checked.
  if (path.find('\0') != std::string::npos) return quoted + " holds a NUL character";
  const std::filesystem::path p(path);
  // The root name and root directory tests matter on Windows, where "C:x" and "\x" are not
  // absolute yet do not start from the asset folder.
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return quoted + " is absolute; asset paths are relative to the asset folder";
  const std::filesystem::path normal = p.lexically_normal();
  // Normalising a relative path leaves ".." only at the front, so the first part is enough:
  // "a/../b" becomes "b", while "a/../../b" becomes "../b".
  if (!normal.empty() && *normal.begin() == "..") return quoted + " leaves the asset folder";
  return {};
}

std::size_t Resources::MaxBytes(const char* extension) {
  const std::string_view ext = extension ? extension : "";
  if (ext == ".glb") return AssetLimits::kModelBytes;
  if (ext == ".ttf") return AssetLimits::kFontBytes;
  if (ext == ".wav") return AssetLimits::kSoundBytes;
  if (ext == ".png") return AssetLimits::kSpriteBytes;
  return AssetLimits::kDataBytes;
}

const char* Resources::KindName(const char* extension) {
  const std::string_view ext = extension ? extension : "";
  if (ext == ".glb") return "a model";
  if (ext == ".ttf") return "a font";
  if (ext == ".wav") return "a sound";
  if (ext == ".png") return "a sprite";
  if (ext == ".txt") return "a table";
  return "a data file";
}

std::optional<TextResource> Resources::LoadText(const std::string& path, LoadStatus* status) {
  std::string why;
  auto text = ReadBytes(path, ".txt", status, &why);
  if (!text) {
    // A missing file leaves `why` empty and is not logged; only a refusal is.
    if (!why.empty()) Log::Error(path + ".txt: " + why);
    return std::nullopt;
  }
  return TextResource{LastPart(path), std::move(*text), path + ".txt"};
}

std::optional<std::string> Resources::ReadBytes(const std::string& path, const char* extension, LoadStatus* status,
                                                std::string* why) {
  auto refuse = [&](std::string what) -> std::optional<std::string> {
    SetStatus(status, LoadStatus::Malformed);
    if (why) *why = std::move(what);
    return std::nullopt;
  };
  // Starting from Missing lets the bare nullopt returns below report it without setting anything;
  // refuse() and the successful end overwrite it.
  SetStatus(status, LoadStatus::Missing);
  if (why) why->clear();
  if (std::string problem = PathProblem(path + extension); !problem.empty()) return refuse(std::move(problem));
  const std::string full = FullPath(path, extension);
  // Passing an error code makes the filesystem calls report failure through it instead of
  // throwing.
  std::error_code ec;
  // A folder opens as an empty stream, a device or pipe may never end: only a regular file.
  if (!std::filesystem::is_regular_file(full, ec)) return std::nullopt;
  const std::size_t cap = MaxBytes(extension);
  // A .json file of 5000000 bytes gives "5000000 bytes, more than the 4 MiB allowed for a data
  // file".
  auto tooLarge = [&](std::uintmax_t size) {
    return refuse(std::to_string(size) + " bytes, more than the " + std::to_string(cap / AssetLimits::kMiB) +
                  " MiB allowed for " + KindName(extension));
  };
  const std::uintmax_t size = std::filesystem::file_size(full, ec);
  if (ec) return std::nullopt;
  if (size > cap) return tooLarge(size);
  std::ifstream in(full, std::ios::binary);
  if (!in) return refuse("cannot be read");
  // At most one byte past the cap, in case the file grew since its size was taken.
  std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
  // Asking for one byte more than expected normally hits the end and sets the fail bit, so success
  // is judged by gcount() and bad(). A file that shrank is cut to what was read.
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  // The extra byte arrived, so the file grew. Reading goes on up to one byte past the cap, which
  // is enough to refuse it without taking in the rest.
  if (bytes.size() > size) {
    char c;
    while (bytes.size() <= cap && in.get(c)) bytes.push_back(c);
    if (bytes.size() > cap) return tooLarge(bytes.size());
  }
  if (in.bad()) return refuse("cannot be read");
  SetStatus(status, LoadStatus::Loaded);
  return bytes;
}

std::shared_ptr<const Prefab> Resources::LoadPrefab(const std::string& path, LoadStatus* status) {
  const std::string full = FullPath(path, ".json");
  auto& cache = PrefabCache();
  // A hit returns without touching the disk, so a changed file is not noticed until ClearCache.
  if (auto it = cache.find(full); it != cache.end()) {
    SetStatus(status, LoadStatus::Loaded);
    return it->second;
  }
  std::string why;
  const auto text = ReadBytes(path, ".json", status, &why);
  if (!text) {
    if (!why.empty()) Log::Error(path + ".json: " + why);
    return nullptr;
  }
  auto prefab = Prefab::Parse(*text, path + ".json");
  if (!prefab) {
    // ReadBytes has already set Loaded, so the status must be corrected here. Parse has logged the
    // error itself.
    SetStatus(status, LoadStatus::Malformed);
    return nullptr;
  }
  // Reached only on success, so a failed load is tried again on the next request.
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
  std::string why;
  const auto bytes = ReadBytes(path, ".png", status, &why);
  if (!bytes) {
    if (!why.empty()) Log::Error(path + ".png: " + why);
    return nullptr;
  }
  auto sprite = std::make_shared<Sprite>();
  std::string error;
  if (!DecodeSprite(*bytes, *sprite, error)) {
    Log::Error(path + ".png: " + error);
    SetStatus(status, LoadStatus::Malformed);
    return nullptr;
  }
  // Named before it enters the cache, because from then on it is shared as const.
  sprite->name = LastPart(path);
  cache[full] = sprite;
  SetStatus(status, LoadStatus::Loaded);
  return sprite;
}

void Resources::ClearCache() {
  // Drops only the cache's own references: assets still held elsewhere stay alive, and the next
  // load makes a new one.
  PrefabCache().clear();
  SpriteCache().clear();
}

}  // namespace plat
