/*
 * Defines the top-level states and the names that log lines print for them.
 */
#pragma once
#include <utility>

#include "frame/util/EnumNames.h"

// Top-level states of the game; each opens its own window when entered.
enum class GameState : int { None = 0, Loading = 1, Main = 2, Battle = 3, GameOver = 4 };

// A new state needs a row here as well as an enumerator. Without a name, GameStateMgr logs the
// bare number, such as 5.
template <>
struct EnumNames<GameState> {
  static constexpr std::pair<GameState, const char*> values[] = {{GameState::None, "None"},
                                                                 {GameState::Loading, "Loading"},
                                                                 {GameState::Main, "Main"},
                                                                 {GameState::Battle, "Battle"},
                                                                 {GameState::GameOver, "GameOver"}};
};
template <>
constexpr const char* EnumTypeName<GameState>() { return "GameState"; }
