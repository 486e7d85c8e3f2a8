/*
 * Checks the path from tab-separated text to typed row objects: splitting into cells, the readers
 * that convert a cell by column name, the maps keyed by a chosen column, and the routine that
 * loads the tables over several frames. Many tests pass table text straight to the parser; those
 * about files write them to a temporary folder and set it as the resource root first. RefScene and
 * RefUnits keep their rows in static maps, so a test that loads several times clears the map in
 * between. Exact error texts are compared because they are how a table's editor finds the faulty
 * cell.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "frame/boot/CoDelegator.h"
#include "frame/tables/D2TableMgr.h"
#include "frame/tables/RefDataMgr.h"
#include "frame/tables/RefScene.h"
#include "frame/tables/RefUnits.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "platform/routine/RoutineHost.h"
#include "platform/scene/Scene.h"
#include "support/FreshWorld.h"

namespace {

const char* kSceneFields = "t\nIndex\tWordId\tSceneName\tSceneType\tNeeleMaxCount\tUnlockMoney\n";

// Every reader kind on one row, for the readers the game's tables do not use.
class RefAll : public RefBase {
 public:
  // Appears in the column messages as the table's name, in place of the name passed to the parser.
  static constexpr const char* kClassName = "RefAll";
  int Id = 0;
  float F = 0;
  bool B = false;
  std::vector<int> Ints;
  std::vector<std::string> Texts;
  std::vector<SceneType> Kinds;
  std::vector<float> Parts;
  // The column whose value becomes the key in the map.
  std::string_view GetFirstKeyName() const override { return "Id"; }
  // The base call has to come first: the readers below take only a column name, so they depend on
  // the row and line number handed over there.
  void LoadByLine(const D2Row& row, int lineNo) override {
    RefBase::LoadByLine(row, lineNo);
    Id = GetInt("Id");
    F = GetFloat("F");
    B = GetBool("B");
    Ints = GetList<int>("Ints");
    Texts = GetList<std::string>("Texts");
    Kinds = GetList<SceneType>("Kinds");
    // Splits at a comma, unlike the lists above, whose parts are separated by semicolons. This
    // form gets the cell's text and not its column name, so its messages cannot name the column.
    Parts = GetList<float>(GetString("Parts"), ',');
  }
  const char* ClassName() const override { return kClassName; }
};

struct RefTablesFixture : FreshWorldTest {
  std::filesystem::path dir;

  void SetUp() override {
    // The test's name is part of the path, so tests of this fixture do not share a folder.
    dir = std::filesystem::temp_directory_path() /
          ("tables_ref_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An ofstream does not create folders, so Write depends on this one.
    std::filesystem::create_directories(dir / "refdata");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void Write(const std::string& name, const std::string& text) {
    // Binary mode keeps the line ends exactly as the test wrote them.
    std::ofstream(dir / "refdata" / (name + ".txt"), std::ios::binary) << text;
  }
  // Goes around the resource files but uses the same parser and loader. The rows are added to the
  // static map, which is not cleared here.
  static void LoadScenes(const std::string& rows) {
    D2TableMgr::LoadByTable(RefScene::cacheMap, D2TableMgr::LoadTableByText("scene", kSceneFields + rows, 2, 3));
  }
  // Advances the clock and then resumes waiting routines; the routines are all that these tests
  // need from a frame.
  static void Frame() {
    plat::Time::BeginFrame(1.0f / 60);
    plat::RoutineHost::ResumeAll();
  }
};

}  // namespace

TEST_F(RefTablesFixture, SceneRowIsKeyedByWordIdWhateverItsIndexAndPlace) {
  plat::LogCapture cap;
  // In the first row Index is 9 and WordId is 2, so finding it under 2 shows which column is the
  // key.
  LoadScenes("9\t2\tRoomB\tFace\t8\t300\n1\t1\tRoomA\tBack\t12\t0\n");
  ASSERT_EQ(RefScene::cacheMap.size(), 2u);
  const RefScene* s = RefScene::GetRef(2);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Index, 9);
  EXPECT_EQ(s->WordId, 2);
  EXPECT_EQ(s->SceneName, "RoomB");
  EXPECT_EQ(s->SceneType, SceneType::Face);
  EXPECT_EQ(s->NeeleMaxCount, 8);
  EXPECT_EQ(s->UnlockMoney, 300.0);
  // It was the first row in the text, after the two header lines.
  EXPECT_EQ(s->line, 3);
  EXPECT_EQ(cap.Count(plat::LogLevel::Error), 0);

  // An unknown key gives null and an error with the class name and the key, so callers have to
  // check the result.
  EXPECT_EQ(RefScene::GetRef(7), nullptr);
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Error, "error RefScene key:7"));
  EXPECT_EQ(RefUnits::GetRef(3), nullptr);
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Error, "error RefUnits key:3"));
}

TEST_F(RefTablesFixture, UnlockMoneyGoesThroughTheTolerantParser) {
  struct Case {
    const char* cell;
    double value;
    const char* error;  // nullptr: none
  };
  // Grouping commas are dropped, so "1,000,000" reads as 1e6. Text with a numeric start such as
  // "12abc" is refused as a whole and gives 0, not 12. The message begins with the cell's text,
  // which is why the one for an empty cell begins with a space.
  const std::vector<Case> cases = {
      {"2500.5", 2500.5, nullptr},
      {"1.5E+3", 1500.0, nullptr},
      {"1,000,000", 1e6, nullptr},
      {"", 0.0, " Error:the text is empty"},
      {"12abc", 0.0, "12abc Error:the text is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    // Removes the previous case's row, which has the same key 1 and would otherwise still be
    // there.
    RefScene::cacheMap.clear();
    plat::LogCapture cap;
    LoadScenes(std::string("1\t1\tRoom\tBack\t12\t") + c.cell + "\n");
    ASSERT_NE(RefScene::GetRef(1), nullptr);
    EXPECT_EQ(RefScene::GetRef(1)->UnlockMoney, c.value);
    if (c.error) {
      ASSERT_EQ(cap.Count(plat::LogLevel::Error), 1);
      EXPECT_EQ(cap.Lines().front().text, c.error);
    } else {
      EXPECT_EQ(cap.Count(plat::LogLevel::Error), 0);
    }
  }
}

TEST_F(RefTablesFixture, SceneTypeCellIgnoresCaseAndFallsBackToBack) {
  struct Case {
    const char* cell;
    SceneType type;
    bool message;
  };
  // A number is accepted in place of a name, so "1" gives Face. An empty cell gives Back silently,
  // while an unknown name gives Back with a message.
  const std::vector<Case> cases = {{"face", SceneType::Face, false}, {"FACE", SceneType::Face, false},
                                   {"Face", SceneType::Face, false}, {"1", SceneType::Face, false},
                                   {"bAcK", SceneType::Back, false}, {"", SceneType::Back, false},
                                   {"Nose", SceneType::Back, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    RefScene::cacheMap.clear();
    plat::LogCapture cap;
    LoadScenes(std::string("1\t1\tRoom\t") + c.cell + "\t12\t0\n");
    ASSERT_NE(RefScene::GetRef(1), nullptr);
    EXPECT_EQ(RefScene::GetRef(1)->SceneType, c.type);
    if (c.message) {
      ASSERT_EQ(cap.Count(plat::LogLevel::Error), 1);
      // The message names the column, the enum and the unknown text, and says that a default value
      // is returned.
      EXPECT_EQ(cap.Lines().front().text, "字段名SceneType:填写错误 SceneType枚举不存在Nose这个值, 将返回一个默认值");
    } else {
      EXPECT_EQ(cap.Count(plat::LogLevel::Error), 0);
    }
  }
}

TEST_F(RefTablesFixture, MissingColumnsGiveDefaultsButAMissingEnumColumnDropsTheRow) {
  plat::LogCapture cap;
  // Index, NeeleMaxCount and UnlockMoney are missing here. Each gives 0 and its own message, and
  // the row is kept.
  D2TableMgr::LoadByTable(RefScene::cacheMap,
                          D2TableMgr::LoadTableByText("scene", "t\nWordId\tSceneName\tSceneType\n1\tRoom\tFace\n", 2, 3));
  const RefScene* s = RefScene::GetRef(1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Index, 0);
  EXPECT_EQ(s->NeeleMaxCount, 0);
  EXPECT_EQ(s->UnlockMoney, 0.0);
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Error, "表\"RefScene\"：第3行第Index列数据填写错误: "));
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Error, "表\"RefScene\"：第3行第NeeleMaxCount列数据填写错误: "));
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Error, "表\"RefScene\"：第3行第UnlockMoney列数据填写错误: "));

  RefScene::cacheMap.clear();
  cap.Clear();
  // Now the enum column is missing. There is no fallback for that, so reading the row fails and it
  // is not stored; the loader still goes on to the next row.
  D2TableMgr::LoadByTable(RefScene::cacheMap,
                          D2TableMgr::LoadTableByText("scene", "t\nIndex\tWordId\tSceneName\n1\t1\tRoom\n2\t2\tRoom2\n", 2, 3));
  EXPECT_TRUE(RefScene::cacheMap.empty());
  std::vector<std::string> errors;
  for (const auto& l : cap.Lines())
    if (l.level == plat::LogLevel::Error) errors.push_back(l.text);
  // Two rows with three messages each. The second row's messages prove that the first failure did
  // not end the load.
  ASSERT_EQ(errors.size(), 6u);  // per row: column message, failure, row-parse message
  EXPECT_EQ(errors[0], "表\"RefScene\"：第3行第SceneType列数据填写错误: ");
  EXPECT_NE(errors[1].find("SceneType"), std::string::npos);
  EXPECT_EQ(errors[2], "scene表第3行解析错误 字段填写错误或是枚举不存在或是存在空行");
  EXPECT_EQ(errors[3], "表\"RefScene\"：第4行第SceneType列数据填写错误: ");
  EXPECT_EQ(errors[5], "scene表第4行解析错误 字段填写错误或是枚举不存在或是存在空行");
  // The load finishes normally and reports how many rows were kept, here none.
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Info, "LoadTable:<scene> end !!! cnt:0"));
}

TEST_F(RefTablesFixture, TypedReadersFollowTheirCellRules) {
  // Seven columns, so each row below has six tabs even where cells are empty; fewer cells would
  // make it an incomplete row.
  const char* fields = "t\nId\tF\tB\tInts\tTexts\tKinds\tParts\n";
  struct Case {
    const char* what;
    const char* row;
    float f;
    bool b;
    std::vector<int> ints;
    std::vector<std::string> texts;
    std::vector<SceneType> kinds;
    std::vector<float> parts;
    std::vector<std::string> errors;
  };
  // Empty cells are silent except in Parts, whose reader reports empty text. Rows that test
  // something else therefore have 1 there, to keep that message out of their expected errors. A
  // bad part does not shorten a list: "1;x;3" gives {1, 0, 3}, one message for the part and one
  // for the whole cell. A trailing separator counts as one more, empty part, so "4;" gives {4, 0}
  // without a message.
  const std::vector<Case> cases = {
      {"plain values", "1\t1.5\t True \t1;2;3\ta; b\tface;Back\t0.5,2", 1.5f, true, {1, 2, 3}, {"a", "b"},
       {SceneType::Face, SceneType::Back}, {0.5f, 2.0f}, {}},
      {"empty cells", "1\t\t\t\t\t\t", 0, false, {}, {}, {}, {}, {"原字符串：为空"}},
      {"bad number is silently 0, FALSE in any case", "1\tabc\tfALSE\t\t\t\tx", 0, false, {}, {}, {}, {0.0f},
       {"ParseValue type:float, value:x, failed: the text is not a number", "字符串转换失败,原字符串为x"}},
      {"a bad bool and a bad list part",
       "1\t2\tyes\t1;x;3\t\t\t1",
       2,
       false,
       {1, 0, 3},
       {},
       {},
       {1.0f},
       {"表\"RefAll\"：第3行第B列数据填写错误: yes", "ParseValue type:int, value:x, failed: not a whole number in range",
        "表\"RefAll\"：第3行第Ints列数据填写错误: 1;x;3"}},
      {"an unknown enum list part gives the zero value", "1\t\t\t\t\tFace;Nose\t1", 0, false, {}, {},
       {SceneType::Face, SceneType::Back}, {1.0f},
       {"ParseValue type:SceneType, value:Nose, failed: no value of that name",
        "表\"RefAll\"：第3行第Kinds列数据填写错误: Face;Nose"}},
      {"an empty list part is the zero value", "1\t\t\t4;\t\t\t1", 0, false, {4, 0}, {}, {}, {1.0f}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A local map, so there is nothing to clear between the cases.
    std::map<int, RefAll> map;
    plat::LogCapture cap;
    D2TableMgr::LoadByTable(map, D2TableMgr::LoadTableByText("all", std::string(fields) + c.row, 2, 3));
    ASSERT_EQ(map.size(), 1u);
    const RefAll& r = map.begin()->second;
    EXPECT_EQ(r.F, c.f);
    EXPECT_EQ(r.B, c.b);
    EXPECT_EQ(r.Ints, c.ints);
    EXPECT_EQ(r.Texts, c.texts);
    EXPECT_EQ(r.Kinds, c.kinds);
    EXPECT_EQ(r.Parts, c.parts);
    std::vector<std::string> errors;
    for (const auto& l : cap.Lines())
      if (l.level == plat::LogLevel::Error) errors.push_back(l.text);
    // Compares the whole list in order, so an extra or misplaced message fails the case too.
    EXPECT_EQ(errors, c.errors);
  }

  // Missing columns: each reader's column message and default.
  std::map<int, RefAll> map;
  plat::LogCapture cap;
  // The row has its only cell, Id, and is complete for its header. It is kept, and each of the six
  // absent columns reports itself.
  D2TableMgr::LoadByTable(map, D2TableMgr::LoadTableByText("all", "t\nId\n1\n", 2, 3));
  ASSERT_EQ(map.size(), 1u);
  for (const char* col : {"F", "B", "Ints", "Texts", "Kinds", "Parts"})
    EXPECT_TRUE(cap.Contains(plat::LogLevel::Error, std::string("表\"RefAll\"：第3行第") + col + "列数据填写错误: ")) << col;
}

TEST_F(RefTablesFixture, ParseValueConvertsByType) {
  // The result is optional: a value on success, nothing on failure. Surrounding spaces are ignored
  // for numbers and removed from text.
  EXPECT_EQ(RefDataMgr::ParseValue<int>(" 42 "), 42);
  EXPECT_EQ(RefDataMgr::ParseValue<int>(""), 0);
  EXPECT_EQ(RefDataMgr::ParseValue<std::string>(""), "");
  EXPECT_EQ(RefDataMgr::ParseValue<std::string>("  a b "), "a b");
  EXPECT_EQ(RefDataMgr::ParseValue<float>(" 0 "), 0.0f);
  EXPECT_EQ(RefDataMgr::ParseValue<float>("2.5"), 2.5f);
  EXPECT_EQ(RefDataMgr::ParseValue<bool>("TRUE"), true);
  // Below the int range, so this needs the 64-bit conversion.
  EXPECT_EQ(RefDataMgr::ParseValue<long long>("-9000000000"), -9000000000LL);
  EXPECT_EQ(RefDataMgr::ParseValue<SceneType>("face"), SceneType::Face);

  plat::LogCapture cap;
  EXPECT_FALSE(RefDataMgr::ParseValue<int>(" 1.5").has_value());
  // The space after "value:" belongs to the input " 1.5", which is logged untrimmed. The text is a
  // number but not a whole one, so it fails for int.
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Error, "ParseValue type:int, value: 1.5, failed: "));
  // Two spaces do not count as empty text: they fail here, while a truly empty text gives the zero
  // value.
  EXPECT_FALSE(RefDataMgr::ParseValue<bool>("  ").has_value());
  EXPECT_FALSE(RefDataMgr::ParseValue<float>("1e999").has_value());
  // One error for each of the three failed conversions above; the empty text below is read after
  // this count.
  EXPECT_EQ(cap.Count(plat::LogLevel::Error), 3);
  EXPECT_EQ(RefDataMgr::ParseValue<long long>(""), 0LL) << "empty text is the zero value, not a failure";
}

TEST_F(RefTablesFixture, ShippedTablesLoadCleanly) {
  plat::LogCapture cap;
  // No resource root is set here, unlike in the tests that write their own files, so this reads
  // the game's own tables.
  RefDataMgr::LoadGeneric<int, RefScene>(RefScene::cacheMap);
  RefDataMgr::LoadGeneric<int, RefUnits>(RefUnits::cacheMap);
  EXPECT_EQ(cap.Count(plat::LogLevel::Error), 0);
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Info, "LoadTable:<scene> start ..."));
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Info, "LoadTable:<units> start ..."));

  ASSERT_EQ(RefScene::cacheMap.size(), 2u);
  const RefScene* back = RefScene::GetRef(1);
  const RefScene* face = RefScene::GetRef(2);
  ASSERT_TRUE(back && face);
  EXPECT_EQ(back->SceneType, SceneType::Back);
  EXPECT_EQ(face->SceneType, SceneType::Face);
  EXPECT_GT(back->NeeleMaxCount, 0);
  EXPECT_GT(face->NeeleMaxCount, 0);
  EXPECT_NE(back->SceneName, face->SceneName);
  EXPECT_GT(face->UnlockMoney, 0.0);

  // Ids 0.. without gaps, distinct non-empty suffixes, enough rows for every finite double.
  const auto& units = RefUnits::cacheMap;
  // Stops the test here if rows are missing, because at() further down would throw for an absent
  // id.
  ASSERT_GE(units.size(), 104u);
  std::set<std::string> parts;
  int expect = 0;
  // A std::map iterates in ascending key order, so comparing with a counter from 0 finds any gap
  // as well as a wrong first id.
  for (const auto& [id, row] : units) {
    EXPECT_EQ(id, expect++);
    EXPECT_FALSE(row.Part.empty());
    parts.insert(row.Part);
  }
  // The set drops duplicates, so equal sizes mean that no two rows share a suffix.
  EXPECT_EQ(parts.size(), units.size());
  EXPECT_EQ(units.at(0).Part, "K");
  EXPECT_EQ(units.at(1).Part, "M");
  EXPECT_EQ(units.at(2).Part, "B");
  EXPECT_EQ(units.at(3).Part, "T");
}

TEST_F(RefTablesFixture, InitLoadsEachTableOnItsOwnFrameWithTheInfoLines) {
  // The root is the folder above refdata; the loader adds "refdata/" and ".txt" itself.
  plat::Resources::SetRoot(dir.string());
  Write("scene", std::string(kSceneFields) + "1\t1\tA\tBack\t12\t0\n2\t2\tB\tFace\t12\t10\n");
  Write("units", "t\nUnitsID\tPart\n0\tK\n1\tM\n2\tB\n");
  plat::LogCapture cap;
  // Starting the routine runs it up to its first wait at once, so the scene table is filled before
  // any frame has passed.
  const plat::RoutineHandle h = CoDelegator::StartRoutine(RefDataMgr::Instance().Init(), "init");
  EXPECT_EQ(RefScene::cacheMap.size(), 2u) << "the first table loads in the first step";
  EXPECT_TRUE(RefUnits::cacheMap.empty()) << "the next one waits for a later frame";
  int frames = 0;
  // The limit keeps a routine that does not finish from hanging the test.
  while (!h.IsDone() && frames < 10) {
    Frame();
    ++frames;
  }
  EXPECT_TRUE(h.IsDone());
  // Counts only the frames after the first step, which already ran inside StartRoutine.
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(RefUnits::cacheMap.size(), 3u);
  EXPECT_EQ(RefDataMgr::pendings, 0);
  std::vector<std::string> infos;
  for (const auto& l : cap.Lines())
    if (l.level == plat::LogLevel::Info) infos.push_back(l.text);
  // Compared as a whole, so the order counts: scene before units, both between the start and end
  // lines. The "start ..." line that LoadGeneric logs does not appear on this path.
  EXPECT_EQ(infos, (std::vector<std::string>{"RefDataMgr Init Start!!!", "LoadTable:<scene> end !!! cnt:2",
                                             "LoadTable:<units> end !!! cnt:3", "RefDataMgr Init End!!!"}));
  EXPECT_EQ(cap.Count(plat::LogLevel::Error), 0);
}

TEST_F(RefTablesFixture, InitEndsWithEmptyTablesWhenTheResourcesAreMissing) {
  plat::Resources::SetRoot(dir.string());
  plat::LogCapture cap;
  // The refdata folder exists but is empty, so both loads fail. Init must still reach its end, or
  // whatever waits for it would wait forever.
  const plat::RoutineHandle h = CoDelegator::StartRoutine(RefDataMgr::Instance().Init(), "init");
  for (int i = 0; i < 5 && !h.IsDone(); ++i) Frame();
  EXPECT_TRUE(h.IsDone());
  EXPECT_TRUE(RefScene::cacheMap.empty());
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Error, "Failed Load_RefData from refdata/scene"));
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Error, "Failed Load_RefData from refdata/units"));
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Info, "LoadTable:<scene> end !!! cnt:0"));
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Info, "RefDataMgr Init End!!!"));
}

TEST_F(RefTablesFixture, ATableCutMidLineNamesItsFileLineAndColumnAndKeepsTheWholeRows) {
  plat::Resources::SetRoot(dir.string());
  // The text stops inside the fourth cell. The row has 4 of 6 cells and is dropped before its
  // cells are read, so the partial "Fa" is not reported as an unknown enum name.
  Write("scene", std::string(kSceneFields) + "1\t1\tA\tBack\t12\t0\n2\t2\tB\tFa");
  Write("units", "t\nUnitsID\tPart\n0\tK\n1\tM\n2");
  plat::LogCapture cap;
  RefDataMgr::LoadGeneric<int, RefScene>(RefScene::cacheMap);
  RefDataMgr::LoadGeneric<int, RefUnits>(RefUnits::cacheMap);
  EXPECT_EQ(RefScene::cacheMap.size(), 1u);
  EXPECT_EQ(RefUnits::cacheMap.size(), 2u);
  // The column named is the first one without a cell: four cells reach up to SceneType, and
  // NeeleMaxCount comes next.
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Error,
                           "refdata/scene.txt: line 4: 4 of 6 cells, no column NeeleMaxCount; the row is left out"));
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Error,
                           "refdata/units.txt: line 5: 1 of 2 cells, no column Part; the row is left out"));
  // A row that fails its reader names the file too.
  cap.Clear();
  RefScene::cacheMap.clear();
  Write("scene", std::string(kSceneFields) + "1\t1\tA\tBack\t12\t0\n");
  // Without the SceneType column the header has five names and the row five cells, so it passes
  // the cell count and fails later, in the enum reader. That covers the second place where the
  // file has to be named.
  Write("scene", std::string("t\nIndex\tWordId\tSceneName\tNeeleMaxCount\tUnlockMoney\n1\t1\tA\t12\t0\n"));
  RefDataMgr::LoadGeneric<int, RefScene>(RefScene::cacheMap);
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Error, "refdata/scene.txt: row 3: ")) << cap.Lines().front().text;
}

TEST_F(RefTablesFixture, AFolderInPlaceOfATableFailsLikeAMissingFile) {
  plat::Resources::SetRoot(dir.string());
  // A folder with the table's file name: the path exists, so a test for existence alone would
  // accept it, but there is no text to read.
  std::filesystem::create_directories(dir / "refdata" / "scene.txt");
  std::filesystem::create_directories(dir / "elsewhere");
  // The same through a link, whose target was created above so that it leads to a real folder and
  // is not dangling.
  std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "refdata" / "units.txt");
  plat::LogCapture cap;
  const plat::RoutineHandle h = CoDelegator::StartRoutine(RefDataMgr::Instance().Init(), "init");
  for (int i = 0; i < 5 && !h.IsDone(); ++i) Frame();
  EXPECT_TRUE(h.IsDone());
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Error, "Failed Load_RefData from refdata/scene"));
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Error, "Failed Load_RefData from refdata/units"));
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Info, "LoadTable:<scene> end !!! cnt:0"));
  // The text loader itself reports failure, so the table code is not handed an empty text as if it
  // were a valid file.
  EXPECT_FALSE(plat::Resources::LoadText("refdata/scene"));
}

TEST_F(RefTablesFixture, NeedleSlotCountsAreBoundedWithAnErrorNamingTableKeyAndColumn) {
  struct Case {
    const char* cell;
    int slots;
    bool error;
  };
  // A number outside 0..64 moves to the nearer end with an error: 65 gives 64 and -1 gives 0. The
  // limits themselves pass silently. 99999999999 and 1e12 do not fit an int and still give 64, so
  // the bound has to be applied before narrowing. Text that is not a number gives 0 without an
  // error, as it is not out of range.
  const std::vector<Case> cases = {
      {"12", 12, false},          {"0", 0, false},           {"64", 64, false},
      {"65", 64, true},           {"2147483647", 64, true},  {"50000000", 64, true},
      {"99999999999", 64, true},  {"1e12", 64, true},        {"-1", 0, true},
      {"-2147483648", 0, true},   {"abc", 0, false},         {"", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    RefScene::cacheMap.clear();
    plat::LogCapture cap;
    // Index is 1 and WordId is 2, so the message checked below shows that it names the key and not
    // the index.
    LoadScenes(std::string("1\t2\tRoom\tBack\t") + c.cell + "\t0\n");
    ASSERT_NE(RefScene::GetRef(2), nullptr);
    EXPECT_EQ(RefScene::GetRef(2)->NeeleMaxCount, c.slots);
    if (c.error) {
      ASSERT_EQ(cap.Count(plat::LogLevel::Error), 1);
      // The cell is quoted as written, so "1e12" appears in that form, next to the value used in
      // its place.
      EXPECT_EQ(cap.Lines().front().text, std::string("scene: WordId 2, column NeeleMaxCount: ") + c.cell +
                                               " is outside 0.." + std::to_string(RefScene::kMaxNeeleMaxCount) +
                                               "; using " + std::to_string(c.slots));
    } else {
      EXPECT_EQ(cap.Count(plat::LogLevel::Error), 0);
    }
  }
}
