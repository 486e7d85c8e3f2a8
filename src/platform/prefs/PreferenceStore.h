#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "platform/prefs/StoreBackend.h"

namespace plat {

// The persistent key/value store: ints, floats and texts by key. Reads and writes go to an
// in-memory map; Save() hands what changed since the last successful save to a back end, which
// keeps it all or nothing: a file on the desktop (SqliteStore.h), the page's localStorage in a
// browser (LocalStorageStore.h).
class PreferenceStore {
 public:
  PreferenceStore();
  ~PreferenceStore();  // closes the back end without saving: quitting code calls Save() itself
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // The game's store.
  static PreferenceStore& Main();
  // Desktop: $XDG_DATA_HOME/needle-clinic/save.db, else $HOME/.local/share/needle-clinic/save.db.
  // Browser: the localStorage key "needle-clinic/save".
  static std::string DefaultPath();

  // Drops whatever was held and loads from this platform's own back end at path (a file, created
  // with its directory if missing; in a browser a localStorage key). False when something was
  // wrong; the store then still works, from what it could read.
  bool Open(const std::string& path);
  bool Open(std::unique_ptr<StoreBackend> backend);
  // An empty store with no back end; Save() succeeds without writing.
  void OpenInMemory();

  int GetInt(const std::string& key, int def) const;  // def unless the key holds an int
  float GetFloat(const std::string& key, float def) const;
  std::string GetString(const std::string& key, const std::string& def) const;
  bool HasKey(const std::string& key) const;

  // A set replaces the key's value and its kind.
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Writes the pending changes; on failure logs why, keeps them and returns false.
  bool Save();
  // Whether the latest Save() failed; false before the first.
  bool lastSaveFailed() const { return lastSaveFailed_; }
  // Changed or deleted keys not yet saved, plus one for a pending DeleteAll.
  std::size_t pendingCount() const { return dirty_.size() + (clearAll_ ? 1 : 0); }
  const std::string& path() const;

 private:
  enum class Mode { Closed, Memory, Backend };

  void Reset();
  void Set(const std::string& key, PrefValue value);
  bool SaveNow();
  void SaveProblem(const std::string& text);

  Mode mode_ = Mode::Closed;
  std::unique_ptr<StoreBackend> backend_;
  bool lastSaveFailed_ = false;
  bool failing_ = false;  // saving trouble was reported as an error and no save has worked since
  PrefMap values_;
  PrefKeys dirty_;
  bool clearAll_ = false;
};

// This build's back end for a path (SQLite on the desktop, localStorage in a browser).
std::unique_ptr<StoreBackend> MakePlatformStore(const std::string& path);

}  // namespace plat
