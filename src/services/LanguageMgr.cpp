/*
 * Loads a language's table into a key-to-text map and serves lookups from it. Load fills a
 * separate map and hands it over only when the whole file is valid, so a failure leaves the old
 * texts in place. SetLanguage sends LangChange last, when lookups already give the new texts.
 */
#include "services/LanguageMgr.h"

#include <nlohmann/json.hpp>

#include "frame/bus/Send.h"
#include "frame/util/LangProxy.h"
#include "platform/log/Log.h"
#include "platform/resources/JsonText.h"
#include "platform/resources/Resources.h"

bool LanguageMgr::Load(const std::string& language, std::unordered_map<std::string, std::string>& out) {
  const std::string path = "lang/" + language;
  const std::string file = path + ".json";
  plat::LoadStatus status = plat::LoadStatus::Missing;
  std::string why;
  const auto bytes = plat::Resources::ReadBytes(path, ".json", &status, &why);
  if (!bytes) {
    plat::Log::Error(status == plat::LoadStatus::Missing ? "Failed LangTable from " + file : file + ": " + why);
    return false;
  }
  // The asset reader: a number out of range or a deep nesting is an error like a syntax one.
  nlohmann::json table;
  std::string error;
  if (!plat::ReadJsonText(*bytes, table, error)) {
    plat::Log::Error(file + ": " + error);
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
  // Replaces the whole map, so entries added through SetText go too.
  out = std::move(texts);
  return true;
}

void LanguageMgr::Init() {
  Load(language_, texts_);
  LangProxy::SetLookup([](const std::string& key) -> const std::string& { return Instance().GetText(key); });
}

void LanguageMgr::SetLanguage(const std::string& language) {
  // The name changes only after a successful load, keeping language_ and texts_ in step.
  if (!Load(language, texts_)) return;
  language_ = language;
  Send::SendMsg(SendType::LangChange);
}

const std::string& LanguageMgr::GetText(const std::string& key) const {
  auto it = texts_.find(key);
  // For an unknown key this returns the caller's own string by reference, so the result lives only
  // as long as that argument.
  return it == texts_.end() ? key : it->second;
}
