// The widget helpers of Util: sprites from the atlases and texts from the language service.
#include <fmt/format.h>

#include "frame/assets/LocalAssetMgr.h"
#include "frame/util/LangProxy.h"
#include "frame/util/Util.h"
#include "platform/log/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

void Util::SetSprite(plat::ui::Image* image, const std::string& spriteName, const std::string& atlasName,
                     bool setNative) {
  if (!image) return;
  auto sprite = LocalAssetMgr::Load_UISprite(fmt::format("Atlas/{0}/{1}", atlasName, spriteName));
  if (!sprite) plat::Log::Error("Sprite is null " + atlasName + "/" + spriteName);
  // Runs for a null sprite too, so a failed load does not leave the previous picture showing.
  image->SetSprite(sprite);
  if (setNative) image->SetNativeSize();
}

namespace {
// Shared by both setters. A null objs means plain text, while an empty list still counts as
// format. The label's existing LangProxy is reused, so a later call replaces the earlier key.
void Bind(plat::ui::Text* text, const std::string& key, const std::vector<std::string>* objs) {
  if (!text || !text->IsAlive()) return;
  LangProxy* proxy = Util::AddMissingComponent<LangProxy>(&text->sceneObject());
  proxy->key = key;
  proxy->isFormat = objs != nullptr;
  // Arguments left from an earlier format call must not survive a switch to plain text.
  if (objs) proxy->args = *objs;
  else proxy->args.clear();
  proxy->isBind = true;
  // Comes last so that the refresh finds all the fields set.
  proxy->Refresh();
}
}  // namespace

void Util::SetText(plat::ui::Text* text, const std::string& key) { Bind(text, key, nullptr); }

void Util::SetTextFormat(plat::ui::Text* text, const std::string& key, const std::vector<std::string>& objs) {
  Bind(text, key, &objs);
}
