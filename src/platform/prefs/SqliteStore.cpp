#include "platform/prefs/SqliteStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/log/Log.h"
#include "platform/prefs/FileQuarantine.h"
#include "platform/prefs/PrefValue.h"
#include "platform/prefs/StoreFile.h"

namespace plat {
namespace {

using quarantine::Companions;
using quarantine::MoveAside;
using quarantine::MoveOrphans;
using quarantine::Orphans;
using quarantine::PathKind;
using quarantine::Probe;
using namespace store_file;

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

bool EnsureParentDir(const std::string& path, std::string& why) {
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (parent.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(parent, ec);
  if (ec) return why = "cannot create directory " + Quoted(parent.string()) + ": " + ec.message(), false;
  return true;
}

}  // namespace

SqliteStore::SqliteStore(std::string path) : path_(std::move(path)) {}
SqliteStore::~SqliteStore() { CloseDb(); }

void SqliteStore::CloseDb() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool SqliteStore::Load(PrefMap& values, bool& troubled) {
  const std::string& path = path_;
  auto inMemory = [&](const std::string& text) {
    Log::Error("Preference store: " + text + "; running in memory, saves will keep retrying");
    needsFile_ = fullWrite_ = troubled = true;
    return false;
  };
  if (path.empty()) return inMemory("no save file path given");
  std::string why;
  if (!EnsureParentDir(path, why)) return inMemory(why);
  PathKind kind = Probe(path);
  if (kind == PathKind::Other) return inMemory(Quoted(path) + " is not a file");
  if (kind == PathKind::Unreachable) why = std::strerror(errno);
  if (kind == PathKind::Missing) {
    bool foreign = false;
    Orphans orphans = MoveOrphans(path, why);
    if (orphans == Orphans::Failed || !CreateFresh(why, foreign)) return inMemory("cannot create " + Quoted(path) + " (" + why + ")");
    return orphans == Orphans::None;
  }
  Loaded load = kind == PathKind::Unreachable ? Loaded::Unavailable : LoadFile(values, why, troubled);
  if (load == Loaded::Ok) return why.empty();
  values.clear();
  if (load == Loaded::Unavailable) {
    CloseDb();
    // Locked by another program or closed to us: what it holds is unknown, maybe the player's
    // whole progress, so it is neither moved nor written over by a run that could not read it.
    unread_ = troubled = true;
    Log::Error("Preference store: cannot read " + Quoted(path) + " (" + why +
               "); it is kept as it is, and this run starts from defaults and saves nothing over it");
    return false;
  }
  // Not ours: keep its bytes under a new name and start from defaults. Moved while still open, as
  // closing would let SQLite delete a journal it cannot use.
  std::string moveWhy;
  std::string moved = MoveAside(path, moveWhy);
  CloseDb();
  if (moved.empty())
    return inMemory("cannot read " + Quoted(path) + " (" + why + ") and cannot move it aside (" + moveWhy +
                    "); starting from defaults");
  Log::Error("Preference store: cannot read " + Quoted(path) + " (" + why + "); moved it to " + Quoted(moved) +
             " and starting from defaults");
  bool foreign = false;
  if (!CreateFresh(why, foreign)) inMemory("cannot create " + Quoted(path) + " (" + why + ")");
  return false;
}

// Connects to path_ and tells what it holds, falling back to reading when it cannot be written.
// A journal beside the file is replayed onto it by SQLite when it is read; one that turns a file
// that reads as ours on its own into something else belongs to another database, and is moved
// aside so that the save itself plays on.
FileCheck SqliteStore::ConnectChecked(std::string& why, bool& readOnly, bool& journalAside, int& code) {
  bool aloneOurs = false;
  if (HasWriteAheadLog(path_)) {
    std::string aloneWhy;
    int aloneCode = SQLITE_OK;
    // Immutable: SQLite reads the file alone and never looks at the journal beside it.
    if (sqlite3* alone = Connect(path_, aloneWhy, aloneCode, Access::ReadUnchanging)) {
      aloneOurs = CheckFile(alone, aloneWhy, aloneCode) == FileCheck::Ours;
      sqlite3_close(alone);
    }
  }
  db_ = Connect(path_, why, code);
  // Until the journal proves to be this file's, closing must not copy it into the file.
  if (db_ && aloneOurs) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  FileCheck check = db_ ? CheckFile(db_, why, code) : FileCheck::Unavailable;
  if (check == FileCheck::Foreign && aloneOurs) {
    CloseDb();
    std::string moveWhy;
    std::string moved = MoveAside(path_, moveWhy, Companions::JournalOnly);
    if (moved.empty())
      return why = "its journal files are another database's (" + why + ") and cannot be moved aside (" + moveWhy + ")",
             FileCheck::Unavailable;
    Log::Error("Preference store: the journal files beside " + Quoted(path_) + " are not this save's (" + why +
               "); moved them to " + Quoted(moved + "-wal") + " and playing the save without them");
    journalAside = true;
    why.clear();
    db_ = Connect(path_, why, code);
    check = db_ ? CheckFile(db_, why, code) : FileCheck::Unavailable;
  } else if (db_ && aloneOurs) {
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  }
  if (check == FileCheck::Unavailable && !IsBusy(code)) {
    CloseDb();
    std::string roWhy;
    FileCheck ro = FileCheck::Unavailable;
    db_ = ConnectReadOnly(path_, ro, roWhy, code);
    if (db_) check = ro, why = roWhy, readOnly = true;
  }
  return check;
}

// Opens path_ and loads every row. Damaged: not a store of ours, to be moved aside (reason in
// why). Unavailable: it cannot be read now (locked, no permission); it must be left alone. Ok
// with a non-empty why: it loaded but something was wrong (already logged).
SqliteStore::Loaded SqliteStore::LoadFile(PrefMap& values, std::string& why, bool& troubled) {
  why.clear();
  int code = SQLITE_OK;
  bool readOnly = false;
  bool journalAside = false;
  FileCheck check = ConnectChecked(why, readOnly, journalAside, code);
  if (check == FileCheck::Unavailable) return Loaded::Unavailable;
  if (check == FileCheck::Foreign) return Loaded::Damaged;
  if (check == FileCheck::Fresh) {
    // An empty file we cannot write: nothing to lose, so it goes aside like a damaged one.
    if (readOnly || !CreateSchema(db_, why)) return Loaded::Damaged;
    if (!RememberFile()) return why = "it vanished while opening", Loaded::Damaged;
    if (journalAside) why = "journal files set aside";
    return Loaded::Ok;
  }
  int bad = 0;
  if (Loaded rows = ReadRows(values, bad, why); rows != Loaded::Ok) return rows;
  if (!RememberFile()) return why = "it vanished while opening", Loaded::Damaged;
  if (bad) why = std::to_string(bad) + " unreadable values";
  else if (journalAside) why = "journal files set aside";
  std::string writeWhy;
  if (readOnly || sqlite3_db_readonly(db_, "main") == 1) {
    writeWhy = "read-only";
  } else if (!Configure(db_, writeWhy) && writeWhy.empty()) {
    writeWhy = "not writable";
  }
  if (!writeWhy.empty()) {
    // Readable but not writable now: keep the values; every save reconnects and tries again.
    Log::Error("Preference store: cannot write " + Quoted(path_) + " (" + writeWhy +
               "); playing from what it holds, changes stay in memory until a save succeeds");
    troubled = true;
    CloseDb();
    if (why.empty()) why = writeWhy;
  }
  return Loaded::Ok;
}

// Loads every row; a row whose value does not fit its kind is logged and skipped.
SqliteStore::Loaded SqliteStore::ReadRows(PrefMap& values, int& bad, std::string& why) {
  auto failed = [&] {
    why = DbError(db_);
    return IsAccessProblem(sqlite3_extended_errcode(db_)) ? Loaded::Unavailable : Loaded::Damaged;
  };
  Statement st(db_, "SELECT key, kind, value FROM prefs");
  if (!st.ok()) return failed();
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    sqlite3_stmt* s = st.get();
    const unsigned char* k = sqlite3_column_text(s, 0);
    std::string key = k ? std::string(reinterpret_cast<const char*>(k), sqlite3_column_bytes(s, 0)) : "";
    int kind = sqlite3_column_int(s, 1);
    StoredPref row;
    row.kind = kind;
    // Only the accessor of the column's own type, so SQLite converts nothing.
    switch (sqlite3_column_type(s, 2)) {
      case SQLITE_INTEGER:
        row.type = StoredPref::Type::Integer;
        row.integer = sqlite3_column_int64(s, 2);
        break;
      case SQLITE_FLOAT:
        row.type = StoredPref::Type::Real;
        row.real = sqlite3_column_double(s, 2);
        break;
      case SQLITE_TEXT: {
        row.type = StoredPref::Type::Text;
        const unsigned char* t = sqlite3_column_text(s, 2);
        row.text = std::string_view(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(s, 2)));
        break;
      }
      case SQLITE_BLOB: row.type = StoredPref::Type::Blob; break;
      default: row.type = StoredPref::Type::Null; break;
    }
    if (auto value = DecodePref(row)) {
      values[key] = std::move(*value);
      continue;
    }
    ++bad;
    Log::Error("Preference store: " + Quoted(path_) + ": key \"" + key + "\" has an unreadable value (kind " +
               std::to_string(kind) + "); it reads as missing");
  }
  if (rc != SQLITE_DONE) return failed();
  return Loaded::Ok;
}

// Makes a new database at path_; foreign is set when something we did not make is in the way.
bool SqliteStore::CreateFresh(std::string& why, bool& foreign) {
  CloseDb();
  haveFile_ = false;
  foreign = false;
  int code = SQLITE_OK;
  db_ = Connect(path_, why, code);
  if (!db_) return false;  // nothing we could look at is moved
  std::string detail;
  FileCheck check = CheckFile(db_, detail, code);
  if (check == FileCheck::Unavailable) {
    why = detail;
    CloseDb();
    return false;
  }
  if (check != FileCheck::Fresh) {
    why = "another file is there";
    foreign = true;  // left open for the caller to move aside first
    return false;
  }
  if (!CreateSchema(db_, why) || !RememberFile()) {
    if (why.empty()) why = "it vanished while opening";
    CloseDb();
    return false;
  }
  return true;
}

bool SqliteStore::RememberFile() {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) return false;
  haveFile_ = true;
  fileDev_ = static_cast<std::uint64_t>(st.st_dev);
  fileIno_ = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

SqliteStore::AtPath SqliteStore::FileAtPath() const {
  struct stat st {};
  if (!haveFile_) return AtPath::Other;
  if (::stat(path_.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? AtPath::Other : AtPath::Unknown;
  if (!S_ISREG(st.st_mode)) return AtPath::Other;
  bool same = static_cast<std::uint64_t>(st.st_dev) == fileDev_ && static_cast<std::uint64_t>(st.st_ino) == fileIno_;
  return same ? AtPath::Same : AtPath::Other;
}

// Gets a connection to a file whose contents we know, making a new one when needed.
bool SqliteStore::Reconnect(std::string& why) {
  AtPath at = needsFile_ ? AtPath::Other : FileAtPath();
  if (at == AtPath::Unknown) return why = std::string("cannot look at it: ") + std::strerror(errno), false;
  if (!needsFile_ && at != AtPath::Same) {
    // Removed or replaced under us: we hold the truth, so write it all to a new file.
    Log::Warning("Preference store: " + Quoted(path_) + " was removed or replaced while running; writing every value anew");
    CloseDb();
    needsFile_ = fullWrite_ = true;
  }
  if (!needsFile_ && !db_) {
    int code = SQLITE_OK;
    db_ = Connect(path_, why, code);
    if (!db_) return false;
    std::string detail;
    FileCheck check = CheckFile(db_, detail, code);
    if (check == FileCheck::Unavailable) {
      // Locked, or its folder is read-only: ours still, so only this save fails.
      why = detail;
      CloseDb();
      return false;
    }
    if (check != FileCheck::Ours) {
      // Same name and inode, other contents: handled like a replaced file.
      Log::Warning("Preference store: " + Quoted(path_) + " no longer holds our values (" + detail + ")");
      needsFile_ = fullWrite_ = true;
    } else if (!Configure(db_, why)) {
      CloseDb();
      return false;
    }
  }
  if (needsFile_) {
    if (db_ && !MoveAsideOpen(why)) return false;
    if (!EnsureParentDir(path_, why)) return false;
    if (Probe(path_) == PathKind::Other) return why = "the path is not a file", false;
    if (MoveOrphans(path_, why) == Orphans::Failed) return false;
    bool foreign = false;
    if (!CreateFresh(why, foreign)) {
      if (!foreign || !MoveAsideOpen(why)) return false;
      if (!CreateFresh(why, foreign)) return false;
    }
    needsFile_ = false;
  }
  return true;
}

// We never loaded what the open connection shows: keep it rather than overwrite it.
bool SqliteStore::MoveAsideOpen(std::string& why) {
  std::string moved = MoveAside(path_, why);
  CloseDb();
  if (moved.empty()) return why = "cannot move the file there aside: " + why, false;
  Log::Error("Preference store: moved the file found at " + Quoted(path_) + " to " + Quoted(moved) +
             " rather than overwrite it");
  return true;
}

bool SqliteStore::WriteChanges(const PrefChanges& changes, std::string& why) {
  if (!Exec(db_, "BEGIN IMMEDIATE", why)) return false;
  bool ok = true;
  Statement upsert(db_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)");
  Statement erase(db_, "DELETE FROM prefs WHERE key = ?1");
  ok = upsert.ok() && erase.ok();
  if (ok && (changes.clearAll || fullWrite_)) ok = Exec(db_, "DELETE FROM prefs", why);
  auto put = [&](const std::string& key, const PrefValue& v) {
    sqlite3_stmt* s = upsert.get();
    sqlite3_reset(s);
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    const StoredPref row = EncodePref(v);
    sqlite3_bind_int(s, 2, row.kind);
    switch (row.type) {
      case StoredPref::Type::Integer: sqlite3_bind_int64(s, 3, row.integer); break;
      case StoredPref::Type::Real: sqlite3_bind_double(s, 3, row.real); break;
      case StoredPref::Type::Text:
        sqlite3_bind_text(s, 3, row.text.data(), static_cast<int>(row.text.size()), SQLITE_STATIC);
        break;
      default: sqlite3_bind_null(s, 3); break;
    }
    return sqlite3_step(s) == SQLITE_DONE;
  };
  if (ok && fullWrite_) {
    for (const auto& [key, v] : changes.values)
      if (!(ok = put(key, v))) break;
  } else if (ok) {
    for (const std::string& key : changes.changed) {
      auto it = changes.values.find(key);
      if (it != changes.values.end()) {
        ok = put(key, it->second);
      } else {
        sqlite3_stmt* s = erase.get();
        sqlite3_reset(s);
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        ok = sqlite3_step(s) == SQLITE_DONE;
      }
      if (!ok) break;
    }
  }
  if (ok) ok = Exec(db_, "COMMIT", why);
  else if (why.empty()) why = DbError(db_);
  if (!ok) {
    std::string ignored;
    Exec(db_, "ROLLBACK", ignored);
  }
  return ok;
}

bool SqliteStore::Current() const { return !fullWrite_ && !unread_ && FileAtPath() == AtPath::Same; }

bool SqliteStore::Write(const PrefChanges& changes, std::string& problem) {
  const std::string pending = std::to_string(changes.pending());
  if (path_.empty()) return problem = "no save file path given; nothing written", false;
  if (unread_) {
    problem = "not saving to " + Quoted(path_) + ": it could not be read when the game started, so " + pending +
              " changes stay in memory and the file is kept as it is";
    return false;
  }
  std::string why;
  if (!Reconnect(why) || !WriteChanges(changes, why)) {
    problem = "cannot save " + Quoted(path_) + ": " + why + "; " + pending + " changes kept in memory";
    // A fresh connection next time picks up fixed permissions or a new file.
    CloseDb();
    return false;
  }
  fullWrite_ = false;
  return true;
}

}  // namespace plat
