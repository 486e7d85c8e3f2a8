#pragma once
#include <map>
#include <string>
#include <string_view>

#include "frame/tables/RefBase.h"
#include "frame/tables/SceneType.h"

// One clinic scene of the table "refdata/scene", keyed by WordId.
class RefScene : public RefBase {
 public:
  static constexpr const char* kClassName = "RefScene";
  // Needle slots a scene may have: each is a saved record and a view, and the shipped scenes have
  // 12. A larger cell (or a negative one) is clamped with an error.
  static constexpr int kMaxNeeleMaxCount = 64;

  int Index = 0;
  int WordId = 0;
  std::string SceneName;
  ::SceneType SceneType = ::SceneType::Back;
  int NeeleMaxCount = 0;
  double UnlockMoney = 0;

  static std::map<int, RefScene> cacheMap;
  // The row of scene `id`, or nullptr with an error line.
  static const RefScene* GetRef(int id);

  std::string_view GetFirstKeyName() const override { return "WordId"; }
  void LoadByLine(const D2Row& row, int lineNo) override;
  const char* ClassName() const override { return kClassName; }
};
