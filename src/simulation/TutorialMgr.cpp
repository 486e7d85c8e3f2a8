/*
 * Keeps the tutorial step as a plain int, in memory and in the local save. Init loads it, and
 * later changes go through SetTutorialProgress, which writes both.
 */
#include "simulation/TutorialMgr.h"

#include <algorithm>
#include <string>

#include "frame/bus/Send.h"
#include "frame/save/LocalSave.h"
#include "platform/log/Log.h"

// Sends no message itself; NextTutorial and BackTutorial add that after the store, so handlers
// read the new step.
void TutorialMgr::SetTutorialProgress(int value) {
  m_TutorialProgress = value;
  LocalSave::SetInt(TutorialProgressName, value);
}

void TutorialMgr::Init() {
  constexpr int first = static_cast<int>(TutorialType::IdleMoveTrigger);
  constexpr int last = static_cast<int>(TutorialType::End);
  const int stored = LocalSave::GetInt(TutorialProgressName, first);
  // A stored 0 becomes 1 and a stored 9 becomes 7; Init does not write the corrected value back.
  m_TutorialProgress = std::clamp(stored, first, last);
  if (stored != m_TutorialProgress)
    plat::Log::Error(std::string(TutorialProgressName) + " holds " + std::to_string(stored) + ", no tutorial step; using step " +
                     std::to_string(m_TutorialProgress));
  plat::Log::Info("TutorialProgress:" + std::to_string(m_TutorialProgress));
}

void TutorialMgr::NextTutorial() {
  SetTutorialProgress(TutorialProgress() + 1);
  Send::SendMsg(SendType::RefeshTutorial);
}

void TutorialMgr::BackTutorial() {
  SetTutorialProgress(TutorialProgress() - 1);
  Send::SendMsg(SendType::RefeshTutorial);
}
