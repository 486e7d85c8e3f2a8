// The table text parser and the scene and unit row readers, fed any text as a table file.
#include <cstdint>
#include <map>
#include <string_view>

#include "frame/tables/D2TableMgr.h"
#include "frame/tables/RefScene.h"
#include "frame/tables/RefUnits.h"
#include "platform/log/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    plat::Log::SetConsole(false);
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const D2Table table = D2TableMgr::LoadTableByText("scene", text, 2, 3);
  // Every cell of every row, by position and by name, as the readers reach them.
  std::size_t seen = 0;
  for (D2Row row : table) {
    seen += row.key().size();
    for (std::size_t i = 0; i < row.columnCount(); ++i) {
      seen += row.cellAt(i).size();
      // By name too, for the first fields only: a name lookup walks the fields.
      if (i < 8 && !row.Find(row.fieldAt(i))) __builtin_trap();
    }
    if (!table.Find(row.key())) __builtin_trap();
  }

  std::map<int, RefScene> scenes;
  D2TableMgr::LoadByTable(scenes, table);
  for (const auto& [id, scene] : scenes)
    if (scene.NeeleMaxCount < 0 || scene.NeeleMaxCount > RefScene::kMaxNeeleMaxCount) __builtin_trap();

  std::map<int, RefUnits> units;
  D2TableMgr::LoadByTable(units, D2TableMgr::LoadTableByText("units", text, 2, 3));
  return seen == static_cast<std::size_t>(-1);
}
