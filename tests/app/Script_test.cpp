#include <gtest/gtest.h>

#include <string>

#include "app/automation/Script.h"

namespace {

struct BadLine {
  const char* text;
  const char* message;  // the whole message, name and line included
};

class ScriptParseErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptParseErrors, NameTheLineAndTheReason) {
  std::string error;
  EXPECT_FALSE(ParseScript(GetParam().text, "s.txt", error));
  EXPECT_EQ(error, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptParseErrors,
    ::testing::Values(
        BadLine{"wait 1\nwiat 2\n", "s.txt:2: unknown command 'wiat'"},
        BadLine{"wait\n", "s.txt:1: expected 'wait SECONDS'"},
        BadLine{"wait -1\n", "s.txt:1: '-1' is not a non-negative number (wait SECONDS)"},
        BadLine{"wait nan\n", "s.txt:1: 'nan' is not a non-negative number (wait SECONDS)"},
        BadLine{"frames 2.5\n", "s.txt:1: '2.5' is not a whole number of frames"},
        BadLine{"tap\n", "s.txt:1: expected 'tap PATH'"},
        BadLine{"tap-screen 10\n", "s.txt:1: expected 'tap-screen X Y'"},
        BadLine{"wait-state Sleeping\n",
                "s.txt:1: 'Sleeping' is not a treatment state (GoIdle, Idle, GoBed, Treat, GoDownBed, TreatEnd)"},
        BadLine{"wait-state Treat soon\n", "s.txt:1: timeout 'soon' is not a number of seconds"},
        BadLine{"quit now\n", "s.txt:1: expected 'quit'"}));

TEST(ScriptParse, KeepsPathsWithBlanksAndSkipsCommentsAndBlankLines) {
  std::string error;
  const auto script = ParseScript("# a comment\n\n  tap Win_MainWindow/Root/upper left/Needle/Image  \r\nquit\n", "s", error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->commands.size(), 2u);
  EXPECT_EQ(script->commands[0].line, 3);
  EXPECT_EQ(script->commands[0].rest, "Win_MainWindow/Root/upper left/Needle/Image");
  EXPECT_EQ(script->commands[1].verb, "quit");
}

TEST(ScriptParse, MissingFileIsOneClearError) {
  std::string error;
  EXPECT_FALSE(LoadScript("/nonexistent/dir/s.txt", error));
  EXPECT_EQ(error, "/nonexistent/dir/s.txt: cannot read the script");
}

}  // namespace
