#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/resources/Prefab.h"
#include "platform/resources/Sprite.h"

namespace plat {

struct TextResource {
  std::string name;  // the last part of the path, used in messages
  std::string text;
  std::string file;  // the file as read, relative to the asset folder ("refdata/units.txt")
};

// Why a load gave nothing: the file is not there, or it is there but not a valid resource
// (then one error naming the file and the place has been logged).
enum class LoadStatus { Loaded, Missing, Malformed };

// The largest file of each kind the game reads, checked with the file's size before reading.
struct AssetLimits {
  static constexpr std::size_t kMiB = std::size_t{1} << 20;
  static constexpr std::size_t kModelBytes = 64 * kMiB;   // .glb
  static constexpr std::size_t kFontBytes = 32 * kMiB;    // .ttf
  static constexpr std::size_t kSoundBytes = 16 * kMiB;   // .wav
  static constexpr std::size_t kSpriteBytes = 8 * kMiB;   // .png
  static constexpr std::size_t kDataBytes = 4 * kMiB;     // .json (prefabs, layouts, controllers, language), .txt tables
};

// Synchronous loading of shipped data by path, relative to the asset folder and without the
// file extension (text resources are .txt files, scene-object assets .json, sprites .png).
class Resources {
 public:
  static void SetRoot(std::string dir);
  static const std::string& Root();
  static std::string FullPath(const std::string& path, const char* extension);
  // Why `path` may not be read, or empty: asset paths are relative and stay inside the asset
  // folder ("a/../b" is fine, "../b" and "/etc/b" are not).
  static std::string PathProblem(const std::string& path);
  // The cap of AssetLimits for files ending in `extension` (kDataBytes for one it does not know),
  // and what such a file is called in messages ("a sound").
  static std::size_t MaxBytes(const char* extension);
  static const char* KindName(const char* extension);
  // "refdata/scene" reads <root>/refdata/scene.txt; nothing when that is not a readable regular
  // file (Missing, quietly) or is refused (Malformed, with an error naming the file).
  static std::optional<TextResource> LoadText(const std::string& path, LoadStatus* status = nullptr);
  // The raw bytes of `<root>/<path><extension>`. Nothing when it is not a readable regular file
  // (Missing), or when it is refused (Malformed, with `why`: a path that leaves the asset folder,
  // a file over the cap of its kind). Logs nothing: the caller names the file that asked.
  static std::optional<std::string> ReadBytes(const std::string& path, const char* extension,
                                              LoadStatus* status = nullptr, std::string* why = nullptr);

  // "prefabs/Scene/Room_1" reads <root>/prefabs/Scene/Room_1.json. Parsed once per file and
  // shared; failures are not kept, so a fixed file loads on the next request.
  static std::shared_ptr<const Prefab> LoadPrefab(const std::string& path, LoadStatus* status = nullptr);
  // "Atlas/Main/coin" reads <root>/Atlas/Main/coin.png. Decoded once per file.
  static std::shared_ptr<const Sprite> LoadSprite(const std::string& path, LoadStatus* status = nullptr);
  // Forgets every parsed asset and decoded sprite (after files changed on disk).
  static void ClearCache();
};

}  // namespace plat
