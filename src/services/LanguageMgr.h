#pragma once
#include <string>
#include <unordered_map>

#include "frame/bus/Singleton.h"

// Text by key for the current language. Unknown keys show as the key itself, so a missing
// translation is visible rather than blank.
class LanguageMgr : public Singleton<LanguageMgr> {
 public:
  void Init();
  void SetText(const std::string& key, std::string text) { texts_[key] = std::move(text); }
  const std::string& GetText(const std::string& key) const;
  const std::string& language() const { return language_; }

 private:
  std::string language_ = "en";
  std::unordered_map<std::string, std::string> texts_;
};
