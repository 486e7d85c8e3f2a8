/*
 * Lists the possible values of a customer's sex, hairstyle and clothing, and pairs each value with
 * its text for the enum-name templates. A value added to an enum needs a row in its table as well.
 */
#pragma once
#include <utility>

#include "frame/util/EnumNames.h"

// The parts of a customer's look. The value names make up the customer model names, so they
// must not change.
enum class SexState : int { Man = 0, Women = 1 };
// CustomerMgr casts a rolled number from 0 to 6 to this type, so the values must stay contiguous
// from 0 and the roll must grow with them.
enum class Hairstyle : int { A = 0, B = 1, C = 2, D = 3, E = 4, F = 5, G = 6 };
enum class Clothing : int { A = 0, B = 1 };

template <>
struct EnumNames<SexState> {
  static constexpr std::pair<SexState, const char*> values[] = {{SexState::Man, "Man"}, {SexState::Women, "Women"}};
};
template <>
constexpr const char* EnumTypeName<SexState>() { return "SexState"; }

template <>
struct EnumNames<Hairstyle> {
  static constexpr std::pair<Hairstyle, const char*> values[] = {
      {Hairstyle::A, "A"}, {Hairstyle::B, "B"}, {Hairstyle::C, "C"}, {Hairstyle::D, "D"},
      {Hairstyle::E, "E"}, {Hairstyle::F, "F"}, {Hairstyle::G, "G"}};
};
template <>
constexpr const char* EnumTypeName<Hairstyle>() { return "Hairstyle"; }

template <>
struct EnumNames<Clothing> {
  static constexpr std::pair<Clothing, const char*> values[] = {{Clothing::A, "A"}, {Clothing::B, "B"}};
};
template <>
constexpr const char* EnumTypeName<Clothing>() { return "Clothing"; }
