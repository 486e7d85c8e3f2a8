#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "frame/tables/D2TableMgr.h"
#include "frame/tables/RefBase.h"
#include "frame/tables/SceneType.h"
#include "platform/log/Log.h"
#include "support/FreshWorld.h"

namespace {

// A row class keyed by "Id" that remembers its reported line.
class RefProbe : public RefBase {
 public:
  static constexpr const char* kClassName = "RefProbe";
  int Id = 0;
  std::string Name;
  std::string_view GetFirstKeyName() const override { return "Id"; }
  void LoadByLine(const D2Row& row, int lineNo) override {
    // The base call comes first: it records the line number, and GetInt and GetString take no row
    // of their own, so they depend on the row it has been given.
    RefBase::LoadByLine(row, lineNo);
    Id = GetInt("Id");
    Name = GetString("Name");
  }
  const char* ClassName() const override { return kClassName; }
};

// The same columns, keyed by an enumeration and by text.
class RefKind : public RefProbe {
 public:
  static constexpr const char* kClassName = "RefKind";
  std::string_view GetFirstKeyName() const override { return "Kind"; }
  const char* ClassName() const override { return kClassName; }
};

// Returns the messages in logged order, so comparing the whole list also catches an unexpected
// extra error.
std::vector<std::string> Errors(const plat::LogCapture& cap) {
  std::vector<std::string> out;
  for (const auto& l : cap.Lines())
    if (l.level == plat::LogLevel::Error) out.push_back(l.text);
  return out;
}

// Each row as its text key followed by its cells in field order.
std::vector<std::vector<std::string>> Rows(const D2Table& t) {
  std::vector<std::vector<std::string>> out;
  for (D2Row row : t) {
    std::vector<std::string> r{std::string(row.key())};
    for (std::size_t i = 0; i < row.columnCount(); ++i) r.emplace_back(row.cellAt(i));
    out.push_back(r);
  }
  return out;
}

struct D2TableMgrFixture : FreshWorldTest {};

// One input with its full outcome: rows in the form Rows() gives, key first, and each error in
// order. An empty error list means that nothing may be logged as an error.
struct ParseCase {
  const char* what;
  const char* text;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> errors;
};

}  // namespace

TEST_F(D2TableMgrFixture, ParsesEveryFormatRuleAndFaultWithItsMessage) {
  const std::vector<ParseCase> cases = {
      {"empty text", "", {}, {}},
      {"title only", "title", {}, {}},
      {"rows in text order", "t\nId\tName\n2\tB\n1\tA\n", {{"2", "2", "B"}, {"1", "1", "A"}}, {}},
      {"cells and field names trimmed, key untrimmed", "t\n Id \t Name\n 1 \t  A  \n", {{" 1 ", "1", "A"}}, {}},
      {"two adjacent tabs make an empty cell", "t\nA\tB\tC\n7\t\tx", {{"7", "7", "", "x"}}, {}},
      {"a row cut short is left out with the file, line and first missing column",
       "t\nA\tB\tC\n1\t2\n3\t4\t5",
       {{"3", "3", "4", "5"}},
       {"tbl: line 3: 2 of 3 cells, no column C; the row is left out"}},
      {"an empty last cell is a cell", "t\nA\tB\tC\n1\t2\t", {{"1", "1", "2", ""}}, {}},
      {"cells beyond the last field are ignored", "t\nA\tB\n1\t2\t3\t4", {{"1", "1", "2"}}, {}},
      {"single cell under two fields is the empty-line fault", "t\nId\tName\n5", {},
       {"tbl: line 3: 1 of 2 cells, no column Name; the row is left out", "这是一个空行,表:tbl , 行:3"}},
      {"single cell under a single field is a row", "t\nId\n5", {{"5", "5"}}, {}},
      {"empty pieces get no line number", "t\nId\tName\n\n\n5\n", {},
       {"tbl: line 3: 1 of 2 cells, no column Name; the row is left out", "这是一个空行,表:tbl , 行:3"}},
      {"a blank line keeps its number", "t\nId\tName\n \t\r\n5\n", {},
       {"tbl: line 4: 1 of 2 cells, no column Name; the row is left out", "这是一个空行,表:tbl , 行:4"}},
      {"duplicate text key keeps the first row",
       "t\nId\tName\n1\tA\n1\tB\n",
       {{"1", "1", "A"}},
       {"tbl: line 4: duplicate key 1; the first row is kept"}},
      {"field line missing", "t\n  \n1\tA\n2\tB", {}, {"ParseTable fieldCnt null(fieldLine: 2), name: tbl"}},
      {"title lines before the field line are never read", "x\ty\tz\nId\n3", {{"3", "3"}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new capture for each case keeps the errors of earlier cases out of the comparison.
    plat::LogCapture cap;
    const D2Table t = D2TableMgr::LoadTableByText("tbl", c.text, 2, 3);
    EXPECT_EQ(Rows(t), c.rows);
    EXPECT_EQ(Errors(cap), c.errors);
  }
}

TEST_F(D2TableMgrFixture, RepeatedFieldNameGivesTheLaterColumn) {
  const D2Table t = D2TableMgr::LoadTableByText("tbl", "t\nId\tName\tName\n1\ta\tb\n", 2, 3);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].Get("Name"), "b");
  EXPECT_FALSE(t[0].Has("Other"));
}

TEST_F(D2TableMgrFixture, CrLfParsesLikeLfButASingleCellKeyKeepsItsCarriageReturn) {
  const D2Table lf = D2TableMgr::LoadTableByText("tbl", "t\nId\tName\n1\tA\n2\tB\n", 2, 3);
  const D2Table crlf = D2TableMgr::LoadTableByText("tbl", "t\r\nId\tName\r\n1\tA\r\n2\tB\r\n", 2, 3);
  EXPECT_EQ(Rows(crlf), Rows(lf));
  EXPECT_EQ(crlf.fields(), lf.fields());

  // Cells are trimmed but the key is not. With two columns the carriage return falls into the last
  // cell and is trimmed away; with one column the key runs to the end of the line and keeps it, so
  // Find needs "7\r" although the cell reads "7".
  const D2Table single = D2TableMgr::LoadTableByText("tbl", "t\r\nId\r\n7\r\n", 2, 3);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].key(), "7\r");
  EXPECT_EQ(single[0].Get("Id"), "7");
  EXPECT_TRUE(single.Find("7\r").has_value());
}

TEST_F(D2TableMgrFixture, MissingResourceGivesAnEmptyTable) {
  plat::LogCapture cap;
  // A missing resource is no error: the count at the end covers both loads and must be 0.
  EXPECT_TRUE(D2TableMgr::LoadTable(std::nullopt, 2, 3).empty());
  const D2Table t = D2TableMgr::LoadTable(plat::TextResource{"res", "t\nId\n4\n", "refdata/res.txt"}, 2, 3);
  EXPECT_EQ(Rows(t), (std::vector<std::vector<std::string>>{{"4", "4"}}));
  EXPECT_EQ(cap.Count(plat::LogLevel::Error), 0);
}

TEST_F(D2TableMgrFixture, ParsedRowsOutliveACopyOfTheirTable) {
  D2Table copy;
  {
    // A text this short is stored inside the string object itself, so a copy that merely kept
    // views into the first table's text would dangle once that table is destroyed.
    const D2Table t = D2TableMgr::LoadTableByText("tbl", "t\nId\n9", 2, 3);  // shorter than SSO
    copy = t;
  }
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(copy[0].Get("Id"), "9");
}

TEST_F(D2TableMgrFixture, ReportedLinesCountRowsNotTextLines) {
  // Blank lines before and between rows, a short line and a duplicate: rows still count 3, 4, 5.
  const char* text = "t\nId\tName\n \n1\tA\n\t\n5\n2\tB\n1\tC\n3\tD\n";
  std::map<int, RefProbe> map;
  plat::LogCapture cap;
  ASSERT_TRUE(D2TableMgr::LoadByTable(map, D2TableMgr::LoadTableByText("probe", text, 2, 3)));
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map[1].line, 3);
  EXPECT_EQ(map[2].line, 4);
  EXPECT_EQ(map[3].line, 5);
  EXPECT_EQ(map[1].Name, "A");
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Info, "LoadTable:<probe> end !!! cnt:3"));
}

TEST_F(D2TableMgrFixture, IntKeysParseTheKeyColumn) {
  struct Case {
    const char* what;
    const char* text;
    std::map<int, std::string> names;  // key -> Name
  };
  // The parser compares keys as text, so "1" and "01" both pass as different rows and meet only
  // when they become the int 1, where the later one overwrites. An int key that can't be read, or
  // whose column is absent, turns into 0 and the row still loads.
  const std::vector<Case> cases = {
      {"1 and 01 are one typed key: the later row wins", "t\nId\tName\n1\tA\n01\tB\n", {{1, "B"}}},
      {"a non-numeric key is 0", "t\nId\tName\nabc\tA\n", {{0, "A"}}},
      {"a key out of int range is 0", "t\nId\tName\n99999999999\tA\n", {{0, "A"}}},
      {"the key column need not be first", "t\nName\tId\nA\t7\n", {{7, "A"}}},
      {"no key column: every row under 0, the last wins", "t\nCode\tName\n1\tA\n2\tB\n3\tC\n", {{0, "C"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<int, RefProbe> map;
    plat::LogCapture cap;
    D2TableMgr::LoadByTable(map, D2TableMgr::LoadTableByText("probe", c.text, 2, 3));
    std::map<int, std::string> names;
    for (const auto& [k, v] : map) names[k] = v.Name;
    EXPECT_EQ(names, c.names);
    EXPECT_FALSE(cap.Contains(plat::LogLevel::Error, "解析错误"));
  }
}

TEST_F(D2TableMgrFixture, EnumAndTextKeysFailRowsWithoutAUsableKey) {
  const char* text = "t\nKind\tId\tName\nface\t1\tA\nNose\t2\tB\nBACK\t3\tC\n";
  std::map<SceneType, RefKind> byEnum;
  plat::LogCapture cap;
  D2TableMgr::LoadByTable(byEnum, D2TableMgr::LoadTableByText("kind", text, 2, 3));
  ASSERT_EQ(byEnum.size(), 2u);
  EXPECT_EQ(byEnum[SceneType::Face].Name, "A");
  EXPECT_EQ(byEnum[SceneType::Back].Name, "C");
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Error, "kind表第4行解析错误 字段填写错误或是枚举不存在或是存在空行"));
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Info, "LoadTable:<kind> end !!! cnt:2"));

  cap.Clear();
  std::map<std::string, RefKind> byText;
  // RefKind looks for "Kind", which this table lacks. Unlike an int key, which would fall back to
  // 0, a text key then fails the row.
  D2TableMgr::LoadByTable(byText, D2TableMgr::LoadTableByText("kind", "t\nId\tName\n1\tA\n", 2, 3));
  EXPECT_TRUE(byText.empty());
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Error, "kind表第3行解析错误 字段填写错误或是枚举不存在或是存在空行"));
  // lineValue is static and shared by all row classes, so a row left in it would be visible to the
  // next load.
  EXPECT_TRUE(RefBase::lineValue.empty()) << "a failed row leaves no row behind";
}

#include "support/HeapCounter.h"

TEST_F(D2TableMgrFixture, MemoryFollowsTheTextNotRowsTimesFields) {
  // Many fields and many short rows: reserving every field of every line would take 64 MB here.
  // The short rows are refused; the whole ones keep every cell.
  std::string text = "wide\n";
  // 2000 fields times 2000 short rows is 4 million cells, which at 16 bytes each makes the 64 MB.
  for (int f = 0; f < 2000; ++f) text += "F" + std::to_string(f) + "\t";
  text += "\n";
  for (int r = 0; r < 2000; ++r) text += std::to_string(r) + "\tx\n";
  // The key, "x" and the 1998 tabs put "y" at index 1999, the last field, with empty cells
  // between. The tab ending the field line must therefore not count as one more field, or these
  // rows would be refused too.
  for (int r = 0; r < 10; ++r) text += "whole" + std::to_string(r) + "\tx" + std::string(1998, '\t') + "y\n";
  plat::LogCapture cap;
  // Counting starts after the text is built, so its own storage stays out of the figure.
  const heap_counter::Since since;
  const D2Table t = D2TableMgr::LoadTableByText("wide", text, 2, 3);
  const long long bytes = since.bytes();
  ASSERT_EQ(t.size(), 10u);
  EXPECT_EQ(cap.Count(plat::LogLevel::Error), 2000);
  EXPECT_EQ(t[7].Get("F1"), "x");
  EXPECT_EQ(t[7].Get("F1998"), "");
  EXPECT_EQ(t[7].Get("F1999"), "y");
  // The text is about 44 KB, so the limit is about 2.8 MB, far below the 64 MB of a full grid.
  EXPECT_LT(bytes, static_cast<long long>(64 * text.size()));
}
