#pragma once
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// The preference store's file: connecting to it, telling what it holds, giving it our schema.
// Failures are sorted by SQLite's result code into ones that say the file is not ours and ones
// that only say it cannot be used now (busy, locked, read-only, no permission, I/O).
namespace plat::store_file {

inline constexpr int kSchemaVersion = 1;

// A prepared statement, finalized with its scope.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return ok_; }
  sqlite3_stmt* get() const { return s_; }

 private:
  sqlite3_stmt* s_ = nullptr;
  bool ok_ = false;
};

std::string DbError(sqlite3* db);
// Runs statements that return no rows we need.
bool Exec(sqlite3* db, const char* sql, std::string& why);

bool IsBusy(int code);
// A failure that tells nothing about what the file holds. Such a file stays where it is; only one
// that reads as something else is moved aside.
bool IsAccessProblem(int code);

enum class Access { ReadWrite, ReadOnly, ReadUnchanging };
// Null on failure, with the message in why and the result code in code.
sqlite3* Connect(const std::string& path, std::string& why, int& code, Access access = Access::ReadWrite);

enum class FileCheck { Fresh, Ours, Foreign, Unavailable };
// Whether the open file is an empty database, one of ours, something we must not touch, or
// something we cannot read now (code then says why).
FileCheck CheckFile(sqlite3* db, std::string& why, int& code);

// For a file or folder we may not write: reads it read-only, and with no journal beside it (then
// the file alone holds every value) as an unchanging file, since SQLite cannot make the
// shared-memory file a journaled database needs even for reading. Null when Unavailable.
sqlite3* ConnectReadOnly(const std::string& path, FileCheck& check, std::string& why, int& code);

// Whether a non-empty write-ahead log lies beside the file, to be replayed onto it when it is read.
bool HasWriteAheadLog(const std::string& path);

// Write-ahead log and full syncs on this connection.
bool Configure(sqlite3* db, std::string& why);
bool CreateSchema(sqlite3* db, std::string& why);

}  // namespace plat::store_file
