#include "platform/prefs/StoreFile.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/log/Log.h"
#include "platform/prefs/FileQuarantine.h"

namespace plat::store_file {
namespace {

using quarantine::PathKind;
using quarantine::Probe;

// Reads a single-value pragma; false on error (a garbage file fails here first), with the
// failing result code in code.
bool PragmaText(sqlite3* db, const char* sql, std::string& out, std::string& why, int& code) {
  Statement st(db, sql);
  if (!st.ok()) return why = DbError(db), code = sqlite3_extended_errcode(db), false;
  int rc = sqlite3_step(st.get());
  if (rc != SQLITE_ROW) return why = DbError(db), code = sqlite3_extended_errcode(db), false;
  const unsigned char* t = sqlite3_column_text(st.get(), 0);
  out = t ? reinterpret_cast<const char*>(t) : "";
  return true;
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

// A file: URI for the read-only modes, so that no character of the path is taken as a parameter.
std::string FileUri(const std::string& path, Access access) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri + (access == Access::ReadUnchanging ? "?mode=ro&immutable=1" : "?mode=ro");
}

// A journal beside the file may hold committed values the file itself does not have yet.
bool HasJournal(const std::string& path) {
  return HasWriteAheadLog(path) || Probe(path + "-journal") != PathKind::Missing;
}

}  // namespace

bool HasWriteAheadLog(const std::string& path) {
  struct stat st {};
  return ::stat((path + "-wal").c_str(), &st) == 0 && st.st_size > 0;
}

Statement::Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) == SQLITE_OK; }
Statement::~Statement() { sqlite3_finalize(s_); }

std::string DbError(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

bool Exec(sqlite3* db, const char* sql, std::string& why) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
  why = msg ? msg : DbError(db);
  sqlite3_free(msg);
  return false;
}

bool IsBusy(int code) { return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED; }
bool IsAccessProblem(int code) {
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_NOLFS:
      return true;
    default:
      return false;
  }
}

sqlite3* Connect(const std::string& path, std::string& why, int& code, Access access) {
  sqlite3* db = nullptr;
  int rc;
  if (access == Access::ReadWrite) {
    MatchJournalPermissions(path);
    rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  } else {
    rc = sqlite3_open_v2(FileUri(path, access).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  }
  if (rc != SQLITE_OK) {
    why = DbError(db);
    code = db ? sqlite3_extended_errcode(db) : rc;
    if (int err = db ? sqlite3_system_errno(db) : 0) why += std::string(": ") + std::strerror(err);
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 200);
  return db;
}

// WAL keeps a commit atomic and cheap; FULL syncs the log at every commit so it survives power loss.
// A save is a few pages, so the log is folded back often and cut short after each fold: left at
// the defaults it sits at 4 MB beside a 12 KB save for as long as the game runs.
bool Configure(sqlite3* db, std::string& why) {
  std::string mode;
  int code = SQLITE_OK;
  if (!PragmaText(db, "PRAGMA journal_mode=WAL", mode, why, code)) return false;
  if (mode != "wal") Log::Warning("Preference store: write-ahead log unavailable, using journal mode " + mode);
  return Exec(db, "PRAGMA synchronous=FULL;PRAGMA wal_autocheckpoint=64;PRAGMA journal_size_limit=262144", why);
}

FileCheck CheckFile(sqlite3* db, std::string& why, int& code) {
  auto failed = [&] { return IsAccessProblem(code) ? FileCheck::Unavailable : FileCheck::Foreign; };
  std::string text;
  if (!PragmaText(db, "PRAGMA user_version", text, why, code)) return failed();
  long version = std::strtol(text.c_str(), nullptr, 10);
  std::string check;
  if (!PragmaText(db, "PRAGMA quick_check", check, why, code)) return failed();
  if (check != "ok") return why = "damaged database: " + check, FileCheck::Foreign;
  if (version > kSchemaVersion)
    return why = "written by a newer version of the game (format " + text + ")", FileCheck::Foreign;
  if (version == 0) {
    if (!PragmaText(db, "SELECT count(*) FROM sqlite_master", text, why, code)) return failed();
    if (text == "0") return FileCheck::Fresh;
    return why = "a database of something else (no format version, other tables)", FileCheck::Foreign;
  }
  if (version < 0) return why = "unknown format " + text, FileCheck::Foreign;
  Statement st(db, "SELECT key, kind, value FROM prefs LIMIT 0");
  if (!st.ok()) {
    code = sqlite3_extended_errcode(db);
    if (IsAccessProblem(code)) return why = DbError(db), FileCheck::Unavailable;
    return why = "format 1 without its table: " + DbError(db), FileCheck::Foreign;
  }
  return FileCheck::Ours;
}

sqlite3* ConnectReadOnly(const std::string& path, FileCheck& check, std::string& why, int& code) {
  check = FileCheck::Unavailable;
  for (Access access : {Access::ReadOnly, Access::ReadUnchanging}) {
    if (access == Access::ReadUnchanging && HasJournal(path)) break;
    sqlite3* db = Connect(path, why, code, access);
    if (!db) continue;
    check = CheckFile(db, why, code);
    if (check != FileCheck::Unavailable) return db;
    sqlite3_close(db);
    if (IsBusy(code)) break;
  }
  return nullptr;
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

}  // namespace plat::store_file
