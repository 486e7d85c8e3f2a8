#include "platform/prefs/PreferenceStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "platform/core/WorldReset.h"
#include "platform/log/Log.h"
#include "platform/prefs/FileQuarantine.h"
#include "platform/prefs/PrefValue.h"
#include "platform/prefs/StoreFile.h"

namespace plat {
namespace {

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

PreferenceStore::PreferenceStore() = default;
PreferenceStore::~PreferenceStore() { CloseDb(); }

PreferenceStore& PreferenceStore::Main() {
  static PreferenceStore store;
  return store;
}

namespace {
// A fresh world plays on an empty store in memory; a test that wants a file opens one.
const ResetRegistration kReset{ResetStage::Data, [] { PreferenceStore::Main().OpenInMemory(); }};
}  // namespace

std::string PreferenceStore::DefaultPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative XDG paths are meant to be ignored.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/needle-clinic/save.db";
  const char* home = std::getenv("HOME");
  if (home && home[0]) return std::string(home) + "/.local/share/needle-clinic/save.db";
  return "needle-clinic/save.db";
}

void PreferenceStore::CloseDb() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void PreferenceStore::Reset() {
  CloseDb();
  mode_ = Mode::Closed;
  path_.clear();
  haveFile_ = needsFile_ = fullWrite_ = clearAll_ = unread_ = lastSaveFailed_ = failing_ = false;
  values_.clear();
  dirty_.clear();
}

void PreferenceStore::OpenInMemory() {
  Reset();
  mode_ = Mode::Memory;
}

bool PreferenceStore::Open(const std::string& path) {
  Reset();
  mode_ = Mode::File;
  path_ = path;
  auto inMemory = [this](const std::string& text) {
    Log::Error("Preference store: " + text + "; running in memory, saves will keep retrying");
    needsFile_ = fullWrite_ = failing_ = true;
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
  Load load = kind == PathKind::Unreachable ? Load::Unavailable : LoadFile(why);
  if (load == Load::Ok) return why.empty();
  values_.clear();
  if (load == Load::Unavailable) {
    CloseDb();
    // Locked by another program or closed to us: what it holds is unknown, maybe the player's
    // whole progress, so it is neither moved nor written over by a run that could not read it.
    unread_ = failing_ = true;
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

// Opens path_ and loads every row. Damaged: not a store of ours, to be moved aside (reason in
// why). Unavailable: it cannot be read now (locked, no permission); it must be left alone. Ok
// with a non-empty why: it loaded but something was wrong (already logged).
PreferenceStore::Load PreferenceStore::LoadFile(std::string& why) {
  why.clear();
  int code = SQLITE_OK;
  db_ = Connect(path_, why, code);
  FileCheck check = db_ ? CheckFile(db_, why, code) : FileCheck::Unavailable;
  bool readOnly = false;
  if (check == FileCheck::Unavailable && !IsBusy(code)) {
    CloseDb();
    std::string roWhy;
    FileCheck ro = FileCheck::Unavailable;
    db_ = ConnectReadOnly(path_, ro, roWhy, code);
    if (db_) check = ro, why = roWhy, readOnly = true;
  }
  if (check == FileCheck::Unavailable) return Load::Unavailable;
  if (check == FileCheck::Foreign) return Load::Damaged;
  if (check == FileCheck::Fresh) {
    // An empty file we cannot write: nothing to lose, so it goes aside like a damaged one.
    if (readOnly || !CreateSchema(db_, why)) return Load::Damaged;
    if (!RememberFile()) return why = "it vanished while opening", Load::Damaged;
    return Load::Ok;
  }
  int bad = 0;
  if (Load rows = ReadRows(bad, why); rows != Load::Ok) return rows;
  if (!RememberFile()) return why = "it vanished while opening", Load::Damaged;
  if (bad) why = std::to_string(bad) + " unreadable values";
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
    failing_ = true;
    CloseDb();
    if (why.empty()) why = writeWhy;
  }
  return Load::Ok;
}

// Loads every row; a row whose value does not fit its kind is logged and skipped.
PreferenceStore::Load PreferenceStore::ReadRows(int& bad, std::string& why) {
  auto failed = [&] {
    why = DbError(db_);
    return IsAccessProblem(sqlite3_extended_errcode(db_)) ? Load::Unavailable : Load::Damaged;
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
      values_[key] = std::move(*value);
      continue;
    }
    ++bad;
    Log::Error("Preference store: " + Quoted(path_) + ": key \"" + key + "\" has an unreadable value (kind " +
               std::to_string(kind) + "); it reads as missing");
  }
  if (rc != SQLITE_DONE) return failed();
  return Load::Ok;
}

// Makes a new database at path_; foreign is set when something we did not make is in the way.
bool PreferenceStore::CreateFresh(std::string& why, bool& foreign) {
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

bool PreferenceStore::RememberFile() {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) return false;
  haveFile_ = true;
  fileDev_ = static_cast<std::uint64_t>(st.st_dev);
  fileIno_ = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

PreferenceStore::AtPath PreferenceStore::FileAtPath() const {
  struct stat st {};
  if (!haveFile_) return AtPath::Other;
  if (::stat(path_.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? AtPath::Other : AtPath::Unknown;
  if (!S_ISREG(st.st_mode)) return AtPath::Other;
  bool same = static_cast<std::uint64_t>(st.st_dev) == fileDev_ && static_cast<std::uint64_t>(st.st_ino) == fileIno_;
  return same ? AtPath::Same : AtPath::Other;
}

// Gets a connection to a file whose contents we know, making a new one when needed.
bool PreferenceStore::Reconnect(std::string& why) {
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
bool PreferenceStore::MoveAsideOpen(std::string& why) {
  std::string moved = MoveAside(path_, why);
  CloseDb();
  if (moved.empty()) return why = "cannot move the file there aside: " + why, false;
  Log::Error("Preference store: moved the file found at " + Quoted(path_) + " to " + Quoted(moved) +
             " rather than overwrite it");
  return true;
}

bool PreferenceStore::WriteChanges(std::string& why) {
  if (!Exec(db_, "BEGIN IMMEDIATE", why)) return false;
  bool ok = true;
  Statement upsert(db_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)");
  Statement erase(db_, "DELETE FROM prefs WHERE key = ?1");
  ok = upsert.ok() && erase.ok();
  if (ok && (clearAll_ || fullWrite_)) ok = Exec(db_, "DELETE FROM prefs", why);
  auto put = [&](const std::string& key, const Value& v) {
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
    for (const auto& [key, v] : values_)
      if (!(ok = put(key, v))) break;
  } else if (ok) {
    for (const std::string& key : dirty_) {
      auto it = values_.find(key);
      if (it != values_.end()) {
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

bool PreferenceStore::Save() {
  lastSaveFailed_ = !SaveNow();
  return !lastSaveFailed_;
}

bool PreferenceStore::SaveNow() {
  if (mode_ == Mode::Memory) {
    dirty_.clear();
    clearAll_ = false;
    return true;
  }
  if (mode_ == Mode::Closed) {
    Log::Error("Preference store: saved before it was opened; nothing written");
    return false;
  }
  if (path_.empty()) {
    SaveProblem("no save file path given; nothing written");
    return false;
  }
  if (unread_) {
    SaveProblem("not saving to " + Quoted(path_) + ": it could not be read when the game started, so " +
                std::to_string(pendingCount()) + " changes stay in memory and the file is kept as it is");
    return false;
  }
  if (pendingCount() == 0 && !fullWrite_ && FileAtPath() == AtPath::Same) return true;
  std::string why;
  bool ok = Reconnect(why) && WriteChanges(why);
  if (!ok) {
    SaveProblem("cannot save " + Quoted(path_) + ": " + why + "; " + std::to_string(pendingCount()) +
                " changes kept in memory");
    // A fresh connection next time picks up fixed permissions or a new file.
    CloseDb();
    return false;
  }
  dirty_.clear();
  clearAll_ = false;
  fullWrite_ = false;
  if (failing_) Log::Info("Preference store: saved " + Quoted(path_) + " again");
  failing_ = false;
  return true;
}

// One error line for a run of failed saves (or for the trouble found when opening), so a save
// point every half minute does not bury the log; each further attempt is a warning.
void PreferenceStore::SaveProblem(const std::string& text) {
  Log::Write(failing_ ? LogLevel::Warning : LogLevel::Error, "Preference store: " + text);
  failing_ = true;
}

int PreferenceStore::GetInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : def;
}

float PreferenceStore::GetFloat(const std::string& key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : def;
}

bool PreferenceStore::HasKey(const std::string& key) const { return values_.find(key) != values_.end(); }

void PreferenceStore::Set(const std::string& key, Value value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    // Unchanged values cost no write; the bitwise test keeps NaN and -0 distinct.
    const float* a = std::get_if<float>(&it->second);
    const float* b = std::get_if<float>(&value);
    bool same = a && b ? std::memcmp(a, b, sizeof(float)) == 0 : !a && !b && it->second == value;
    if (same) return;
    it->second = std::move(value);
  } else {
    values_.emplace(key, std::move(value));
  }
  dirty_.insert(key);
}

void PreferenceStore::SetInt(const std::string& key, int value) { Set(key, value); }
void PreferenceStore::SetFloat(const std::string& key, float value) { Set(key, value); }
void PreferenceStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }

void PreferenceStore::DeleteKey(const std::string& key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_.insert(key);
}

void PreferenceStore::DeleteAll() {
  values_.clear();
  dirty_.clear();
  clearAll_ = true;
}

}  // namespace plat
