#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/resources/Resources.h"

// The game's door to shipped resources.
class LocalAssetMgr {
 public:
  // The folder of scene-object assets under the asset root.
  static constexpr const char* kPrefabFolder = "prefabs";

  // Loads "refdata/" + name synchronously and calls back at once, with nothing when it is missing.
  static void Load_RefData(const std::string& name,
                           const std::function<void(const std::optional<plat::TextResource>&)>& callback);
  // The sprite at `path` ("Atlas/{0}/{1}"), or nothing with the error
  // "Load_UISprite: sprite = <path>, failed!".
  static std::shared_ptr<const plat::Sprite> Load_UISprite(const std::string& path);
  // The scene-object asset at `path` inside the prefab folder ("Scene/Room_1"), or nothing. A
  // missing file logs "Failed Load_Prefab from prefabs/<path>"; a malformed one has already
  // logged its own error naming the file and the place.
  static std::shared_ptr<const plat::Prefab> Load_Prefab(const std::string& path);
  // The window asset "ui/Win_" + name, or nothing with the error "Failed UIPrb_Local from <path>".
  static std::shared_ptr<const plat::Prefab> Load_UI(const std::string& name);
  // A shared UI asset "ui/" + name (the window mask and close catcher), or nothing with the error
  // "Failed UIShared_Local from <path>".
  static std::shared_ptr<const plat::Prefab> Load_UIShared(const std::string& name);
};
