#pragma once
#include <string>

// One needle slot of a scene: empty (level 0) or a needle of level 1 to 9.
//
// Bus message sent: ShowFlyMoney [0] int slot number, [1] double money paid, [2] float text scale,
// at an income payment that shows flying texts.
class NeedleInfo {
 public:
  static constexpr const char* SaveNeedleLevelName = "SaveNeedleLevelName";

  NeedleInfo(int m_sceneId, int m_index);

  int sceneId = 0;
  int index = 0;
  bool isGetMoney = false;  // placed on the customer by the needle views, so it earns
  double getMoney = 0;      // income per tick before upgrades

  int Level() const { return m_Level; }
  void SetLevel(int value);

  // Re-targets the slot to a scene and reloads its level.
  void RefData(int m_sceneId);
  void GetMoneyController(bool isShowFly);
  double GetGain() const { return CountGain(m_Level + sceneId - 1); }
  // 1 below 2, then x5 per level, x4 on every third: 1, 5, 20, 100, 500, 2000, ...
  static double CountGain(int lv);
  std::string GetSaveNeedleLevelName() const;

 private:
  void LoadLevel();

  int m_Level = 0;
};
