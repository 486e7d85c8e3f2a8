#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/resources/Prefab.h"
#include "platform/resources/Sprite.h"

namespace plat {

struct TextResource {
  std::string name;  // the last part of the path, used in messages
  std::string text;
};

// Why a load gave nothing: the file is not there, or it is there but not a valid resource
// (then one error naming the file and the place has been logged).
enum class LoadStatus { Loaded, Missing, Malformed };

// Synchronous loading of shipped data by path, relative to the asset folder and without the
// file extension (text resources are .txt files, scene-object assets .json, sprites .png).
class Resources {
 public:
  static void SetRoot(std::string dir);
  static const std::string& Root();
  static std::string FullPath(const std::string& path, const char* extension);
  // "refdata/scene" reads <root>/refdata/scene.txt; nothing when that is not a readable regular file.
  static std::optional<TextResource> LoadText(const std::string& path);
  // The raw bytes of `<root>/<path><extension>`, or nothing when it is not a readable file.
  static std::optional<std::string> ReadBytes(const std::string& path, const char* extension);

  // "prefabs/Scene/Room_1" reads <root>/prefabs/Scene/Room_1.json. Parsed once per file and
  // shared; failures are not kept, so a fixed file loads on the next request.
  static std::shared_ptr<const Prefab> LoadPrefab(const std::string& path, LoadStatus* status = nullptr);
  // "Atlas/Main/coin" reads <root>/Atlas/Main/coin.png. Decoded once per file.
  static std::shared_ptr<const Sprite> LoadSprite(const std::string& path, LoadStatus* status = nullptr);
  // Forgets every parsed asset and decoded sprite (after files changed on disk).
  static void ClearCache();
};

}  // namespace plat
