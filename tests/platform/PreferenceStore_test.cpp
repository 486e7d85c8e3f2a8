/*
 * Checks a key-value store of ints, floats and strings, first in memory and then on an SQLite
 * file. The file tests share one pattern: prepare the disk through raw bytes or a separate SQLite
 * connection, open a store, change it, save it, then compare the return value, the pending count,
 * the captured log and what a second store or raw query finds. The fixture gives each file test
 * its own temporary folder and can rerun a body without root rights. Inner scopes matter, because
 * they decide when a store closes and lets go of its file.
 */
#include "platform/prefs/PreferenceStore.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/log/Log.h"

namespace fs = std::filesystem;
using plat::LogCapture;
using plat::LogLevel;
using plat::PreferenceStore;
using namespace std::string_literals;

namespace {

// The bytes come back unchanged, NULs and line ends included. A file that cannot be opened gives
// an empty string, so compare against known content where its existence matters.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the file or truncates an existing one, but does not create its folder. A failed write
// goes unreported here and shows up in the caller's later checks.
void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Runs SQL on the file behind the store's back, to set up or inspect what is on disk.
void RawExec(const fs::path& p, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  char* msg = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
  // The message is copied before it is freed, and the connection is closed before the result is
  // asserted. A failed ASSERT returns at once, so the reverse order would leak the handle and
  // could leave a lock on the file. That return leaves this helper, not the test that called it.
  std::string why = msg ? msg : "";
  sqlite3_free(msg);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << why;
}

// Gives the first column of the first row as text. Opening read-only keeps a check from creating a
// missing database. The bracketed results can't be mistaken for the values the tests expect, and
// "<no row>" also covers SQL that fails to prepare.
std::string RawQuery(const fs::path& p, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and it must still be closed.
    sqlite3_close(db);
    return "<cannot open>";
  }
  sqlite3_stmt* st = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    // The text belongs to the statement, so it is copied before sqlite3_finalize releases it. A
    // null pointer here stands for an SQL NULL.
    out = t ? reinterpret_cast<const char*>(t) : "NULL";
  } else {
    out = "<no row>";
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

// Files moved aside from the database's name.
std::vector<fs::path> MovedAside(const fs::path& db) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(db.parent_path())) {
    std::string name = e.path().filename().string();
    // A moved "-wal" file still counts as a result, so a database moved together with its journal
    // gives two entries.
    bool shm = name.size() > 4 && name.compare(name.size() - 4, 4, "-shm") == 0;  // a cache, not data
    if (name.rfind(db.filename().string() + ".corrupt-", 0) == 0 && !shm) out.push_back(e.path());
  }
  // Directory order is unspecified; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

// Each test gets a new folder under /tmp, with db_ naming a file in it that does not exist yet.
// The folder and what it holds are removed afterwards, so tests can damage, lock or replace the
// database without affecting each other.
class PreferenceStoreFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/prefs-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    db_ = dir_ / "save.db";
    plat::Log::SetConsole(false);
  }
  void TearDown() override {
    plat::Log::SetConsole(true);
    std::error_code ec;
    // A test may end, or stop at a failed ASSERT, with the folder's permissions taken away. The
    // owner's rights are added back first because remove_all needs them to list and delete. The
    // error_code forms keep a failed cleanup from throwing.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  // Runs body where file permissions apply. Root ignores them, and CI runs the tests as root, so
  // there the body runs in a forked child that has dropped to the unprivileged "nobody" ids and
  // owns the test folder; the child's failures (printed by the child) fail the test here.
  void AsOrdinaryUser(const std::function<void()>& body) {
    // Without root the body runs in this process, and its assertions report directly to the
    // current test.
    if (geteuid() != 0) return body();
    constexpr uid_t kNobody = 65534;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) ASSERT_EQ(lchown(e.path().c_str(), kNobody, kNobody), 0);
    // The iterator above yields what is inside the folder but not the folder itself, which the
    // child must also own to create files in it and change its mode.
    ASSERT_EQ(chown(dir_.c_str(), kNobody, kNobody), 0);
    // Output still buffered at the fork would be copied into the child and printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The order is fixed: groups, then group id, then user id. Once setuid has given up root,
      // the process may no longer change the other two. Exit code 77 is set apart from 0 and 1 so
      // that the parent can tell a failed drop from a failed test.
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(77);
      body();
      // _exit flushes no stdio buffers, so the child's failure messages would be lost without
      // this. It also skips exit handlers and the fixture's TearDown, leaving the folder for the
      // parent to check and remove.
      std::fflush(nullptr);
      _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code to read, so this has to come before WEXITSTATUS
    // is used.
    ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged child died";
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot drop root privileges here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged child failed (its messages are above)";
  }

  fs::path dir_, db_;
};

TEST(PreferenceStoreMemory, ValuesAreKindAware) {
  PreferenceStore s;
  s.OpenInMemory();
  s.SetInt("i", 7);
  s.SetFloat("f", 2.5f);
  s.SetString("t", "text");

  struct Case {
    const char* key;
    int asInt;
    float asFloat;
    const char* asText;
  };
  // -1 / -1.0 / "def" are the defaults handed in: a key of another kind must give them.
  const Case cases[] = {
      {"i", 7, -1.0f, "def"},
      {"f", -1, 2.5f, "def"},
      {"t", -1, -1.0f, "text"},
      {"missing", -1, -1.0f, "def"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(s.GetInt(c.key, -1), c.asInt);
    EXPECT_EQ(s.GetFloat(c.key, -1.0f), c.asFloat);
    EXPECT_EQ(s.GetString(c.key, "def"), c.asText);
    // HasKey ignores the kind: "i" is present even though reading it as a float or a string gives
    // the default.
    EXPECT_EQ(s.HasKey(c.key), std::string(c.key) != "missing");
  }

  // A set replaces value and kind.
  s.SetString("i", "now text");
  EXPECT_EQ(s.GetInt("i", -1), -1);
  EXPECT_EQ(s.GetString("i", ""), "now text");
  s.DeleteKey("i");
  EXPECT_FALSE(s.HasKey("i"));
  s.DeleteAll();
  EXPECT_FALSE(s.HasKey("f"));
  EXPECT_FALSE(s.HasKey("t"));
}

TEST(PreferenceStoreMemory, InMemorySavesWithoutAFileAndUnopenedStoreRefuses) {
  PreferenceStore s;
  LogCapture cap;
  s.SetInt("a", 1);
  EXPECT_FALSE(s.Save());
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "before it was opened"));
  // A refused save keeps the change pending. It is the later open that discards it.
  EXPECT_EQ(s.pendingCount(), 1u);

  s.OpenInMemory();
  EXPECT_FALSE(s.HasKey("a"));  // opening starts from a clean store
  s.SetInt("a", 1);
  // With no file behind it, saving still succeeds and clears the pending count, so callers need no
  // special case for a store in memory.
  EXPECT_TRUE(s.Save());
  EXPECT_EQ(s.pendingCount(), 0u);
  EXPECT_EQ(s.GetInt("a", 0), 1);
}

TEST(PreferenceStoreMemory, DefaultPathFollowsXdgThenHome) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copies are needed because the setenv calls below may invalidate the pointers getenv returned.
  std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

  setenv("XDG_DATA_HOME", "/data/x", 1);
  setenv("HOME", "/home/p", 1);
  EXPECT_EQ(PreferenceStore::DefaultPath(), "/data/x/needle-clinic/save.db");
  setenv("XDG_DATA_HOME", "relative/dir", 1);  // relative values are to be ignored
  EXPECT_EQ(PreferenceStore::DefaultPath(), "/home/p/.local/share/needle-clinic/save.db");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(PreferenceStore::DefaultPath(), "/home/p/.local/share/needle-clinic/save.db");

  // No else branch is needed here, since the variable was unset just above. HOME still holds the
  // test's value, so it needs both branches.
  if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
  else unsetenv("HOME");
}

TEST_F(PreferenceStoreFile, ValuesSurviveReopen) {
  const std::string unicode = "Akupunktur \xE9\x87\x9D \xF0\x9F\xA9\xB9 \xC3\xA9";
  // The explicit length keeps the NUL and the "b" after it; built from the literal alone the
  // string would end after "a".
  const std::string withNul("a\0b", 3);
  {
    PreferenceStore s;
    ASSERT_TRUE(s.Open(db_.string()));
    s.SetInt("max", INT_MAX);
    s.SetInt("min", INT_MIN);
    s.SetInt("zero", 0);
    s.SetFloat("half", 0.5f);
    s.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
    s.SetFloat("negzero", -0.0f);
    s.SetFloat("inf", -std::numeric_limits<float>::infinity());
    // SQLite stores NULL when a NaN is bound as a double, so a plain round trip as a REAL would
    // lose this value.
    s.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    s.SetFloat("third", 1.0f / 3.0f);
    s.SetString("unicode", unicode);
    s.SetString("empty", "");
    s.SetString("nul", withNul);
    s.SetInt(unicode, 3);
    // An empty string is a valid key, distinct from a missing one.
    s.SetInt("", 4);
    ASSERT_TRUE(s.Save());
  }
  PreferenceStore s;
  LogCapture cap;
  ASSERT_TRUE(s.Open(db_.string()));
  EXPECT_EQ(cap.Count(LogLevel::Error), 0);
  EXPECT_EQ(s.GetInt("max", 0), INT_MAX);
  EXPECT_EQ(s.GetInt("min", 0), INT_MIN);
  // The default differs from the stored value, so a lost key would give 9 and not pass as a stored
  // zero.
  EXPECT_EQ(s.GetInt("zero", 9), 0);
  EXPECT_EQ(s.GetFloat("half", 0), 0.5f);
  EXPECT_EQ(s.GetFloat("tiny", 0), std::numeric_limits<float>::denorm_min());
  // -0.0f equals 0.0f in a comparison, so only the sign bit shows that the sign was kept.
  EXPECT_TRUE(std::signbit(s.GetFloat("negzero", 1)));
  EXPECT_EQ(s.GetFloat("inf", 0), -std::numeric_limits<float>::infinity());
  // NaN is unequal even to itself, so EXPECT_EQ could not pass here.
  EXPECT_TRUE(std::isnan(s.GetFloat("nan", 0)));
  EXPECT_EQ(s.GetFloat("third", 0), 1.0f / 3.0f);
  EXPECT_EQ(s.GetString("unicode", "x"), unicode);
  EXPECT_TRUE(s.HasKey("empty"));
  EXPECT_EQ(s.GetString("empty", "x"), "");
  EXPECT_EQ(s.GetString("nul", "x"), withNul);
  EXPECT_EQ(s.GetInt(unicode, 0), 3);
  EXPECT_EQ(s.GetInt("", 0), 4);
  // Kinds survive too: an int is not read back as a float.
  EXPECT_EQ(s.GetFloat("max", -1), -1);
  EXPECT_EQ(RawQuery(db_, "PRAGMA user_version"), "1");
  // WAL mode is recorded in the database file, so a separate connection sees it as well.
  EXPECT_EQ(RawQuery(db_, "PRAGMA journal_mode"), "wal");
}

TEST_F(PreferenceStoreFile, UnsavedChangesAreLostButSavedOnesStay) {
  {
    PreferenceStore s;
    ASSERT_TRUE(s.Open(db_.string()));
    s.SetInt("saved", 1);
    ASSERT_TRUE(s.Save());
    // One unsaved change hits a key already on disk and the other adds a new key; both have to
    // vanish.
    s.SetInt("saved", 2);
    s.SetInt("never", 3);
  }  // gone without a save, as after a kill
  PreferenceStore s;
  ASSERT_TRUE(s.Open(db_.string()));
  EXPECT_EQ(s.GetInt("saved", 0), 1);
  EXPECT_FALSE(s.HasKey("never"));
}

// Saves every few seconds for hours must not leave a log many times the size of the save.
TEST_F(PreferenceStoreFile, TheWriteAheadLogStaysSmallOverManySaves) {
  PreferenceStore s;
  ASSERT_TRUE(s.Open(db_.string()));
  // The data stays at 13 keys, "money" and twelve slots, while the saves go on. Growth of the log
  // therefore comes from the number of saves and not from the amount of data.
  for (int i = 0; i < 1500; ++i) {
    s.SetInt("money", i);
    s.SetString("slot_" + std::to_string(i % 12), std::to_string(i));
    ASSERT_TRUE(s.Save());
  }
  // Measured while the store is still open, because SQLite normally deletes the log when the last
  // connection closes.
  EXPECT_LE(std::filesystem::file_size(dir_ / "save.db-wal"), 512u * 1024u);
  PreferenceStore again;
  ASSERT_TRUE(again.Open(db_.string()));
  EXPECT_EQ(again.GetInt("money", 0), 1499);
}

TEST_F(PreferenceStoreFile, SaveWritesOnlyWhatChanged) {
  PreferenceStore s;
  ASSERT_TRUE(s.Open(db_.string()));
  s.SetInt("a", 1);
  s.SetInt("b", 2);
  s.SetString("c", "three");
  EXPECT_EQ(s.pendingCount(), 3u);
  ASSERT_TRUE(s.Save());
  EXPECT_EQ(s.pendingCount(), 0u);

  // Mark rows on disk behind the store's back: a row the store rewrites loses the mark.
  RawExec(db_, "UPDATE prefs SET value = 100 WHERE key = 'a'");
  // Taken after the raw update, which itself appends to the log. The open store keeps the log in
  // place when that separate connection closes.
  std::string walBefore = ReadBytes(dir_ / "save.db-wal");

  EXPECT_TRUE(s.Save());  // nothing changed: nothing written
  EXPECT_EQ(ReadBytes(dir_ / "save.db-wal"), walBefore);

  s.SetInt("b", 2);  // same value: no change
  EXPECT_EQ(s.pendingCount(), 0u);
  s.SetInt("b", 20);
  s.DeleteKey("c");
  s.DeleteKey("never-there");
  // Two changes remain, the new value of "b" and the deletion of "c". Deleting a key that was not
  // there adds nothing.
  EXPECT_EQ(s.pendingCount(), 2u);
  ASSERT_TRUE(s.Save());
  // Memory still holds 1 for "a". Finding 100 on disk shows that the save left the unchanged row
  // alone.
  EXPECT_EQ(RawQuery(db_, "SELECT value FROM prefs WHERE key = 'a'"), "100");
  EXPECT_EQ(RawQuery(db_, "SELECT value FROM prefs WHERE key = 'b'"), "20");
  EXPECT_EQ(RawQuery(db_, "SELECT count(*) FROM prefs WHERE key = 'c'"), "0");
}

TEST_F(PreferenceStoreFile, DeleteAllIsSavedWithLaterSets) {
  {
    PreferenceStore s;
    ASSERT_TRUE(s.Open(db_.string()));
    s.SetInt("old1", 1);
    s.SetString("old2", "x");
    ASSERT_TRUE(s.Save());
    s.DeleteAll();
    s.SetInt("new", 5);
    // The clear counts as one change however many keys it removes. It has to reach the disk before
    // the set, or it would wipe out "new" as well.
    EXPECT_EQ(s.pendingCount(), 2u);  // the clear and the set
    ASSERT_TRUE(s.Save());
  }
  PreferenceStore s;
  ASSERT_TRUE(s.Open(db_.string()));
  EXPECT_FALSE(s.HasKey("old1"));
  EXPECT_FALSE(s.HasKey("old2"));
  EXPECT_EQ(s.GetInt("new", 0), 5);
  EXPECT_EQ(RawQuery(db_, "SELECT count(*) FROM prefs"), "1");
}

TEST_F(PreferenceStoreFile, CreatesMissingDirectories) {
  fs::path deep = dir_ / "a" / "b" / "save.db";
  PreferenceStore s;
  ASSERT_TRUE(s.Open(deep.string()));
  s.SetInt("k", 1);
  ASSERT_TRUE(s.Save());
  EXPECT_EQ(RawQuery(deep, "SELECT value FROM prefs WHERE key = 'k'"), "1");
  EXPECT_EQ(s.path(), deep.string());
}

// Files that are not a store of ours are kept under a new name, never overwritten or read.
TEST_F(PreferenceStoreFile, ForeignFilesAreMovedAsideAndTheStoreStartsFresh) {
  struct Case {
    const char* name;
    std::string sql;    // builds a database, or
    std::string bytes;  // raw bytes when sql is empty
    const char* reason;
  };
  const Case cases[] = {
      {"garbage", "", "not a database\0\x01\x02 at all, but long enough for a header check"s, "not a database"},
      {"other tables", "CREATE TABLE scores(x); INSERT INTO scores VALUES(1);", "", "something else"},
      {"newer version", "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INTEGER, value);"
                        "INSERT INTO prefs VALUES('k', 0, 1); PRAGMA user_version=2;", "", "newer version"},
      {"version without table", "CREATE TABLE other(x); PRAGMA user_version=1;", "", "without its table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (c.sql.empty()) WriteBytes(db_, c.bytes);
    else RawExec(db_, c.sql);
    std::string original = ReadBytes(db_);

    LogCapture cap;
    PreferenceStore s;
    // False reports that the existing file was not used. The store works all the same, as the set
    // and save further down show.
    EXPECT_FALSE(s.Open(db_.string()));
    std::vector<fs::path> moved = MovedAside(db_);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(ReadBytes(moved[0]), original);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, db_.string())) << c.name;
    EXPECT_TRUE(cap.Contains(LogLevel::Error, moved[0].string()));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, c.reason));
    EXPECT_FALSE(s.HasKey("k"));

    s.SetInt("k", 42);
    ASSERT_TRUE(s.Save());
    PreferenceStore again;
    EXPECT_TRUE(again.Open(db_.string()));
    EXPECT_EQ(again.GetInt("k", 0), 42);
  }
}

TEST_F(PreferenceStoreFile, MovingAsideNeverOverwritesAnEarlierMove) {
  WriteBytes(db_, "first garbage file, long enough to be looked at by sqlite at all");
  {
    PreferenceStore s;
    EXPECT_FALSE(s.Open(db_.string()));
  }
  // Clears away what the first store left under the original name so that the second garbage file
  // can take its place. The copy moved aside stays, and removing a file that does not exist is no
  // error.
  for (const char* c : {"", "-wal", "-shm"}) fs::remove(db_.string() + c);
  WriteBytes(db_, "second garbage file, also long enough to be looked at by sqlite");
  WriteBytes(dir_ / "save.db-wal", "a journal that belongs to the next garbage");
  PreferenceStore s;
  EXPECT_FALSE(s.Open(db_.string()));

  std::vector<fs::path> moved = MovedAside(db_);
  std::vector<std::string> contents;
  for (const auto& p : moved) contents.push_back(ReadBytes(p));
  ASSERT_EQ(moved.size(), 3u);  // first, second, and the second's journal beside it
  EXPECT_NE(std::find(contents.begin(), contents.end(), "first garbage file, long enough to be looked at by sqlite at all"),
            contents.end());
  EXPECT_NE(std::find(contents.begin(), contents.end(), "second garbage file, also long enough to be looked at by sqlite"),
            contents.end());
  bool journalBesideIt = false;
  // The journal must carry the moved database's full new name plus "-wal", because SQLite finds a
  // journal by that name. Moved under an unrelated name, it would no longer belong to its
  // database.
  for (const auto& p : moved)
    if (ReadBytes(p) == "second garbage file, also long enough to be looked at by sqlite")
      journalBesideIt = ReadBytes(p.string() + "-wal") == "a journal that belongs to the next garbage";
  EXPECT_TRUE(journalBesideIt);
}

TEST_F(PreferenceStoreFile, UnreadableRowsAreSkippedAndNamed) {
  // The value column has no declared type, so SQLite keeps 'five' as text and 5000000000 as an
  // integer, beyond INT_MAX (2147483647). Kind 0 is the int kind, and 7 is one the store does not
  // know.
  RawExec(db_, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
               "PRAGMA user_version=1;"
               "INSERT INTO prefs VALUES('good', 0, 5);"
               "INSERT INTO prefs VALUES('textAsInt', 0, 'five');"
               "INSERT INTO prefs VALUES('tooBig', 0, 5000000000);"
               "INSERT INTO prefs VALUES('unknownKind', 7, 1);");
  LogCapture cap;
  PreferenceStore s;
  // Skipped rows make Open return false even though the good row was loaded, so false does not
  // mean that the store is empty.
  EXPECT_FALSE(s.Open(db_.string()));
  EXPECT_EQ(s.GetInt("good", 0), 5);
  for (const char* key : {"textAsInt", "tooBig", "unknownKind"}) {
    EXPECT_FALSE(s.HasKey(key)) << key;
    EXPECT_TRUE(cap.Contains(LogLevel::Error, key)) << key;
  }
  EXPECT_TRUE(MovedAside(db_).empty());  // the file is ours: kept in place
  // The bad row is still on disk under this key, so the save must replace it; a plain insert would
  // clash with the primary key.
  s.SetInt("tooBig", 1);
  EXPECT_TRUE(s.Save());
  EXPECT_EQ(RawQuery(db_, "SELECT value FROM prefs WHERE key = 'tooBig'"), "1");
}

TEST_F(PreferenceStoreFile, UncreatableDirectoryRunsInMemoryAndSavesRetry) {
  WriteBytes(dir_ / "blocker", "a file where the directory should be");
  // The path runs through a regular file, so creating the folder fails for root as well and no
  // permission change is needed.
  fs::path db = dir_ / "blocker" / "save.db";
  LogCapture cap;
  PreferenceStore s;
  EXPECT_FALSE(s.Open(db.string()));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "blocker"));
  s.SetInt("k", 9);
  EXPECT_EQ(s.GetInt("k", 0), 9);

  // Drops the error logged by Open, so that the checks below count just what the retries log.
  cap.Clear();
  EXPECT_FALSE(s.lastSaveFailed());
  EXPECT_FALSE(s.Save());
  EXPECT_TRUE(s.lastSaveFailed());
  // Opening reported it as an error already; the retries say so as warnings.
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, db.string()));
  EXPECT_EQ(cap.Count(LogLevel::Error), 0);
  EXPECT_EQ(s.pendingCount(), 1u);

  fs::remove(dir_ / "blocker");
  // The same store object recovers without another Open: this save creates the missing folder and
  // the file and writes the pending value.
  EXPECT_TRUE(s.Save());
  EXPECT_FALSE(s.lastSaveFailed());
  PreferenceStore again;
  EXPECT_TRUE(again.Open(db.string()));
  EXPECT_EQ(again.GetInt("k", 0), 9);
}

TEST_F(PreferenceStoreFile, FileReplacedByDirectoryFailsThenRecoversEverything) {
  PreferenceStore s;
  ASSERT_TRUE(s.Open(db_.string()));
  s.SetInt("early", 1);
  ASSERT_TRUE(s.Save());
  // Deleting an open file on a POSIX system leaves the old handle working on data that no longer
  // has a name. A save through that handle could appear to succeed, so the store has to notice
  // that its path has changed.
  for (const char* c : {"", "-wal", "-shm"}) fs::remove(db_.string() + c);
  fs::create_directory(db_);

  LogCapture cap;
  s.SetInt("late", 2);
  EXPECT_FALSE(s.Save());
  EXPECT_TRUE(cap.Contains(LogLevel::Error, db_.string()));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "not a file"));
  EXPECT_EQ(s.GetInt("late", 0), 2);
  EXPECT_GT(s.pendingCount(), 0u);

  fs::remove(db_);
  EXPECT_TRUE(s.Save());
  // The new file holds everything, not just what changed since the last good save.
  PreferenceStore again;
  EXPECT_TRUE(again.Open(db_.string()));
  EXPECT_EQ(again.GetInt("early", 0), 1);
  EXPECT_EQ(again.GetInt("late", 0), 2);
}

TEST_F(PreferenceStoreFile, FileReplacedUnderTheStoreIsKeptAndNotOverwritten) {
  PreferenceStore s;
  ASSERT_TRUE(s.Open(db_.string()));
  s.SetInt("mine", 1);
  ASSERT_TRUE(s.Save());
  for (const char* c : {"", "-wal", "-shm"}) fs::remove(db_.string() + c);
  WriteBytes(db_, "someone else's file");

  LogCapture cap;
  // The save succeeds by moving the unknown file aside and writing a new database. "mine" had been
  // saved before and was not pending, so writing just the pending changes would lose it.
  EXPECT_TRUE(s.Save());
  std::vector<fs::path> moved = MovedAside(db_);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(ReadBytes(moved[0]), "someone else's file");
  PreferenceStore again;
  EXPECT_TRUE(again.Open(db_.string()));
  EXPECT_EQ(again.GetInt("mine", 0), 1);
}

// A write beyond the file size limit fails like a full disk, and works as root too.
TEST_F(PreferenceStoreFile, FullDiskKeepsOldValuesOnDiskAndChangesInMemory) {
  PreferenceStore s;
  ASSERT_TRUE(s.Open(db_.string()));
  s.SetInt("count", 1);
  ASSERT_TRUE(s.Save());

  s.SetInt("count", 2);
  // 1 << 20 is 1048576 bytes, far above the 65536-byte limit set below, so this save cannot fit.
  s.SetString("big", std::string(1 << 20, 'x'));
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Lowering the soft limit alone lets an ordinary user raise it again; a lowered hard limit could
  // not be restored.
  small.rlim_cur = 64 * 1024;
  // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write fails with an error that the store can handle.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  LogCapture cap;
  bool saved = s.Save();
  // The limit and the signal handler apply to the whole process, so both are put back before any
  // check runs or another file is written.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(saved);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, db_.string()));
  EXPECT_EQ(s.pendingCount(), 2u);
  EXPECT_EQ(s.GetInt("count", 0), 2);
  {
    PreferenceStore onDisk;  // all or nothing: none of the failed save is there
    EXPECT_TRUE(onDisk.Open(db_.string()));
    EXPECT_EQ(onDisk.GetInt("count", 0), 1);
    EXPECT_FALSE(onDisk.HasKey("big"));
  }
  // The failed changes were still pending, so the same save goes through once there is room,
  // without setting them again.
  EXPECT_TRUE(s.Save());
  PreferenceStore after;
  EXPECT_TRUE(after.Open(db_.string()));
  EXPECT_EQ(after.GetInt("count", 0), 2);
  EXPECT_EQ(after.GetString("big", "").size(), 1u << 20);
}

TEST_F(PreferenceStoreFile, ReadOnlyFileKeepsValuesAndSavesOnceWritable) {
  AsOrdinaryUser([&] {
    {
      PreferenceStore s;
      ASSERT_TRUE(s.Open(db_.string()));
      s.SetInt("k", 1);
      ASSERT_TRUE(s.Save());
    }
    fs::permissions(db_, fs::perms::owner_read);
    LogCapture cap;
    PreferenceStore s;
    // False here means the store cannot write. The value is still loaded, and the file is
    // recognised as a store and left in place.
    EXPECT_FALSE(s.Open(db_.string()));
    EXPECT_EQ(s.GetInt("k", 0), 1);
    EXPECT_TRUE(MovedAside(db_).empty());
    s.SetInt("k", 2);
    EXPECT_FALSE(s.Save());
    EXPECT_TRUE(cap.Contains(LogLevel::Error, db_.string()));

    fs::permissions(db_, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(s.Save());
    PreferenceStore again;
    EXPECT_TRUE(again.Open(db_.string()));
    EXPECT_EQ(again.GetInt("k", 0), 2);
  });
}

// A save we cannot write is still our save: it is read, played from memory, and written once the
// folder allows it; it is never moved aside for it.
TEST_F(PreferenceStoreFile, ReadOnlyFolderLoadsTheSaveAndSavesOnceWritable) {
  AsOrdinaryUser([&] {
    // Characters that mean something in a file URI must stay part of the name.
    const fs::path dir = dir_ / "saves #1 ?100%", db = dir / "save.db";
    fs::create_directory(dir);
    {
      PreferenceStore s;
      ASSERT_TRUE(s.Open(db.string()));
      s.SetInt("k", 1);
      s.SetString("other", "kept");
      ASSERT_TRUE(s.Save());
    }
    // Files can still be listed and opened, but none can be created. SQLite normally needs to
    // create "-wal" and "-shm" beside a WAL database, so even reading takes more than a plain
    // open.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);

    LogCapture cap;
    PreferenceStore s;
    EXPECT_FALSE(s.Open(db.string()));
    EXPECT_EQ(s.GetInt("k", 0), 1);
    EXPECT_EQ(s.GetString("other", ""), "kept");
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, db.string()));
    EXPECT_TRUE(MovedAside(db).empty());

    s.SetInt("k", 2);
    EXPECT_FALSE(s.Save());
    EXPECT_FALSE(s.Save());  // each save point tries again
    // Repeated failures neither lose the change nor count it twice.
    EXPECT_EQ(s.pendingCount(), 1u);
    fs::permissions(dir, fs::perms::none);  // not even its name can be looked at now
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(cap.Count(LogLevel::Error), 1) << "one error line; the retries are warnings";

    fs::permissions(dir, fs::perms::owner_all);
    // Looked at only after the rights are back, because listing a folder that cannot be read would
    // throw.
    EXPECT_TRUE(MovedAside(db).empty());
    EXPECT_TRUE(s.Save());
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "again"));
    EXPECT_TRUE(MovedAside(db).empty());
    PreferenceStore again;
    EXPECT_TRUE(again.Open(db.string()));
    EXPECT_EQ(again.GetInt("k", 0), 2);
    EXPECT_EQ(again.GetString("other", ""), "kept");
  });
}

// What we cannot read at all we do not know: it is kept as it is, never moved and never written
// over, and the run plays from defaults in memory.
TEST_F(PreferenceStoreFile, AFileWithoutReadPermissionIsKeptAndNeverWrittenOver) {
  AsOrdinaryUser([&] {
    {
      PreferenceStore s;
      ASSERT_TRUE(s.Open(db_.string()));
      s.SetInt("k", 1);
      ASSERT_TRUE(s.Save());
    }
    fs::permissions(db_, fs::perms::none);
    LogCapture cap;
    PreferenceStore s;
    EXPECT_FALSE(s.Open(db_.string()));
    EXPECT_FALSE(s.HasKey("k"));
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, db_.string()));
    s.SetInt("k", 2);
    EXPECT_FALSE(s.Save());
    // Readable and writable again, yet the store still holds values that were set without knowing
    // what the file contains.
    fs::permissions(db_, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(s.Save()) << "it was never read, so our values must not replace it";
    EXPECT_TRUE(MovedAside(db_).empty());
    EXPECT_EQ(RawQuery(db_, "SELECT value FROM prefs WHERE key = 'k'"), "1");
  });
}

// Another program holding the file: a lock that still lets us read loads and saves once released;
// one that keeps even readers out leaves the file untouched. Never moved aside either way.
TEST_F(PreferenceStoreFile, ASaveLockedByAnotherProgramIsNeverMovedAside) {
  struct Case {
    const char* name;
    const char* lockSql;
    bool readable;
  };
  const Case cases[] = {
      {"write transaction", "BEGIN EXCLUSIVE; UPDATE prefs SET value = 9 WHERE key = 'other'", true},
      {"exclusive locking mode", "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET value = 9 WHERE key = 'other'",
       false},
      {"rollback journal", "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE; UPDATE prefs SET value = 9 WHERE key = 'other'",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    {
      PreferenceStore s;
      ASSERT_TRUE(s.Open(db_.string()));
      s.SetInt("k", 1);
      s.SetInt("other", 7);
      ASSERT_TRUE(s.Save());
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(db_.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, c.lockSql, nullptr, nullptr, nullptr), SQLITE_OK);

    LogCapture cap;
    PreferenceStore s;
    EXPECT_EQ(s.Open(db_.string()), c.readable);
    EXPECT_EQ(s.GetInt("k", 0), c.readable ? 1 : 0);
    EXPECT_EQ(cap.Count(LogLevel::Error), c.readable ? 0 : 1);
    if (!c.readable) {
      EXPECT_TRUE(cap.Contains(LogLevel::Error, "locked"));
    }
    s.SetInt("k", 2);
    // Fails in all three cases: either the holder has the write lock, or the file was never read
    // and must not be written over.
    EXPECT_FALSE(s.Save());
    EXPECT_TRUE(MovedAside(db_).empty());

    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    // With the lock gone, the store that had loaded the file writes its 2. The others still
    // refuse, so the disk keeps 1.
    EXPECT_EQ(s.Save(), c.readable);
    EXPECT_TRUE(MovedAside(db_).empty());
    EXPECT_EQ(RawQuery(db_, "SELECT value FROM prefs WHERE key = 'k'"), c.readable ? "2" : "1");
    // The holder's change to 9 was rolled back and the store did not touch this key, so 7 must
    // remain.
    EXPECT_EQ(RawQuery(db_, "SELECT value FROM prefs WHERE key = 'other'"), "7");
  }
}

// A process killed at any instant leaves one whole generation of values, never a mix.
TEST_F(PreferenceStoreFile, KilledWriterLeavesOldOrNewValues) {
  constexpr int kKeys = 200;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PreferenceStore s;
      s.Open(db_.string());
      // Continues from the generation on disk, so later rounds overwrite existing rows as well as
      // testing a new file. The loop has no exit: the child runs until it is killed and never
      // returns into the test framework.
      for (int gen = s.GetInt("k0", 0) + 1;; ++gen) {
        for (int k = 0; k < kKeys; ++k) {
          s.SetInt("k" + std::to_string(k), gen);
          // The letter follows from the generation number, for example 27 % 26 = 1 gives 'b', so
          // the int and the text can be checked against each other.
          s.SetString("t" + std::to_string(k), std::string(300, static_cast<char>('a' + gen % 26)));
        }
        s.Save();
      }
    }
    // The wait grows from 20000 microseconds in round 0 to 59595 in round 5, so the kills land at
    // different points of the child's work.
    usleep(static_cast<useconds_t>(20000 + round * 7919));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);

    PreferenceStore s;
    ASSERT_TRUE(s.Open(db_.string()));
    int gen = s.GetInt("k0", 0);
    // Generation 0 means the child died before its first save completed. No key exists then, and
    // the defaults of 0 and an empty string must come back throughout.
    std::string text = gen ? std::string(300, static_cast<char>('a' + gen % 26)) : "";
    for (int k = 0; k < kKeys; ++k) {
      ASSERT_EQ(s.GetInt("k" + std::to_string(k), 0), gen) << "key " << k;
      ASSERT_EQ(s.GetString("t" + std::to_string(k), ""), text) << "key " << k;
    }
  }
}

}  // namespace
