#pragma once
// What every preference store back end must do, as typed tests. A back end's test file defines a
// harness and instantiates the suite:
//   struct Harness {
//     std::unique_ptr<plat::StoreBackend> Make();   // a back end on the same kept place each time
//     void Damage();                                // puts unreadable bytes where the save is kept
//     std::vector<std::string> KeptAside();         // the contents of every copy kept aside
//     void FailWrites(bool on);                     // writes of more than 64 KiB fail while on
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Name, StoreContract, ::testing::Types<Harness>);
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"

template <typename Harness>
class StoreContract : public ::testing::Test {
 protected:
  void SetUp() override { plat::Log::SetConsole(false); }
  void TearDown() override { plat::Log::SetConsole(true); }
  bool Open(plat::PreferenceStore& s) { return s.Open(h.Make()); }
  Harness h;
};

TYPED_TEST_SUITE_P(StoreContract);

TYPED_TEST_P(StoreContract, EveryValueSurvivesReopenExactly) {
  const std::string unicode = "Akupunktur \xE9\x87\x9D \xF0\x9F\xA9\xB9 \xC3\xA9";
  const std::string awkward("a\0b %41 \n\t\x7f\xff end 3", 18);
  {
    plat::PreferenceStore s;
    ASSERT_TRUE(this->Open(s));
    s.SetInt("max", INT_MAX);
    s.SetInt("min", INT_MIN);
    s.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
    s.SetFloat("negzero", -0.0f);
    s.SetFloat("inf", -std::numeric_limits<float>::infinity());
    s.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    s.SetFloat("third", 1.0f / 3.0f);
    s.SetString("unicode", unicode);
    s.SetString("empty", "");
    s.SetString("awkward", awkward);
    s.SetInt(awkward, 5);
    s.SetInt("", 4);
    ASSERT_TRUE(s.Save());
  }
  plat::PreferenceStore s;
  plat::LogCapture cap;
  ASSERT_TRUE(this->Open(s));
  EXPECT_EQ(cap.Count(plat::LogLevel::Error), 0);
  EXPECT_EQ(s.GetInt("max", 0), INT_MAX);
  EXPECT_EQ(s.GetInt("min", 0), INT_MIN);
  EXPECT_EQ(s.GetFloat("tiny", 0), std::numeric_limits<float>::denorm_min());
  EXPECT_TRUE(std::signbit(s.GetFloat("negzero", 1)));
  EXPECT_EQ(s.GetFloat("inf", 0), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(s.GetFloat("nan", 0)));
  EXPECT_EQ(s.GetFloat("third", 0), 1.0f / 3.0f);
  EXPECT_EQ(s.GetString("unicode", "x"), unicode);
  EXPECT_TRUE(s.HasKey("empty"));
  EXPECT_EQ(s.GetString("empty", "x"), "");
  EXPECT_EQ(s.GetString("awkward", "x"), awkward);
  EXPECT_EQ(s.GetInt(awkward, 0), 5);
  EXPECT_EQ(s.GetInt("", 0), 4);
  EXPECT_EQ(s.GetFloat("max", -1), -1) << "kinds survive: an int does not read as a float";
}

TYPED_TEST_P(StoreContract, OnlySavedChangesAndDeletionsAreKept) {
  {
    plat::PreferenceStore s;
    ASSERT_TRUE(this->Open(s));
    s.SetInt("saved", 1);
    s.SetString("deleted", "x");
    s.SetInt("cleared", 3);
    ASSERT_TRUE(s.Save());
    s.DeleteKey("deleted");
    ASSERT_TRUE(s.Save());
    s.SetInt("saved", 2);
    s.SetInt("never", 3);
  }  // gone without a save, as after a kill
  {
    plat::PreferenceStore s;
    ASSERT_TRUE(this->Open(s));
    EXPECT_EQ(s.GetInt("saved", 0), 1);
    EXPECT_FALSE(s.HasKey("never"));
    EXPECT_FALSE(s.HasKey("deleted"));
    s.DeleteAll();
    s.SetInt("after", 5);
    EXPECT_EQ(s.pendingCount(), 2u);
    ASSERT_TRUE(s.Save());
  }
  plat::PreferenceStore s;
  ASSERT_TRUE(this->Open(s));
  EXPECT_FALSE(s.HasKey("saved"));
  EXPECT_FALSE(s.HasKey("cleared"));
  EXPECT_EQ(s.GetInt("after", 0), 5);
}

// What cannot be read is kept aside, never written over; the run starts from defaults with one
// error, and its saves work.
TYPED_TEST_P(StoreContract, AnUnreadableSaveIsKeptAsideAndTheGameStartsFresh) {
  this->h.Damage();
  const std::vector<std::string> before = this->h.KeptAside();
  ASSERT_TRUE(before.empty());
  plat::LogCapture cap;
  plat::PreferenceStore s;
  EXPECT_FALSE(this->Open(s));
  EXPECT_EQ(cap.Count(plat::LogLevel::Error), 1);
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Error, s.path()));
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Error, ".corrupt-"));
  EXPECT_EQ(this->h.KeptAside().size(), 1u);
  EXPECT_FALSE(s.HasKey("k"));
  s.SetInt("k", 42);
  ASSERT_TRUE(s.Save());
  plat::PreferenceStore again;
  EXPECT_TRUE(this->Open(again));
  EXPECT_EQ(again.GetInt("k", 0), 42);
  EXPECT_EQ(this->h.KeptAside().size(), 1u);
}

// A write that cannot be kept (a full disk, a full quota) is a failed save: the kept values stay
// as they were, the changes stay in memory, and a later save writes them.
TYPED_TEST_P(StoreContract, AFailedWriteKeepsTheOldSaveAndRetries) {
  plat::PreferenceStore s;
  ASSERT_TRUE(this->Open(s));
  s.SetInt("count", 1);
  ASSERT_TRUE(s.Save());

  s.SetInt("count", 2);
  s.SetString("big", std::string(1 << 20, 'x'));
  plat::LogCapture cap;
  this->h.FailWrites(true);
  const bool saved = s.Save();
  this->h.FailWrites(false);
  EXPECT_FALSE(saved);
  EXPECT_TRUE(s.lastSaveFailed());
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Error, s.path()));
  EXPECT_EQ(s.pendingCount(), 2u);
  {
    plat::PreferenceStore kept;
    EXPECT_TRUE(this->Open(kept));
    EXPECT_EQ(kept.GetInt("count", 0), 1);
    EXPECT_FALSE(kept.HasKey("big"));
  }
  EXPECT_TRUE(s.Save());
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Info, "again"));
  plat::PreferenceStore after;
  EXPECT_TRUE(this->Open(after));
  EXPECT_EQ(after.GetInt("count", 0), 2);
  EXPECT_EQ(after.GetString("big", "").size(), 1u << 20);
}

REGISTER_TYPED_TEST_SUITE_P(StoreContract, EveryValueSurvivesReopenExactly, OnlySavedChangesAndDeletionsAreKept,
                            AnUnreadableSaveIsKeptAsideAndTheGameStartsFresh, AFailedWriteKeepsTheOldSaveAndRetries);
