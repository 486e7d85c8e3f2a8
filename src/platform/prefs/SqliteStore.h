#pragma once
#include <cstdint>
#include <string>

#include "platform/prefs/StoreBackend.h"
#include "platform/prefs/StoreFile.h"

struct sqlite3;

namespace plat {

// The desktop's store back end: an SQLite file, written in one transaction per save, so a process
// killed at any instant leaves the old or the new values.
//
// File layout (kept this simple so every later version can read it):
//   PRAGMA user_version = 1
//   CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)
//   kind 0: value INTEGER (32-bit), 1: value REAL (a float; NULL stands for NaN), 2: value TEXT.
// A file that is not such a database (garbage, other tables, a newer user_version) is moved
// aside under a fresh name and the store starts from defaults with a new file; journal files of
// another database beside a good one are moved aside and the file alone is played. Only that: a
// save we may read but not write (read-only file or folder, another program's write lock) is
// played from memory and every save tries again; one we cannot read at all (no permission, a lock
// that keeps readers out) is left as it is and never written over, and the run starts from defaults.
class SqliteStore final : public StoreBackend {
 public:
  explicit SqliteStore(std::string path);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  bool Load(PrefMap& values, bool& troubled) override;
  bool Write(const PrefChanges& changes, std::string& problem) override;
  bool Current() const override;
  const std::string& where() const override { return path_; }

 private:
  enum class Loaded { Ok, Damaged, Unavailable };
  enum class AtPath { Same, Other, Unknown };

  void CloseDb();
  Loaded LoadFile(PrefMap& values, std::string& why, bool& troubled);
  store_file::FileCheck ConnectChecked(std::string& why, bool& readOnly, bool& journalAside, int& code);
  Loaded ReadRows(PrefMap& values, int& bad, std::string& why);
  bool CreateFresh(std::string& why, bool& foreign);
  bool Reconnect(std::string& why);
  bool MoveAsideOpen(std::string& why);
  bool RememberFile();
  AtPath FileAtPath() const;
  bool WriteChanges(const PrefChanges& changes, std::string& why);

  std::string path_;
  sqlite3* db_ = nullptr;
  // Identity of the file whose contents we know (loaded or created); we only write into it.
  bool haveFile_ = false;
  std::uint64_t fileDev_ = 0, fileIno_ = 0;
  bool needsFile_ = false;  // no known file at path_: the next save must make one
  bool fullWrite_ = false;  // the known file lacks our base state: the next save writes all values
  bool unread_ = false;     // a file we could not read is at path_: never moved, never written over
};

}  // namespace plat
