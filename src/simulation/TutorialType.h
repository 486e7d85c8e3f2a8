/*
 * Defines the tutorial steps as consecutive numbers and lists their printable names. The numbers
 * carry meaning: TutorialMgr compares them by size, moves by one and saves the raw value, so
 * renumbering would change what existing saves mean.
 */
#pragma once
#include <utility>

#include "frame/util/EnumNames.h"

// The steps of the first play, in order.
enum class TutorialType : int {
  IdleMoveTrigger = 1,
  ClickStart = 2,
  IdleTreat = 3,
  ClickAddNeedle = 4,
  IdleMergerNeedle = 5,
  ClickMergerNeedle = 6,
  // Upper limit of the clamp in TutorialMgr::Init.
  End = 7,
};

template <>
struct EnumNames<TutorialType> {
  static constexpr std::pair<TutorialType, const char*> values[] = {
      {TutorialType::IdleMoveTrigger, "IdleMoveTrigger"},   {TutorialType::ClickStart, "ClickStart"},
      {TutorialType::IdleTreat, "IdleTreat"},               {TutorialType::ClickAddNeedle, "ClickAddNeedle"},
      {TutorialType::IdleMergerNeedle, "IdleMergerNeedle"}, {TutorialType::ClickMergerNeedle, "ClickMergerNeedle"},
      {TutorialType::End, "End"}};
};
template <>
constexpr const char* EnumTypeName<TutorialType>() { return "TutorialType"; }
