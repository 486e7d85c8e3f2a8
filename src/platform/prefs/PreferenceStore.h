#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <variant>

struct sqlite3;

namespace plat {

// The persistent key/value store: ints, floats and texts by key. Reads and writes go to an
// in-memory map; Save() writes what changed since the last successful save to an SQLite file,
// in one transaction, so a process killed at any instant leaves the old or the new values.
//
// File layout (kept this simple so every later version can read it):
//   PRAGMA user_version = 1
//   CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)
//   kind 0: value INTEGER (32-bit), 1: value REAL (a float; NULL stands for NaN), 2: value TEXT.
// A file that is not such a database (garbage, other tables, a newer user_version) is moved
// aside under a fresh name and the store starts from defaults with a new file. Only that: a save
// we may read but not write (read-only file or folder, another program's write lock) is played
// from memory and every Save() tries again; one we cannot read at all (no permission, a lock that
// keeps readers out) is left as it is and never written over, and the run starts from defaults.
class PreferenceStore {
 public:
  PreferenceStore();
  ~PreferenceStore();  // closes the file without saving: quitting code calls Save() itself
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // The game's store.
  static PreferenceStore& Main();
  // $XDG_DATA_HOME/needle-clinic/save.db, else $HOME/.local/share/needle-clinic/save.db.
  static std::string DefaultPath();

  // Drops whatever was held and loads the file (creating it and its directory if missing).
  // False when something was wrong; the store then still works, from what it could read.
  bool Open(const std::string& path);
  // An empty store with no file; Save() succeeds without writing.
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
  const std::string& path() const { return path_; }

 private:
  using Value = std::variant<int, float, std::string>;
  enum class Mode { Closed, Memory, File };

  enum class Load { Ok, Damaged, Unavailable };
  enum class AtPath { Same, Other, Unknown };

  void Reset();
  void Set(const std::string& key, Value value);
  void CloseDb();
  Load LoadFile(std::string& why);
  Load ReadRows(int& bad, std::string& why);
  bool SaveNow();
  void SaveProblem(const std::string& text);
  bool CreateFresh(std::string& why, bool& foreign);
  bool Reconnect(std::string& why);
  bool MoveAsideOpen(std::string& why);
  bool RememberFile();
  AtPath FileAtPath() const;
  bool WriteChanges(std::string& why);

  Mode mode_ = Mode::Closed;
  std::string path_;
  sqlite3* db_ = nullptr;
  // Identity of the file whose contents we know (loaded or created); we only write into it.
  bool haveFile_ = false;
  std::uint64_t fileDev_ = 0, fileIno_ = 0;
  bool needsFile_ = false;  // no known file at path_: the next save must make one
  bool fullWrite_ = false;  // the known file lacks our base state: the next save writes all values
  bool unread_ = false;
  bool lastSaveFailed_ = false;
  bool failing_ = false;  // saving trouble was reported as an error and no save has worked since     // a file we could not read is at path_: never moved, never written over
  std::map<std::string, Value, std::less<>> values_;
  std::set<std::string, std::less<>> dirty_;
  bool clearAll_ = false;
};

}  // namespace plat
