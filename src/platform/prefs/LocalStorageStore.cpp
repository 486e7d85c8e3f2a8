/*
 * Loads and saves the whole preference map as one text under one storage key. Load decodes the
 * entry and, if that fails, copies it to a free name; when the entry cannot be read or cannot be
 * copied, it sets `unread_`, which makes every later Write refuse.
 */
#include "platform/prefs/LocalStorageStore.h"

#include "platform/log/Log.h"
#include "platform/prefs/AsideName.h"
#include "platform/prefs/PrefText.h"

namespace plat {
namespace {
std::string Quoted(const std::string& key) { return "\"" + key + "\""; }
}  // namespace

LocalStorageStore::LocalStorageStore(std::string key, std::shared_ptr<KeyValueStore> storage)
    : key_(std::move(key)), storage_(std::move(storage)) {}

bool LocalStorageStore::Load(PrefMap& values, bool& troubled) {
  // Sets both flags and returns false, so a failing path can return its result directly.
  auto keepOut = [&](const std::string& text) {
    Log::Error("Preference store: " + text + "; this run starts from defaults and saves nothing over it");
    unread_ = troubled = true;
    return false;
  };
  if (key_.empty()) return keepOut("no storage key given");
  std::string text, why;
  switch (storage_->Get(key_, text, why)) {
    case KeyValueStore::Got::Missing: return true;
    case KeyValueStore::Got::Failed: return keepOut("cannot read the stored game " + Quoted(key_) + " (" + why + ")");
    case KeyValueStore::Got::Value: break;
  }
  if (auto decoded = DecodePrefText(text, why)) {
    values = std::move(*decoded);
    return true;
  }
  const std::string aside = AsideName(key_, [this](const std::string& k) { return storage_->Has(k); });
  // Stands as the reason when no name was free, since Set is then not called.
  std::string setWhy = "no free key";
  if (aside.empty() || !storage_->Set(aside, text, setWhy))
    return keepOut("cannot read the stored game " + Quoted(key_) + " (" + why + ") and cannot copy it aside (" + setWhy + ")");
  Log::Error("Preference store: cannot read the stored game " + Quoted(key_) + " (" + why + "); copied it to " +
             Quoted(aside) + " and starting from defaults");
  // `unread_` stays false here: the copy holds the old text, so the next Write may replace the
  // entry.
  return false;
}

bool LocalStorageStore::Write(const PrefChanges& changes, std::string& problem) {
  const std::string pending = std::to_string(changes.pending());
  if (unread_) {
    problem = "not saving to " + Quoted(key_) + ": it could not be read when the game started, so " + pending +
              " changes stay in memory and it is kept as it is";
    return false;
  }
  std::string why;
  if (!storage_->Set(key_, EncodePrefText(changes.values), why)) {
    problem = "cannot save " + Quoted(key_) + ": " + why + "; " + pending + " changes kept in memory";
    return false;
  }
  return true;
}

}  // namespace plat
