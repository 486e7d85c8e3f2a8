/*
 * Checks how command line words become options or a single error text, and the two helpers that
 * turn options into frame counts and ad lengths. Most tests are tables: a row's words go through
 * ParseCli, which returns options or nothing and fills the error string, and the row then compares
 * the text exactly or inspects the options. Rewording a message therefore means changing its row
 * here too.
 */
#include "app/Cli.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
struct Case {
  std::vector<std::string> args;
  const char* error;  // nullptr: accepted
};

// Quotes each word so that a failure message shows where one argument ends and the next begins.
std::string Joined(const std::vector<std::string>& args) {
  std::string s;
  for (const auto& a : args) s += (s.empty() ? "'" : " '") + a + "'";
  return s;
}
}  // namespace

// Every run the flags allow must end: a limit that is negative, not a number, or whose frame
// count does not fit is refused when the flags are read.
TEST(Cli, RunLimitsAreRefusedUnlessTheirFrameCountFits) {
  // The ceiling is the largest signed 64-bit count, about 9.22e18 frames. 1e18 seconds at 60 fps
  // make 6e19 and are refused, while at 1 fps they fit; --fps may follow --seconds, so the product
  // can be judged only after the last flag. A number too large for a double counts as infinite,
  // -1e999 is refused for its sign, and 1e-999 sinks to zero and is accepted.
  const Case cases[] = {
      {{"--frames", "10", "--seconds", "1e18"}, "--seconds: '1e18' at 60 fps is more frames than a run can count"},
      {{"--seconds", "1e16", "--fps", "1000"}, "--seconds: '1e16' at 1000 fps is more frames than a run can count"},
      {{"--seconds", "1e999"}, "--seconds: '1e999' at 60 fps is more frames than a run can count"},
      {{"--seconds", "inf"}, "--seconds: 'inf' at 60 fps is more frames than a run can count"},
      {{"--seconds", "nan"}, "--seconds: 'nan' is not a non-negative number"},
      {{"--seconds", "-1"}, "--seconds: '-1' is not a non-negative number"},
      {{"--seconds", "-inf"}, "--seconds: '-inf' is not a non-negative number"},
      {{"--seconds", "-1e999"}, "--seconds: '-1e999' is not a non-negative number"},
      {{"--seconds", "5s"}, "--seconds: '5s' is not a non-negative number"},
      {{"--frames", "-1"}, "--frames: '-1' is not a non-negative whole number"},
      {{"--frames", "99999999999999999999"}, "--frames: '99999999999999999999' is more frames than a run can count"},
      {{"--frames", "-99999999999999999999"}, "--frames: '-99999999999999999999' is not a non-negative whole number"},
      {{"--frames", "1.5"}, "--frames: '1.5' is not a non-negative whole number"},
      {{"--seconds", "1e17", "--fps", "60"}, nullptr},  // 6e18 frames: absurd, but a count
      {{"--seconds", "1e18", "--fps", "1"}, nullptr},
      {{"--frames", "9223372036854775807"}, nullptr},
      {{"--seconds", "1e-999"}, nullptr},
      {{"--seconds", "0", "--frames", "0"}, nullptr},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto o = ParseCli(c.args, error);
    // A refusal must both return nothing and give the exact text; an accepted row prints the
    // unexpected error if it fails.
    if (c.error) {
      EXPECT_FALSE(o) << Joined(c.args);
      EXPECT_EQ(error, c.error) << Joined(c.args);
    } else {
      ASSERT_TRUE(o) << Joined(c.args) << ": " << error;
      // Seconds that the parser accepted must also convert afterwards, or a run could start
      // without a usable limit.
      if (o->seconds) {
        EXPECT_TRUE(FramesForSeconds(*o->seconds, o->fps)) << Joined(c.args);
      }
    }
  }
}

TEST(Cli, FramesForSecondsRoundsToTheNearestFrameAndRefusesWhatDoesNotFit) {
  EXPECT_EQ(FramesForSeconds(1, 60), 60);
  // Half a frame rounds up to one, and 0.49 of a frame rounds down to none.
  EXPECT_EQ(FramesForSeconds(0.5 / 60, 60), 1);
  EXPECT_EQ(FramesForSeconds(0.49 / 60, 60), 0);
  EXPECT_EQ(FramesForSeconds(1e17, 60), 6000000000000000000L);
  EXPECT_EQ(FramesForSeconds(1e18, 60), std::nullopt);
  EXPECT_EQ(FramesForSeconds(9223372036854775807.0, 1), std::nullopt);  // rounds up to 2^63
  EXPECT_EQ(FramesForSeconds(-1, 60), std::nullopt);
}

TEST(Cli, PathsAndWordsThatCannotBeUsedAreWrongValues) {
  // Every row here is a refusal, so each needs a text: the loop compares the error without a check
  // for nullptr. The words for --ads are case-sensitive, and the rows for --bot also cover flags
  // that depend on each other.
  const Case cases[] = {
      {{"--save", ""}, "--save: the path is empty"},
      {{"--assets", ""}, "--assets: '' is not a folder"},
      {{"--save"}, "--save needs a value"},
      {{"--ads", "maybe"}, "--ads: 'maybe' is not one of ready, none, fail"},
      {{"--ads", "Ready"}, "--ads: 'Ready' is not one of ready, none, fail"},
      {{"--bot", "smart"}, "--bot: 'smart' is not one of greedy, random, idle"},
      {{"--bot", "greedy", "--script", "a.txt"}, "--bot and --script exclude each other: one player at a time"},
      {{"--bot-log", "x.jsonl"}, "--bot-log needs --bot"},
      {{"--bot", "idle", "--bot-log", ""}, "--bot-log: the path is empty"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseCli(c.args, error)) << Joined(c.args);
    EXPECT_EQ(error, c.error) << Joined(c.args);
  }
  std::string error;
  const auto o = ParseCli({"--ads", "fail", "--save", "x.db"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->ads, LocalAdLayer::Mode::Fail);
  EXPECT_EQ(o->savePath, "x.db");
  const auto bot = ParseCli({"--bot", "random", "--bot-log", "b.jsonl"}, error);
  ASSERT_TRUE(bot) << error;
  EXPECT_EQ(bot->bot, "random");
  EXPECT_EQ(bot->botLogPath, "b.jsonl");
}

// The default length follows from how the run draws, and a given value wins over it whether it
// comes before or after the drawing flag.
TEST(Cli, AdSecondsAreFiveInAWindowAndNoneWithoutUnlessGiven) {
  const struct {
    std::vector<std::string> args;
    double seconds;
  } cases[] = {
      {{}, 5},
      {{"--headless"}, 0},
      {{"--offscreen"}, 0},
      {{"--offscreen", "--ad-seconds", "5"}, 5},
      {{"--ad-seconds", "0.5", "--headless"}, 0.5},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto o = ParseCli(c.args, error);
    ASSERT_TRUE(o) << Joined(c.args) << ": " << error;
    EXPECT_EQ(AdSecondsFor(*o), c.seconds) << Joined(c.args);
  }
  // 601 lies just past the upper bound of 600, and the unit in 5s makes the whole word invalid
  // instead of being cut off.
  for (const char* bad : {"-1", "601", "nan", "inf", "5s", ""}) {
    std::string error;
    EXPECT_FALSE(ParseCli({"--ad-seconds", bad}, error)) << bad;
    EXPECT_EQ(error, std::string("--ad-seconds: '") + bad + "' is not a number of seconds from 0 to 600");
  }
}

TEST(Cli, AwaySecondsAreANumberOfSecondsAndNoneUnlessGiven) {
  std::string error;
  const auto none = ParseCli({"--headless"}, error);
  ASSERT_TRUE(none) << error;
  // Without the flag the option stays empty, which keeps "not given" apart from a given zero.
  EXPECT_FALSE(none->awaySeconds);
  const auto given = ParseCli({"--offscreen", "--away-seconds", "5400"}, error);
  ASSERT_TRUE(given) << error;
  EXPECT_EQ(given->awaySeconds, 5400.0);
  // 2000000000 is a valid number but twice the upper bound, so it gets the same message as a word
  // that is no number.
  for (const char* bad : {"-1", "nan", "inf", "1h", "", "2000000000"}) {
    EXPECT_FALSE(ParseCli({"--away-seconds", bad}, error)) << bad;
    EXPECT_EQ(error, std::string("--away-seconds: '") + bad + "' is not a number of seconds from 0 to 1000000000");
  }
}
