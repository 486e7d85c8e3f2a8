/*
 * Turns short asset names into resource paths, loads them through plat::Resources and logs
 * failures. No state is kept here, and a failed load comes back empty, so callers have to check
 * the result.
 */
#include "frame/assets/LocalAssetMgr.h"

#include "platform/log/Log.h"

void LocalAssetMgr::Load_RefData(const std::string& name,
                                 const std::function<void(const std::optional<plat::TextResource>&)>& callback) {
  const std::string path = "refdata/" + name;
  auto res = plat::Resources::LoadText(path);
  if (!res) plat::Log::Error("Failed Load_RefData from " + path);
  // Called on failure too, with an empty optional, so the receiver must test it. A null callback
  // is skipped, as calling it would throw.
  if (callback) callback(res);
}

std::shared_ptr<const plat::Sprite> LocalAssetMgr::Load_UISprite(const std::string& path) {
  auto sprite = plat::Resources::LoadSprite(path);
  if (!sprite) plat::Log::Error("Load_UISprite: sprite = " + path + ", failed!");
  return sprite;
}

std::shared_ptr<const plat::Prefab> LocalAssetMgr::Load_Prefab(const std::string& path) {
  const std::string full = std::string(kPrefabFolder) + "/" + path;
  // Starts as Loaded, so the error below appears only when the loader itself reports Missing.
  plat::LoadStatus status = plat::LoadStatus::Loaded;
  auto prefab = plat::Resources::LoadPrefab(full, &status);
  // A malformed file has logged its own, more precise error.
  if (status == plat::LoadStatus::Missing) plat::Log::Error("Failed Load_Prefab from " + full);
  return prefab;
}

std::shared_ptr<const plat::Prefab> LocalAssetMgr::Load_UI(const std::string& name) {
  // The name "Shop" becomes "ui/Win_Shop".
  const std::string path = "ui/Win_" + name;
  auto prefab = plat::Resources::LoadPrefab(path);
  if (!prefab) plat::Log::Error("Failed UIPrb_Local from " + path);
  return prefab;
}

std::shared_ptr<const plat::Prefab> LocalAssetMgr::Load_UIShared(const std::string& name) {
  // No "Win_" here, so the same name given to Load_UI and to this leads to two different assets.
  const std::string path = "ui/" + name;
  auto prefab = plat::Resources::LoadPrefab(path);
  if (!prefab) plat::Log::Error("Failed UIShared_Local from " + path);
  return prefab;
}
