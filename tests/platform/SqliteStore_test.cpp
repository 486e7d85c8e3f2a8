/*
 * Runs the shared store contract against the SQLite back end, then checks what opening a save does
 * with a write-ahead log lying beside it. The harness keeps one database path in a temporary
 * directory, so each back end it makes reopens the same save, and it can spoil that file or make
 * large writes fail. The journal tests build their logs through the raw sqlite3 API with
 * checkpoint-on-close switched off, since a normal close folds the log into the database and
 * removes it.
 */
#include "platform/prefs/SqliteStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "StoreContract.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using plat::LogCapture;
using plat::LogLevel;
using plat::PreferenceStore;

namespace {

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Files kept aside from a database's name, by suffix ("" for the file itself).
std::vector<fs::path> Aside(const fs::path& db, const std::string& suffix = "") {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(db.parent_path())) {
    std::string name = e.path().filename().string();
    // rfind with position 0 can match only at the very start, so this is a prefix test: save.db
    // and save.db-wal are passed over, save.db.corrupt-1-wal is not.
    if (name.rfind(db.filename().string() + ".corrupt-", 0) != 0) continue;
    bool hasSuffix = !suffix.empty() && name.size() > suffix.size() &&
                     name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    // Without a suffix only copies of the database itself count; a kept journal must not be taken
    // for a kept save.
    bool plain = suffix.empty() && name.find("-wal") == std::string::npos && name.find("-shm") == std::string::npos;
    if (hasSuffix || plain) out.push_back(e.path());
  }
  return out;
}

struct SqliteHarness {
  TempDir dir;
  // Must stay below dir: members are initialized in declaration order, and this one calls
  // dir.File.
  fs::path db = dir.File("save.db");
  rlimit old{};
  void (*oldHandler)(int) = nullptr;

  std::unique_ptr<plat::StoreBackend> Make() { return std::make_unique<plat::SqliteStore>(db.string()); }
  // Opening the stream creates a missing file and empties an existing one, so this works before
  // any store has been opened, as the contract test uses it.
  void Damage() { WriteBytes(db, "not a database at all, but long enough for a header check by sqlite"); }
  std::vector<std::string> KeptAside() {
    std::vector<std::string> out;
    for (const fs::path& p : Aside(db)) out.push_back(ReadBytes(p));
    return out;
  }
  // A write beyond the file size limit fails as on a full disk, for root too.
  void FailWrites(bool on) {
    if (on) {
      getrlimit(RLIMIT_FSIZE, &old);
      rlimit small = old;
      // Only the soft limit drops; the hard one stays, so the old value can be put back without
      // privileges. The contract's 1 MiB string is 16 times this limit.
      small.rlim_cur = 64 * 1024;
      // Ignored before the limit drops: a write past the limit raises SIGXFSZ, which by default
      // ends the process. Ignored, it lets the write return an error.
      oldHandler = signal(SIGXFSZ, SIG_IGN);
      setrlimit(RLIMIT_FSIZE, &small);
    } else {
      // Needs an earlier call with true, because old starts as zeros. The limit goes back before
      // the handler, so no write can meet the low limit with the default action in force.
      setrlimit(RLIMIT_FSIZE, &old);
      signal(SIGXFSZ, oldHandler);
    }
  }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Sqlite, StoreContract, ::testing::Types<SqliteHarness>);

namespace {

// Makes a database that is left with its write-ahead log beside it, as a killed program leaves one.
void DatabaseWithJournal(const fs::path& p, const char* sql) {
  sqlite3* db = nullptr;
  // A failed ASSERT leaves only this helper; the calling test carries on.
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // WAL mode has to be on before the statements run, or their pages would go straight into the
  // database file.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ASSERT_GT(fs::file_size(p.string() + "-wal"), 0u);
}

// Journal files beside a good save that are another database's would be replayed onto it and turn
// it into something unreadable. They are kept aside instead, and the save plays on.
TEST(SqliteStoreJournal, AnotherDatabasesJournalBesideAGoodSaveIsKeptAsideAndTheSavePlays) {
  struct Case {
    const char* name;
    const char* foreignSql;
  };
  // The second case inserts 50 blobs of 3000 bytes, some 150,000 bytes, so its log carries many
  // page images that could land on the save.
  const Case cases[] = {
      {"a database of something else", "CREATE TABLE scores(x, y); INSERT INTO scores VALUES(1, 2);"},
      {"many pages of something else",
       "CREATE TABLE blobs(b); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
       "INSERT INTO blobs SELECT randomblob(3000) FROM n;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path db = dir.File("save.db"), other = dir.File("other.db");
    {
      // This store has its own scope so that the save is closed before foreign files are put
      // beside it.
      PreferenceStore s;
      ASSERT_TRUE(s.Open(db.string()));
      s.SetInt("money", 1234);
      s.SetString("name", "kept");
      ASSERT_TRUE(s.Save());
    }
    ASSERT_FALSE(fs::exists(db.string() + "-wal")) << "a clean close leaves no journal";
    DatabaseWithJournal(other, c.foreignSql);
    const std::string foreignWal = ReadBytes(other.string() + "-wal");
    // SQLite finds a journal by adding -wal and -shm to the database's path, so the copies must
    // take the save's name to be noticed.
    fs::copy_file(other.string() + "-wal", db.string() + "-wal");
    fs::copy_file(other.string() + "-shm", db.string() + "-shm");
    const std::string saveBytes = ReadBytes(db);

    LogCapture cap;
    PreferenceStore s;
    // False here does not mean an unusable store: the values below still load and later saves
    // work.
    EXPECT_FALSE(s.Open(db.string())) << "something was wrong, and it says so";
    EXPECT_EQ(s.GetInt("money", 0), 1234);
    EXPECT_EQ(s.GetString("name", ""), "kept");
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "journal"));
    EXPECT_TRUE(Aside(db).empty()) << "the save itself is not moved aside";
    std::vector<fs::path> wal = Aside(db, "-wal");
    ASSERT_EQ(wal.size(), 1u);
    EXPECT_EQ(ReadBytes(wal[0]), foreignWal);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, wal[0].string()));
    EXPECT_EQ(ReadBytes(db), saveBytes) << "nothing of the foreign journal reached the save";

    s.SetInt("money", 1300);
    ASSERT_TRUE(s.Save());
    // Opens while s is still open on the same file, and must be quiet: the foreign journal is
    // reported once, not at each start.
    PreferenceStore again;
    LogCapture quiet;
    EXPECT_TRUE(again.Open(db.string()));
    EXPECT_EQ(again.GetInt("money", 0), 1300);
    EXPECT_EQ(again.GetString("name", ""), "kept");
    EXPECT_EQ(quiet.Count(LogLevel::Error), 0);
  }
}

// The journal a killed run of ours leaves holds its last saves: it is replayed, not set aside.
TEST(SqliteStoreJournal, OurOwnJournalIsReplayed) {
  TempDir dir;
  const fs::path db = dir.File("save.db");
  {
    PreferenceStore s;
    ASSERT_TRUE(s.Open(db.string()));
    s.SetInt("money", 1);
    ASSERT_TRUE(s.Save());
  }
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(raw, "UPDATE prefs SET value = 77 WHERE key = 'money'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  }
  ASSERT_GT(fs::file_size(db.string() + "-wal"), 0u);
  LogCapture cap;
  PreferenceStore s;
  EXPECT_TRUE(s.Open(db.string()));
  EXPECT_EQ(s.GetInt("money", 0), 77);
  EXPECT_EQ(cap.Count(LogLevel::Error), 0);
  EXPECT_TRUE(Aside(db, "-wal").empty());
}

}  // namespace
