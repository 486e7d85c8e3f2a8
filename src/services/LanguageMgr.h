#pragma once
#include <string>
#include <unordered_map>

#include "frame/bus/Singleton.h"

// Text by key for the current language, from the table "lang/<language>.json" (one object of
// key: text). Unknown keys show as the key itself, so a missing translation is visible rather
// than blank. Labels bound with Util::SetText follow a change of language.
class LanguageMgr : public Singleton<LanguageMgr> {
 public:
  // Loads the current language's table and becomes the text source of bound labels.
  void Init();
  // Switches the language: loads its table and announces LangChange, on which bound labels
  // take their new texts. An unknown language keeps the old texts (with an error).
  void SetLanguage(const std::string& language);
  void SetText(const std::string& key, std::string text) { texts_[key] = std::move(text); }
  const std::string& GetText(const std::string& key) const;
  bool HasText(const std::string& key) const { return texts_.count(key) != 0; }
  const std::string& language() const { return language_; }

 private:
  // The table of `language`, or false with an error naming the file and the fault.
  static bool Load(const std::string& language, std::unordered_map<std::string, std::string>& out);

  std::string language_ = "en";
  std::unordered_map<std::string, std::string> texts_;
};
