#pragma once
#include <utility>

#include "frame/util/EnumNames.h"

// Purpose of a rewarded ad; the value's name is the placement name the ad layer reports.
enum class AdType : int {
  FlyAD = 0,
  FreeMergeNeedle = 1,
  FreeAddNeedle = 2,
  FreeUpProfit = 3,
  FreeDesignateAddNeedle = 4,
  WelcomeBack = 5,  // the doubled money of the return card
};

// What the flying ad button offers.
enum class FlyAdType : int { DoubleSpeed = 0, Money = 1 };

template <>
struct EnumNames<AdType> {
  static constexpr std::pair<AdType, const char*> values[] = {
      {AdType::FlyAD, "FlyAD"},
      {AdType::FreeMergeNeedle, "FreeMergeNeedle"},
      {AdType::FreeAddNeedle, "FreeAddNeedle"},
      {AdType::FreeUpProfit, "FreeUpProfit"},
      {AdType::FreeDesignateAddNeedle, "FreeDesignateAddNeedle"},
      {AdType::WelcomeBack, "WelcomeBack"}};
};
template <>
constexpr const char* EnumTypeName<AdType>() { return "AdType"; }

template <>
struct EnumNames<FlyAdType> {
  static constexpr std::pair<FlyAdType, const char*> values[] = {{FlyAdType::DoubleSpeed, "DoubleSpeed"},
                                                                 {FlyAdType::Money, "Money"}};
};
template <>
constexpr const char* EnumTypeName<FlyAdType>() { return "FlyAdType"; }
