#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The return: a player who comes back after a while finds what the clinic earned meanwhile.
// The wall clock is kept in the store about once a second (so the last save holds it), with the
// income speed of the last treatment; on the next start the HUD offers kShare of that speed
// for the time away, counted up to kMaxPaidSeconds.
//
// A clock that moved backwards, or forwards by more than kClockLimitSeconds, pays nothing (and
// says so). Headless and offscreen runs read no clock: they pay only when told the time away.
class WelcomeBack {
 public:
  static constexpr const char* LastSaveTimeName = "LastSaveWallClock";  // seconds since 1970
  static constexpr const char* LastIncomeSpeedName = "LastIncomeSpeed";
  static constexpr const char* WelcomeBackOnName = "WelcomeBackOn";
  static constexpr double kMinAwaySeconds = 120;
  static constexpr double kMaxPaidSeconds = 2 * 3600;
  static constexpr double kShare = 0.1;
  static constexpr double kClockLimitSeconds = 30 * 86400.0;

  struct Pay {
    double seconds = 0;  // time away
    double money = 0;    // 0: no card
  };
  // What a return pays: `away` seconds (now minus the last save), at `speed` money a second.
  static Pay Compute(double away, double speed);

  struct Options {
    bool wallClock = false;             // the window and the browser read the clock
    std::optional<double> awaySeconds;  // --away-seconds: the time away, whatever the clock
    std::function<std::int64_t()> clock;  // seconds since 1970; none: the system clock
  };
  static void Configure(Options options);

  // Every frame of the HUD: the first offers the card, the later ones keep the clock.
  static void Tick(double unscaledDelta);
  static bool Enabled();
  static void SetEnabled(bool on);

  static void ResetForTests();
};
