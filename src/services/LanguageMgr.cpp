#include "services/LanguageMgr.h"

void LanguageMgr::Init() {}

const std::string& LanguageMgr::GetText(const std::string& key) const {
  auto it = texts_.find(key);
  return it == texts_.end() ? key : it->second;
}
