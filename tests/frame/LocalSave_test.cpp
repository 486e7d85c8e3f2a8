/*
 * Checks the typed key-value layer over PreferenceStore: how keys are formed, how bools and lists
 * are encoded, and what a read gives when the stored value is missing or of another kind. Values
 * are mostly written through one accessor and read through another, such as a list read back as
 * its raw text, which pins the stored format and not just the round trip. The LocalSave tests
 * share the main store; the last one points it at a real file and puts it back in memory
 * afterwards.
 */
#include "frame/save/LocalSave.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "frame/save/LocalSaveList.h"
#include "frame/save/Serialization.h"
#include "frame/tables/SceneType.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "support/FreshWorld.h"

using plat::LogCapture;
using plat::LogLevel;
using plat::PreferenceStore;

namespace {

// A class type that qualifies as a key through its ToString alone.
struct Named {
  std::string ToString() const { return "named"; }
};

// Texts must reach the string overloads unchanged, never be turned into a key by the template.
static_assert(!local_save_detail::KeyObject<const char*>);
// An array type as a string literal has it: five letters and the terminator.
static_assert(!local_save_detail::KeyObject<char[6]>);
static_assert(!local_save_detail::KeyObject<std::string>);
static_assert(!local_save_detail::KeyObject<std::string_view>);
// bool and char are refused as keys although they are integral types like int, which is accepted.
static_assert(!local_save_detail::KeyObject<bool>);
static_assert(!local_save_detail::KeyObject<char>);
static_assert(local_save_detail::KeyObject<SceneType>);
static_assert(local_save_detail::KeyObject<int>);
static_assert(local_save_detail::KeyObject<Named>);

class LocalSaveTest : public FreshWorldTest {};

TEST_F(LocalSaveTest, BoolIsOneOrZeroAndOnlyOneReadsTrue) {
  struct Case {
    const char* name;
    bool haveInt;
    int stored;
    bool def;
    bool expected;
  };
  const Case cases[] = {
      {"1 is true", true, 1, false, true},
      {"0 is false", true, 0, true, false},
      {"2 is false", true, 2, true, false},
      {"-1 is false", true, -1, true, false},
      {"missing gives default true", false, 0, true, true},
      {"missing gives default false", false, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with an empty store; otherwise the "missing" cases would find the value of
    // the case before.
    LocalSave::DeleteAll();
    if (c.haveInt) LocalSave::SetInt("flag", c.stored);
    EXPECT_EQ(LocalSave::GetBool("flag", c.def), c.expected);
  }
  LocalSave::SetBool("b", true);
  EXPECT_EQ(LocalSave::GetInt("b", 0), 1);
  LocalSave::SetBool("b", false);
  // The default of 7 shows that 0 was really stored and not just missing.
  EXPECT_EQ(LocalSave::GetInt("b", 7), 0);
  // Text under a bool key is not an int: the default decides.
  LocalSave::SetString("t", "1");
  EXPECT_TRUE(LocalSave::GetBool("t", true));
  EXPECT_FALSE(LocalSave::GetBool("t", false));
}

TEST_F(LocalSaveTest, ObjectKeysUseTheirTextForm) {
  LocalSave::SetInt(SceneType::Face, 5);
  EXPECT_EQ(LocalSave::GetInt("Face", 0), 5);
  EXPECT_EQ(LocalSave::GetInt(SceneType::Face, 0), 5);
  // Nothing was stored under Back yet, so the default comes back; Face and Back do not share a
  // slot.
  EXPECT_EQ(LocalSave::GetInt(SceneType::Back, -1), -1);

  LocalSave::SetInt(static_cast<SceneType>(7), 1);  // no name: its number
  EXPECT_EQ(LocalSave::GetInt("7", 0), 1);
  LocalSave::SetInt(42, 2);
  EXPECT_EQ(LocalSave::GetInt("42", 0), 2);
  LocalSave::SetInt(-3, 3);
  EXPECT_EQ(LocalSave::GetInt("-3", 0), 3);
  LocalSave::SetInt(Named{}, 4);
  EXPECT_EQ(LocalSave::GetInt("named", 0), 4);

  LocalSave::SetInt("Back", 9);  // a literal is the key itself
  // The same rule in the other direction: written by text, read by enum value.
  EXPECT_EQ(LocalSave::GetInt(SceneType::Back, 0), 9);
  EXPECT_TRUE(LocalSave::HasKey("Back"));
}

TEST_F(LocalSaveTest, KindsAndDefaultsPassThrough) {
  LocalSave::SetFloat("f", 1.25f);
  LocalSave::SetString("s", "money 12");
  EXPECT_EQ(LocalSave::GetFloat("f", 0), 1.25f);
  EXPECT_EQ(LocalSave::GetString("s", ""), "money 12");
  // 1.25 was stored as a float. Reading it as an int does not convert it but gives the default.
  EXPECT_EQ(LocalSave::GetInt("f", -1), -1);
  EXPECT_EQ(LocalSave::GetString("missing", "def"), "def");
  LocalSave::DeleteAll();
  EXPECT_FALSE(LocalSave::HasKey("f"));
  EXPECT_FALSE(LocalSave::HasKey("s"));
}

TEST_F(LocalSaveTest, ListsAreStoredAsTargetJson) {
  EXPECT_TRUE(LocalSave::GetList<int>("none").empty());
  LocalSave::SetString("empty", "");
  EXPECT_TRUE(LocalSave::GetList<int>("empty").empty());

  LocalSave::SetList<int>("l", {3, 1, 2});
  EXPECT_EQ(LocalSave::GetString("l", ""), R"({"target":[3,1,2]})");
  EXPECT_EQ(LocalSave::GetList<int>("l"), (std::vector<int>{3, 1, 2}));

  LocalSave::SetList<int>("l", {});
  // An empty list is stored as an object with an empty array; the key is not removed.
  EXPECT_EQ(LocalSave::GetString("l", ""), R"({"target":[]})");
  EXPECT_TRUE(LocalSave::GetList<int>("l").empty());

  // Covers a multi-byte UTF-8 word and a quote that JSON has to escape; both must come back byte
  // for byte.
  const std::vector<std::string> words = {"needle", "\xE9\x87\x9D", "quote\"d", ""};
  LocalSave::SetList("w", words);
  EXPECT_EQ(LocalSave::GetList<std::string>("w"), words);
  LocalSave::SetList<double>("d", {0.5, -2.25, 1e300});
  EXPECT_EQ(LocalSave::GetList<double>("d"), (std::vector<double>{0.5, -2.25, 1e300}));
}

TEST_F(LocalSaveTest, TextThatIsNotAListReadsEmptyWithAnErrorNamingTheKey) {
  // The texts fail at different depths: not JSON, wrong root, wrong member name, target not an
  // array, elements of the wrong type, numbers beyond int, and a text cut short. For example
  // 5000000000 is a whole number but exceeds 2147483647, so it is refused and not wrapped.
  const char* cases[] = {
      "not json at all",
      "[3,1,2]",
      R"({"other":[1]})",
      R"({"target":5})",
      R"({"target":["a"]})",
      R"({"target":[1.5]})",
      R"({"target":[1e20]})",
      R"({"target":[5000000000]})",
      R"({"target":[true]})",
      R"({"target":[1,2)",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    LocalSave::SetString("badList", text);
    LogCapture cap;
    EXPECT_TRUE(LocalSave::GetList<int>("badList").empty());
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "\"badList\""));
  }
  // 1e300 is a valid double but far above the largest float, about 3.4e38, so the list is refused
  // and does not hold an infinity.
  LocalSave::SetString("floats", R"({"target":[1e300]})");
  LogCapture cap;
  EXPECT_TRUE(LocalSave::GetList<float>("floats").empty());
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "\"floats\""));
}

TEST(Serialization, MapWrapperPairsKeysAndValuesUpToTheShorterList) {
  // Key 3 has no partner among the two values and is dropped without failing the read.
  auto read = nlohmann::json::parse(R"({"keys":[1,2,3],"values":["a","b"]})").get<Serialization<int, std::string>>();
  EXPECT_EQ(read.ToDictionary(), (std::map<int, std::string>{{1, "a"}, {2, "b"}}));
  auto fewerKeys = nlohmann::json::parse(R"({"keys":[4],"values":["x","y"]})").get<Serialization<int, std::string>>();
  EXPECT_EQ(fewerKeys.ToDictionary(), (std::map<int, std::string>{{4, "x"}}));

  // std::map iterates in key order, so "a" is written first although "b" was inserted first, and
  // the values follow in the same order as their keys.
  Serialization<std::string, int> write(std::map<std::string, int>{{"b", 2}, {"a", 1}});
  EXPECT_EQ(nlohmann::json(write).dump(), R"({"keys":["a","b"],"values":[1,2]})");
  auto back = nlohmann::json(write).get<Serialization<std::string, int>>();
  EXPECT_EQ(back.ToDictionary(), write.ToDictionary());

  Serialization<int> list(std::vector<int>{3, 1, 2});
  EXPECT_EQ(nlohmann::json(list).dump(), R"({"target":[3,1,2]})");
  EXPECT_EQ(list.ToList(), (std::vector<int>{3, 1, 2}));
}

TEST(LocalSaveFile, SaveAllWritesTheMainStoreToItsFile) {
  // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/localsave-test-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::filesystem::path dir = tmpl;
  std::string path = (dir / "save.db").string();

  ASSERT_TRUE(PreferenceStore::Main().Open(path));
  LocalSave::SetInt(SceneType::Face, 5);
  LocalSave::SetBool("IsShowRate", true);
  LocalSave::SetString("SaveCurrentSceneMoney_1", "1200");
  LocalSave::SaveAll();
  // Set after SaveAll, so it exists in memory only and must be absent from the file.
  LocalSave::SetInt("unsaved", 1);
  {
    // A second store reads the file independently of what the main store holds in memory. The
    // block ends its life before the main store writes the same file again.
    PreferenceStore disk;
    ASSERT_TRUE(disk.Open(path));
    EXPECT_EQ(disk.GetInt("Face", 0), 5);
    EXPECT_EQ(disk.GetInt("IsShowRate", 0), 1);
    EXPECT_EQ(disk.GetString("SaveCurrentSceneMoney_1", ""), "1200");
    EXPECT_FALSE(disk.HasKey("unsaved"));
  }
  LocalSave::DeleteAll();
  LocalSave::SaveAll();
  {
    PreferenceStore disk;
    ASSERT_TRUE(disk.Open(path));
    EXPECT_FALSE(disk.HasKey("Face"));
  }
  // Moves the shared store off the file before the folder is deleted, so later tests in this
  // process do not work on a removed path.
  PreferenceStore::Main().OpenInMemory();
  std::filesystem::remove_all(dir);
}

}  // namespace
