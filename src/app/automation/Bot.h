#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

class ScriptRunner;

// A player that never gets tired: it looks at what a player sees (the dump of the visible state:
// money, the HUD's labels and shown groups, the open windows and the buttons a finger can reach)
// and taps one button at a time through the same path as a script's tap-if, so it can only press
// what a player could press now. It never asks the managers what to do.
//   greedy: buys the cheapest useful purchase it can afford, takes every ad offer, unlocks the
//           next clinic as soon as it can pay for it and goes there;
//   random: taps any button it could press now, dialogs included, every 0.3 to 3 s;
//   idle:   starts each treatment and closes whatever opens, and buys nothing.
class Bot {
 public:
  enum class Kind { Greedy, Random, Idle };
  static std::optional<Kind> ParseKind(std::string_view text);
  static const char* KindName(Kind kind);

  Bot(Kind kind, std::uint64_t seed);
  ~Bot();
  Bot(const Bot&) = delete;
  Bot& operator=(const Bot&) = delete;

  // Feeds this frame's input (a tap in progress, or the next decision when its time has come).
  void BeforeFrame();
  void AfterFrame(float step);
  // A tap that could not be made, with its reason; empty while all is well. The run goes on.
  const std::string& lastError() const { return lastError_; }

  // The next tap for what `seen` (a dump) shows; empty: nothing to do now. Public for tests.
  std::string Choose(const nlohmann::json& seen);

 private:
  std::string ChooseGreedy(const nlohmann::json& seen);
  std::string ChooseRandom(const nlohmann::json& seen);
  std::string ChooseIdle(const nlohmann::json& seen);
  std::string ChooseOnMap(const nlohmann::json& seen);
  double Pause();

  Kind kind_;
  std::mt19937_64 random_;
  std::unique_ptr<ScriptRunner> tap_;  // the tap being made, one command long
  double clock_ = 0;                   // game seconds played
  double nextAt_ = 0;                  // when the next decision is due
  std::string lastError_;
  // What the greedy player remembers from the map: the next clinic's price, once seen.
  std::optional<double> nextClinicPrice_;
  bool lookedAtMap_ = false;   // this wait for a customer; the map is not opened twice
  bool allUnlocked_ = false;  // the map has no clinic left to buy
};

// The value of a money text as the HUD shows it ("950", "117.9K", "59.99B", "Free"), in the
// notation's units; nothing for a text that is no amount ("Max", "").
std::optional<double> ParseMoneyText(std::string_view text);
