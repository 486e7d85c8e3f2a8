#include "services/LanguageMgr.h"

#include <nlohmann/json.hpp>

#include "frame/bus/Send.h"
#include "frame/util/LangProxy.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

bool LanguageMgr::Load(const std::string& language, std::unordered_map<std::string, std::string>& out) {
  const std::string path = "lang/" + language;
  const std::string file = path + ".json";
  const auto bytes = plat::Resources::ReadBytes(path, ".json");
  if (!bytes) {
    plat::Log::Error("Failed LangTable from " + file);
    return false;
  }
  nlohmann::json table;
  try {
    table = nlohmann::json::parse(*bytes, nullptr, true, true);
  } catch (const nlohmann::json::parse_error& e) {
    plat::Log::Error(file + ": " + e.what());
    return false;
  }
  if (!table.is_object()) {
    plat::Log::Error(file + ": expected one object of key: text");
    return false;
  }
  std::unordered_map<std::string, std::string> texts;
  for (const auto& [key, value] : table.items()) {
    if (!value.is_string()) {
      plat::Log::Error(file + ": \"" + key + "\": expected a text");
      return false;
    }
    texts[key] = value.get<std::string>();
  }
  out = std::move(texts);
  return true;
}

void LanguageMgr::Init() {
  Load(language_, texts_);
  LangProxy::SetLookup([](const std::string& key) -> const std::string& { return Instance().GetText(key); });
}

void LanguageMgr::SetLanguage(const std::string& language) {
  if (!Load(language, texts_)) return;
  language_ = language;
  Send::SendMsg(SendType::LangChange);
}

const std::string& LanguageMgr::GetText(const std::string& key) const {
  auto it = texts_.find(key);
  return it == texts_.end() ? key : it->second;
}
