#include "frame/assets/LocalAssetMgr.h"

#include "platform/log/Log.h"

void LocalAssetMgr::Load_RefData(const std::string& name,
                                 const std::function<void(const std::optional<plat::TextResource>&)>& callback) {
  const std::string path = "refdata/" + name;
  auto res = plat::Resources::LoadText(path);
  if (!res) plat::Log::Error("Failed Load_RefData from " + path);
  if (callback) callback(res);
}
