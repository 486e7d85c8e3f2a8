/*
 * Feeds script text and files to the parser and loader, and compares the error messages they give
 * back word for word. ParseScript takes text with a name to put in its messages, so the table of
 * bad lines needs no files. LoadScript takes a path, and its cases cover what is refused before
 * parsing as well as a parse error passed on from a file that was read.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "app/automation/Script.h"
#include "support/TempDir.h"

namespace {

// Both pointers refer to string literals, so they stay valid for as long as the test parameters
// do.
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

// Where a case has several lines, the number in the message shows how far parsing got: "s.txt:4"
// for '1,5' means that "1.", ".5" and "2e-1" were accepted on the lines above. 9223372036854775808
// is 2^63, one more than a signed 64-bit integer holds.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptParseErrors,
    ::testing::Values(
        BadLine{"wait 1\nwiat 2\n", "s.txt:2: unknown command 'wiat'"},
        BadLine{"wait\n", "s.txt:1: expected 'wait SECONDS'"},
        BadLine{"wait -1\n", "s.txt:1: '-1' is not a non-negative number (wait SECONDS)"},
        BadLine{"wait nan\n", "s.txt:1: 'nan' is not a non-negative number (wait SECONDS)"},
        BadLine{"frames 2.5\n", "s.txt:1: '2.5' is not a whole number of frames"},
        BadLine{"frames 9223372036854775808\n", "s.txt:1: '9223372036854775808' is more frames than a run can count"},
        BadLine{"frames 1e300\n", "s.txt:1: '1e300' is more frames than a run can count"},
        BadLine{"wait 0x10\n", "s.txt:1: '0x10' is not a non-negative number (wait SECONDS)"},
        BadLine{"wait inf\n", "s.txt:1: 'inf' is not a non-negative number (wait SECONDS)"},
        BadLine{"wait +1\n", "s.txt:1: '+1' is not a non-negative number (wait SECONDS)"},
        BadLine{"wait 1e999\n", "s.txt:1: '1e999' is not a non-negative number (wait SECONDS)"},
        BadLine{"wait 1.\nwait .5\nwait 2e-1\ntap-screen 1,5 2\n", "s.txt:4: '1,5' is not a non-negative number (tap-screen X Y)"},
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
  // The blanks around the path and the carriage return are stripped, while the blank inside "upper
  // left" stays.
  EXPECT_EQ(script->commands[0].rest, "Win_MainWindow/Root/upper left/Needle/Image");
  EXPECT_EQ(script->commands[1].verb, "quit");
}

TEST(ScriptParse, MissingFileIsOneClearError) {
  std::string error;
  EXPECT_FALSE(LoadScript("/nonexistent/dir/s.txt", error));
  EXPECT_EQ(error, "/nonexistent/dir/s.txt: cannot read the script");
}

// What cannot be a script is refused before it is read through: a folder, a FIFO that would
// block, a device or file that never ends or is too large to be one.
TEST(ScriptParse, OnlyARegularFileOfAtMostOneMebibyteIsRead) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = dir.File("big.txt");
  // The temporary stream closes at the end of the statement, so the whole file is written before
  // LoadScript opens it.
  std::ofstream(big) << std::string((1 << 20) - 5, '#') << "\nquit\n";  // one byte past 1 MiB
  const std::string fits = dir.File("fits.txt");
  std::ofstream(fits) << std::string((1 << 20) - 5, '#') << "\nqui\n";  // exactly 1 MiB
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {dir.path(), dir.path() + ": cannot read the script (it is a folder)"},
      {fifo, fifo + ": cannot read the script (not a regular file)"},
      {"/dev/zero", "/dev/zero: cannot read the script (not a regular file)"},
      {big, big + ": a script of more than 1 MiB is not a script"},
      {fits, fits + ":2: unknown command 'qui'"},  // read through to its last line
  };
  for (const auto& c : cases) {
    // A fresh string for each case, so a message left by the previous one cannot satisfy the
    // check.
    std::string error;
    EXPECT_FALSE(LoadScript(c.path, error)) << c.path;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
