/*
 * Cuts tab-separated text into a D2Table: field names from one line, then a key and trimmed cells
 * for each row that is kept. LoadTable only unpacks a resource and hands over to LoadTableByText,
 * which walks the text once from top to bottom, so the field line has to come before the first
 * data row. A faulty row is logged and left out, and the rows after it still load.
 */
#include "frame/tables/D2TableMgr.h"

#include <algorithm>
#include <cstring>

namespace {
std::string_view Trim(std::string_view s) { return NumberText::Trim(s); }
}  // namespace

D2Table D2TableMgr::LoadTable(const std::optional<plat::TextResource>& res, int fieldLine, int contentLine) {
  // A missing resource gives an empty table, with no message from here.
  if (!res) return {};
  return LoadTableByText(res->name, res->text, fieldLine, contentLine, res->file);
}

D2Table D2TableMgr::LoadTableByText(std::string_view tableName, std::string_view tableText, int fieldLine,
                                    int contentLine, std::string_view file) {
  D2Table t;
  t.source_ = std::string(file.empty() ? tableName : file);
  if (tableText.empty()) return t;
  // Views into the caller's buffer would dangle once it is gone, so the parser cuts its pieces
  // from this copy and the table shares ownership of it.
  auto text = std::make_shared<std::string>(tableText);
  t.text_ = text;
  const std::string_view all(*text);

  // Rough row count, so the vectors and the key index grow once.
  std::size_t lines = 1;
  for (const char* p = all.data(); (p = static_cast<const char*>(std::memchr(p, '\n', all.data() + all.size() - p)));
       ++p)
    ++lines;
  t.keys_.reserve(lines);
  t.index_.reserve(lines);
  t.rowStart_.reserve(lines + 1);

  bool haveFields = false;
  std::size_t named = 0;  // the fields a row must have a cell for
  int n = 0;
  std::size_t pos = 0;
  while (pos < all.size()) {
    std::size_t end = all.find('\n', pos);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view line = all.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty()) continue;  // empty pieces get no number
    ++n;
    if (Trim(line).empty()) continue;

    if (n == fieldLine) {
      t.fields_.clear();
      std::size_t from = 0;
      for (;;) {
        const std::size_t tab = line.find('\t', from);
        t.fields_.push_back(Trim(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from)));
        if (tab == std::string_view::npos) break;
        from = tab + 1;
      }
      if (t.fields_.empty()) {
        plat::Log::Error(fmt::format("ParseTable fieldCnt <= 0, name:{0}", tableName));
        return t;
      }
      haveFields = true;
      // Unnamed fields at the end (a header written with trailing tabs) need no cell.
      named = t.fields_.size();
      while (named > 1 && t.fields_[named - 1].empty()) --named;
      // A row stores only the cells its line has: at most one per tab or line feed of the text.
      t.cells_.reserve(std::min(lines * t.fields_.size(), all.size() + 1));
      continue;
    }
    if (n < contentLine) continue;
    // Without field names the cells cannot be matched to columns, so parsing stops here with no
    // rows.
    if (!haveFields) {
      plat::Log::Error(fmt::format("ParseTable fieldCnt null(fieldLine: {0}), name: {1}", fieldLine, tableName));
      return t;
    }
    const std::size_t firstTab = line.find('\t');
    const std::size_t fieldCount = t.fields_.size();
    // A header "Id\tName\t" has three fields but `named` is 2. The row "1\tA" has 2 cells and
    // passes; the row "1" has 1, and fields_[1], Name, is reported as missing.
    const std::size_t present =
        std::min<std::size_t>(named, static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t')) + 1);
    if (present < named)
      plat::Log::Error(fmt::format("{0}: line {1}: {2} of {3} cells, no column {4}; the row is left out", t.source_,
                                   n, present, named, t.fields_[present]));
    if (firstTab == std::string_view::npos && fieldCount > 1) {
      plat::Log::Error(fmt::format("这是一个空行,表:{0} , 行:{1}", tableName, n));
      continue;
    }
    if (present < named) continue;
    const std::string_view key = line.substr(0, firstTab);
    // The index stores the position the key is about to take in keys_, so this must run before the
    // push_back below.
    auto [it, added] = t.index_.try_emplace(key, static_cast<std::uint32_t>(t.keys_.size()));
    if (!added) {
      plat::Log::Error(fmt::format("{0}: line {1}: duplicate key {2}; the first row is kept", t.source_,
                                   n, key));
      continue;
    }
    t.keys_.push_back(key);
    std::size_t from = 0;
    // Cells beyond the last field are dropped, and a row may store fewer cells than there are
    // fields.
    for (std::size_t j = 0; j < fieldCount; ++j) {
      const std::size_t tab = line.find('\t', from);
      t.cells_.push_back(Trim(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from)));
      if (tab == std::string_view::npos) break;
      from = tab + 1;
    }
    // Rows differ in length, so the end of each one is recorded; the next row's cells begin there.
    t.rowStart_.push_back(t.cells_.size());
  }
  return t;
}
