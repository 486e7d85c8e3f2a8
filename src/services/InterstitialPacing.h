#pragma once
#include <functional>
#include <string>

// When the game's interstitials may show, on top of the ad layer's own limits. The game keeps
// asking at its usual moments; this decides, so that ads never ambush a new player or cut into
// a moment of play:
// - none in the player's first kFirstPlaySeconds of play in all (counted across runs, kept in
//   the store), and none in the first treatment;
// - none while the game is busy (a merge flight, a new-level card, a dialog or an ad panel is
//   up) or within kQuietSeconds after it was;
// - after that, at most one every kIntervalSeconds.
// Time is real time, as the ad layer's (paused while the game is not running).
class InterstitialPacing {
 public:
  static constexpr double kFirstPlaySeconds = 600.0;
  static constexpr double kQuietSeconds = 2.0;
  static constexpr double kIntervalSeconds = 180.0;
  static constexpr const char* PlaySecondsName = "TotalPlaySeconds";

  struct Hooks {
    std::function<bool()> busy;            // something an ad must not cover is up now
    std::function<bool()> firstTreatment;  // the player's first treatment is not over yet
  };

  explicit InterstitialPacing(Hooks hooks);

  // One frame of real time: counts play time (kept in the store) and the quiet since the game
  // was last busy. `adPanelUp`: the layer shows an ad now.
  void Update(double dt, bool adPanelUp);
  // Whether an interstitial may show now; when not, `why` says which rule holds it back.
  bool Allows(std::string* why = nullptr) const;
  // An interstitial was shown now.
  void Shown();

  double playSeconds() const;

 private:
  void LoadPlayTime() const;

  Hooks hooks_;
  mutable double play_ = 0;
  mutable bool loaded_ = false;
  double quiet_ = 0;            // seconds since the game was last busy
  double sinceShown_ = 0;
  bool shownOnce_ = false;
  long storedWhole_ = -1;       // the whole seconds last written to the store
};
