#include "platform/prefs/PreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <vector>

#include "platform/log/Log.h"
#include "platform/prefs/PrefValue.h"

namespace plat {
namespace {

constexpr int kSchemaVersion = 1;
const char* const kCompanions[] = {"", "-wal", "-shm"};

std::string DbError(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// Runs statements that return no rows we need.
bool Exec(sqlite3* db, const char* sql, std::string& why) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
  why = msg ? msg : DbError(db);
  sqlite3_free(msg);
  return false;
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) == SQLITE_OK; }
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return ok_; }
  sqlite3_stmt* get() const { return s_; }

 private:
  sqlite3_stmt* s_ = nullptr;
  bool ok_ = false;
};

// Reads a single-value pragma; false on error (a garbage file fails here first).
bool PragmaText(sqlite3* db, const char* sql, std::string& out, std::string& why) {
  Statement st(db, sql);
  if (!st.ok()) return why = DbError(db), false;
  int rc = sqlite3_step(st.get());
  if (rc != SQLITE_ROW) return why = DbError(db), false;
  const unsigned char* t = sqlite3_column_text(st.get(), 0);
  out = t ? reinterpret_cast<const char*>(t) : "";
  return true;
}

enum class PathKind { Missing, File, Other };

PathKind Probe(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return PathKind::Missing;
  return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode) ? PathKind::File : PathKind::Other;
}

bool AnyCompanionExists(const std::string& base) {
  for (const char* c : kCompanions)
    if (Probe(base + c) != PathKind::Missing) return true;
  return false;
}

// Renames without ever replacing an existing file.
bool RenameNoReplace(const std::string& from, const std::string& to, std::string& why) {
#ifdef __linux__
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return why = std::strerror(errno), false;
#endif
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return why = std::strerror(errno), false;
  if (Probe(to) != PathKind::Missing) return why = std::strerror(EEXIST), false;
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  return why = std::strerror(errno), false;
}

// Moves the file and its journal companions to "<path>.corrupt-YYYYMMDD-HHMM[-N]"; returns the
// new name, or "" with the reason.
std::string MoveAside(const std::string& path, std::string& why) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M", &local);
  std::string base = path + ".corrupt-" + stamp, target;
  for (int n = 1; n < 10000 && target.empty(); ++n) {
    std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
    if (!AnyCompanionExists(candidate)) target = candidate;
  }
  if (target.empty()) return why = "no free name next to it", "";
  bool movedAny = false;
  for (const char* c : kCompanions) {
    std::string from = path + c;
    if (Probe(from) != PathKind::File) continue;
    if (!RenameNoReplace(from, target + c, why)) return "";
    movedAny = true;
  }
  if (!movedAny) return why = "nothing to move", "";
  return target;
}

bool EnsureParentDir(const std::string& path, std::string& why) {
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (parent.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(parent, ec);
  if (ec) return why = "cannot create directory " + Quoted(parent.string()) + ": " + ec.message(), false;
  return true;
}

enum class Orphans { None, Moved, Failed };

// Journal files left without their database would be replayed into a new one: move them aside.
Orphans MoveOrphans(const std::string& path, std::string& why) {
  if (Probe(path) != PathKind::Missing || !AnyCompanionExists(path)) return Orphans::None;
  std::string moved = MoveAside(path, why);
  if (moved.empty()) return why = "cannot move its leftover journal aside: " + why, Orphans::Failed;
  Log::Error("Preference store: journal files of a missing " + Quoted(path) + " moved to " + Quoted(moved));
  return Orphans::Moved;
}

// SQLite gives its journal files the database's permissions when it makes them, so a journal
// made while the database was read-only stays read-only after the database is fixed.
void MatchJournalPermissions(const std::string& path) {
  struct stat main {};
  if (::stat(path.c_str(), &main) != 0 || ::access(path.c_str(), W_OK) != 0) return;
  for (const char* c : {"-wal", "-shm"}) {
    std::string companion = path + c;
    if (Probe(companion) == PathKind::File && ::access(companion.c_str(), W_OK) != 0)
      ::chmod(companion.c_str(), main.st_mode & 07777);
  }
}

sqlite3* Connect(const std::string& path, std::string& why) {
  MatchJournalPermissions(path);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    why = DbError(db);
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 200);
  return db;
}

// WAL keeps a commit atomic and cheap; FULL syncs the log at every commit so it survives power loss.
bool Configure(sqlite3* db, std::string& why) {
  std::string mode;
  if (!PragmaText(db, "PRAGMA journal_mode=WAL", mode, why)) return false;
  if (mode != "wal") Log::Warning("Preference store: write-ahead log unavailable, using journal mode " + mode);
  return Exec(db, "PRAGMA synchronous=FULL", why);
}

enum class FileCheck { Fresh, Ours, Foreign };

// Tells whether the open file is an empty database, one of ours, or something we must not touch.
FileCheck CheckFile(sqlite3* db, std::string& why) {
  std::string text;
  if (!PragmaText(db, "PRAGMA user_version", text, why)) return FileCheck::Foreign;
  long version = std::strtol(text.c_str(), nullptr, 10);
  std::string check;
  if (!PragmaText(db, "PRAGMA quick_check", check, why)) return FileCheck::Foreign;
  if (check != "ok") return why = "damaged database: " + check, FileCheck::Foreign;
  if (version > kSchemaVersion)
    return why = "written by a newer version of the game (format " + text + ")", FileCheck::Foreign;
  if (version == 0) {
    if (!PragmaText(db, "SELECT count(*) FROM sqlite_master", text, why)) return FileCheck::Foreign;
    if (text == "0") return FileCheck::Fresh;
    return why = "a database of something else (no format version, other tables)", FileCheck::Foreign;
  }
  if (version < 0) return why = "unknown format " + text, FileCheck::Foreign;
  Statement st(db, "SELECT key, kind, value FROM prefs LIMIT 0");
  if (!st.ok()) return why = "format 1 without its table: " + DbError(db), FileCheck::Foreign;
  return FileCheck::Ours;
}

bool CreateSchema(sqlite3* db, std::string& why) {
  if (!Configure(db, why)) return false;
  std::string sql = "BEGIN IMMEDIATE;"
                    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
                    "PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";COMMIT;";
  if (Exec(db, sql.c_str(), why)) return true;
  std::string ignored;
  Exec(db, "ROLLBACK", ignored);
  return false;
}

}  // namespace

PreferenceStore::PreferenceStore() = default;
PreferenceStore::~PreferenceStore() { CloseDb(); }

PreferenceStore& PreferenceStore::Main() {
  static PreferenceStore store;
  return store;
}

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
  haveFile_ = needsFile_ = fullWrite_ = clearAll_ = false;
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
    needsFile_ = fullWrite_ = true;
    return false;
  };
  if (path.empty()) return inMemory("no save file path given");
  std::string why;
  if (!EnsureParentDir(path, why)) return inMemory(why);
  PathKind kind = Probe(path);
  if (kind == PathKind::Other) return inMemory(Quoted(path) + " is not a file");
  if (kind == PathKind::Missing) {
    bool foreign = false;
    Orphans orphans = MoveOrphans(path, why);
    if (orphans == Orphans::Failed || !CreateFresh(why, foreign)) return inMemory("cannot create " + Quoted(path) + " (" + why + ")");
    return orphans == Orphans::None;
  }
  if (LoadFile(why)) return why.empty();
  // Unreadable or not ours: keep its bytes under a new name and start from defaults. Moved while
  // still open, as closing would let SQLite delete a journal it cannot use.
  std::string moveWhy;
  std::string moved = MoveAside(path, moveWhy);
  CloseDb();
  values_.clear();
  if (moved.empty())
    return inMemory("cannot read " + Quoted(path) + " (" + why + ") and cannot move it aside (" + moveWhy +
                    "); starting from defaults");
  Log::Error("Preference store: cannot read " + Quoted(path) + " (" + why + "); moved it to " + Quoted(moved) +
             " and starting from defaults");
  bool foreign = false;
  if (!CreateFresh(why, foreign)) inMemory("cannot create " + Quoted(path) + " (" + why + ")");
  return false;
}

// Opens path_ and loads every row. False when the file must be moved aside (reason in why);
// true with a non-empty why when it loaded but something was wrong (already logged).
bool PreferenceStore::LoadFile(std::string& why) {
  why.clear();
  db_ = Connect(path_, why);
  if (!db_) return false;
  FileCheck check = CheckFile(db_, why);
  if (check == FileCheck::Foreign) return false;
  if (check == FileCheck::Fresh) {
    if (!CreateSchema(db_, why)) {
      // An empty file we cannot write: nothing to lose, so treat as unreadable.
      return false;
    }
    if (!RememberFile()) return why = "it vanished while opening", false;
    return true;
  }
  int bad = 0;
  if (!ReadRows(bad, why)) return false;
  if (!RememberFile()) return why = "it vanished while opening", false;
  if (bad) why = std::to_string(bad) + " unreadable values";
  if (!Configure(db_, why)) {
    // Readable but not writable now: keep the values; saves reconnect and retry.
    Log::Error("Preference store: cannot write " + Quoted(path_) + " (" + why + "); changes stay in memory until a save succeeds");
    CloseDb();
    if (why.empty()) why = "not writable";
    return true;
  }
  if (sqlite3_db_readonly(db_, "main") == 1) {
    why = "read-only";
    Log::Error("Preference store: " + Quoted(path_) + " is read-only; changes stay in memory until a save succeeds");
    CloseDb();
  }
  return true;
}

// Loads every row; a row whose value does not fit its kind is logged and skipped.
bool PreferenceStore::ReadRows(int& bad, std::string& why) {
  Statement st(db_, "SELECT key, kind, value FROM prefs");
  if (!st.ok()) return why = DbError(db_), false;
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
  if (rc != SQLITE_DONE) return why = DbError(db_), false;
  return true;
}

// Makes a new database at path_; foreign is set when something we did not make is in the way.
bool PreferenceStore::CreateFresh(std::string& why, bool& foreign) {
  CloseDb();
  haveFile_ = false;
  foreign = false;
  db_ = Connect(path_, why);
  if (!db_) {
    foreign = Probe(path_) == PathKind::File;
    return false;
  }
  std::string detail;
  if (CheckFile(db_, detail) != FileCheck::Fresh) {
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

bool PreferenceStore::SameFileAtPath() const {
  struct stat st {};
  if (!haveFile_ || ::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return static_cast<std::uint64_t>(st.st_dev) == fileDev_ && static_cast<std::uint64_t>(st.st_ino) == fileIno_;
}

// Gets a connection to a file whose contents we know, making a new one when needed.
bool PreferenceStore::Reconnect(std::string& why) {
  if (!needsFile_ && !SameFileAtPath()) {
    // Removed or replaced under us: we hold the truth, so write it all to a new file.
    Log::Warning("Preference store: " + Quoted(path_) + " was removed or replaced while running; writing every value anew");
    CloseDb();
    needsFile_ = fullWrite_ = true;
  }
  if (!needsFile_ && !db_) {
    db_ = Connect(path_, why);
    if (!db_) return false;
    std::string detail;
    if (CheckFile(db_, detail) != FileCheck::Ours) {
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
    Log::Error("Preference store: no save file path given; nothing written");
    return false;
  }
  if (pendingCount() == 0 && !fullWrite_ && SameFileAtPath()) return true;
  std::string why;
  bool ok = Reconnect(why) && WriteChanges(why);
  if (!ok) {
    Log::Error("Preference store: cannot save " + Quoted(path_) + ": " + why + "; " + std::to_string(pendingCount()) +
               " changes kept in memory");
    // A fresh connection next time picks up fixed permissions or a new file.
    CloseDb();
    return false;
  }
  dirty_.clear();
  clearAll_ = false;
  fullWrite_ = false;
  return true;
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
