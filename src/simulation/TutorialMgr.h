#pragma once
#include "frame/bus/Singleton.h"
#include "simulation/TutorialType.h"

// The step of the first-play tutorial, persisted on every change.
//
// Bus message sent: RefeshTutorial [] after every step change.
class TutorialMgr : public Singleton<TutorialMgr> {
 public:
  static constexpr const char* TutorialProgressName = "TutorialProgressName";

  int TutorialProgress() const { return m_TutorialProgress; }
  void SetTutorialProgress(int value);

  void Init();
  void NextTutorial();
  void BackTutorial();
  bool IsExceedTutorial(TutorialType type) const { return m_TutorialProgress >= static_cast<int>(type); }
  bool IsEqualsTutorial(TutorialType type) const { return m_TutorialProgress == static_cast<int>(type); }
  bool IsLessTutorial(TutorialType type) const { return m_TutorialProgress < static_cast<int>(type); }
  void InitMsg() {}
  void ClearMsg() {}
  void EndGame() {}

 private:
  int m_TutorialProgress = static_cast<int>(TutorialType::IdleMoveTrigger);
};
