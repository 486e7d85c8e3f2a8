/*
 * Defines the stages of the treatment cycle and pairs each stage with its text through the
 * enum-name templates. A new stage needs a row in the table too, or it has no name there.
 */
#pragma once
#include <utility>

#include "frame/util/EnumNames.h"

// The treatment cycle of the clinic, one loop per customer.
enum class BattleState : int { GoIdle = 0, Idle = 1, GoBed = 2, Treat = 3, GoDownBed = 4, TreatEnd = 5 };

template <>
struct EnumNames<BattleState> {
  static constexpr std::pair<BattleState, const char*> values[] = {
      {BattleState::GoIdle, "GoIdle"}, {BattleState::Idle, "Idle"},           {BattleState::GoBed, "GoBed"},
      {BattleState::Treat, "Treat"},   {BattleState::GoDownBed, "GoDownBed"}, {BattleState::TreatEnd, "TreatEnd"}};
};
template <>
constexpr const char* EnumTypeName<BattleState>() { return "BattleState"; }
