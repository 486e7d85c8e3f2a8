/*
 * Plays one short session against a SQLite save file, then checks the stored rows and what a
 * restart brings back. PlayASession opens the store on a temp file before booting the simulation,
 * drives the managers and saves; both tests start from it, so a changed step there can shift the
 * expected values in both. The rows are read over a separate read-only connection, so a mistake
 * shared by the store's writing and reading cannot hide.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <map>
#include <string>
#include <variant>

#include "frame/save/LocalSave.h"
#include "support/SimFixture.h"

namespace {

using Stored = std::variant<int, std::string>;

// Every row of the save file, read with SQLite itself rather than through the store.
std::map<std::string, Stored> ReadFile(const std::string& path) {
  std::map<std::string, Stored> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << path;
    // SQLite usually hands back a handle even when opening fails, so it is closed on this path
    // too; closing null does nothing.
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db);
  } else {
    while (sqlite3_step(st) == SQLITE_ROW) {
      const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      const int kind = sqlite3_column_int(st, 1);
      if (kind == 0) rows[key] = sqlite3_column_int(st, 2);
      else if (kind == 2) rows[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
      else ADD_FAILURE() << key << " has kind " << kind << "; the simulation stores no floats";
    }
  }
  // Does nothing for the null statement of a failed prepare. It must precede the close, which
  // SQLite refuses while a statement is open.
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

class SaveKeysTest : public SimFixture {
 protected:
  // Must stay declared above path, whose initializer uses it.
  TempDir dir;
  std::string path = dir.File("save.db");

  // A player's first session: five needles, a merge, an upgrade, one treatment, then scene 2.
  void PlayASession() {
    ASSERT_TRUE(OpenStoreFile(path));
    BootSimulation();
    // Moves the tutorial from step 1 to 4, where adding a needle counts, so the session ends with
    // step 5 stored.
    for (int i = 0; i < 3; ++i) TutorialMgr::Instance().NextTutorial();
    SetMoney(1000.4);
    for (int i = 0; i < 5; ++i) NeedleMgr::Instance().AddNeedle(false);  // 0 + 5 + 10 + 15 + 20
    StartTreat();
    PlaceNeedles();
    NeedleMgr::Instance().MergeNeedle(false);  // the first merge is free
    PayloadAt<std::function<void()>>(bus.Last(SendType::MergeNeedle), 1)();
    Record().UpgradeUpgradeIcome(false);  // 100
    for (int i = 0; i < 19; ++i) BattleMgr::Instance().TreatController();
    // Needles (50) and upgrade (100) leave 850.4, too little for the scene; 850.4 + 40000 - 30000
    // gives 10850.4, stored as "10850".
    CurrencyMgr::Instance().AddMoney(40000);
    BattleMgr::Instance().GetIsChangerBattleInfo()[1]->UnlockScene();  // 30000
    BattleMgr::Instance().ChangeBattle(2);
    NeedleMgr::Instance().AddNeedle(false);
    LocalSave::SaveAll();
  }
};

TEST_F(SaveKeysTest, ASessionLeavesExactlyItsKeysInTheFile) {
  PlayASession();
  ASSERT_EQ(BattleMgr::Instance().battleState, BattleState::GoIdle);
  const std::map<std::string, Stored> expected = {
      {"CurrentSceneId", 2},
      {"IsShowRate", 0},
      {"MaxNeedleLevel", 2},
      {"TutorialProgressName", 5},
      {"UnlockScene", 0},
      {"SaveCurrentSceneMoney_1", std::string("10850")},
      {"SaveAddNeedleCount_1", 5},
      {"SaveMergeNeedleCount_1", 1},
      {"SaveUpgradeIcomeCount_1", 1},
      {"SaveCurrentBattleMaxLevel_1", 2},
      {"SaveCurrentTreatCount_1", 1},
      {"SaveNeedleLevelName_1_1", 2},
      {"SaveNeedleLevelName_1_2", 0},
      {"SaveNeedleLevelName_1_3", 0},
      {"SaveNeedleLevelName_1_4", 1},
      {"SaveNeedleLevelName_1_5", 1},
      {"SaveBattleUnlock_2", 1},
      {"SaveCurrentSceneMoney_2", std::string("0")},
      {"SaveAddNeedleCount_2", 1},
      {"SaveCurrentBattleMaxLevel_2", 1},
      {"SaveNeedleLevelName_2_1", 1},
  };
  // Fails on a missing key, an extra key, or a value of the wrong kind, such as money stored as an
  // int.
  const auto rows = ReadFile(path);
  EXPECT_EQ(rows, expected);

  // A store of its own on the same file reads the same values.
  plat::PreferenceStore fresh;
  ASSERT_TRUE(fresh.Open(path));
  for (const auto& [key, value] : expected) {
    if (const int* i = std::get_if<int>(&value)) EXPECT_EQ(fresh.GetInt(key, -12345), *i) << key;
    else EXPECT_EQ(fresh.GetString(key, "?"), std::get<std::string>(value)) << key;
  }
}

TEST_F(SaveKeysTest, TheNextLaunchFromTheFileResumesWhereThePlayerLeft) {
  PlayASession();
  ASSERT_TRUE(OpenStoreFile(path));
  log.Clear();
  Restart();
  EXPECT_EQ(BattleMgr::Instance().SceneId(), 2);
  EXPECT_EQ(TutorialMgr::Instance().TutorialProgress(), 5);
  // The record spans scenes: it stays 2 from the merge in scene 1, while scene 2 itself has
  // reached only 1.
  EXPECT_EQ(NeedleMgr::Instance().maxNeedleLevel, 2);
  EXPECT_EQ(NeedleMgr::Instance().currentNeedleCount, 1);
  EXPECT_TRUE(AnalyticsEvents().empty()) << "the one-time unlock event is not sent again";
  BattleMgr::Instance().ChangeBattle(1);
  EXPECT_EQ(Money(), 10850);
  EXPECT_EQ(Record().TreatCount(), 1);
  // No price has a key of its own, so prices are worked out again from the restored counts: after
  // adds at 0, 5, 10, 15 and 20 the next costs 25.
  EXPECT_EQ(Record().addNeedleMoney, 25);
  EXPECT_EQ(Record().mergeNeedleMoney, 300);
  EXPECT_EQ(Record().upgradeIcomeMoney, 400);
  std::vector<int> levels = SlotLevels();
  levels.resize(6);
  EXPECT_EQ(levels, (std::vector<int>{2, 0, 0, 1, 1, 0}));
  EXPECT_TRUE(BattleMgr::Instance().GetIsChangerBattleInfo()[1]->IsUnlock());
}

}  // namespace
