// A new player's first quarter of an hour, played through the HUD: how many interstitials
// they see, and when.
#include <gtest/gtest.h>

#include <string>

#include "support/ClinicRun.h"

namespace {

// The bot of ClinicRun, which also starts each next treatment.
std::string Player(double seconds) {
  std::string s;
  for (double t = 0; t < seconds; t += 10) {
    s += std::string("tap-if ") + play::kStart + "\n";
    s += play::Bot(10);
  }
  return s;
}

}  // namespace

TEST(AdPacing, ANewPlayerSeesNoInterstitialInTheFirstTenMinutesAndFewAfter) {
  ClinicSandbox box;
  const ClinicResult run = box.Run("--log-level info", play::ToFirstTreatment() + Player(900) + "quit\n");
  ASSERT_TRUE(Played(run));
  const std::string& log = run.output;

  // Requests held back by the first-minutes rule all come before ten minutes of play; none was
  // shown before the last of them.
  const std::size_t lastEarly = log.rfind("Ad interstitial: held back (in the first minutes of play)");
  ASSERT_NE(lastEarly, std::string::npos) << "the game asks at its usual moments";
  EXPECT_EQ(CountOf(log.substr(0, lastEarly), "Ad interstitial: shown"), 0);

  const int asked = CountOf(log, "Ad request: interstitial");
  const int shown = CountOf(log, "Ad interstitial: shown");
  std::printf("15 minutes of a new player: %d interstitial requests, %d held back in the first 10 minutes, "
              "%d held back as the game was busy, %d shown\n",
              asked, CountOf(log, "held back (in the first minutes of play)"), CountOf(log, "held back (the game is busy)"),
              shown);
  // The five minutes after the first ten hold two at the very most (one every three minutes),
  // and the walk-out of a treated customer may show one.
  EXPECT_LE(shown, 2);
  EXPECT_GE(shown, 1);
}
