/*
 * Starts the built game as a separate process and judges it from outside, by its exit code, its
 * printed output and the files it leaves behind. Each test gets a fresh temporary folder that
 * normally holds the save, and the game writes analytics.jsonl beside it, so two runs within one
 * test share both. The exit codes checked are 0 for a normal end, 2 for bad flags and 3 for a run
 * whose last save failed.
 */
#include <gtest/gtest.h>

#include "support/ClinicRun.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {
struct HeadlessRun : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    // mkdtemp writes the final name over the X's in place, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/clinic-e2e-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The single quotes are for the shell: the SIGTERM test pastes this text into a std::system
  // command.
  std::string SaveArg() const { return "--save '" + (dir / "save.db").string() + "'"; }
};
}  // namespace

TEST_F(HeadlessRun, BootsThroughLoadingIntoMainWithTheTableLines) {
  ClinicResult r = RunClinic("--headless --seconds 5 --seed 1 " + SaveArg());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // The units line stops after "cnt:", so any number of units passes, while the scene table must
  // report exactly 2.
  for (const char* line : {" NimboFrameWork Version:0.2.7", "GameState: None -> Loading", "RefDataMgr Init Start!!!",
                           "LoadTable:<scene> end !!! cnt:2", "LoadTable:<units> end !!! cnt:",
                           "RefDataMgr Init End!!!", "GameState: Loading -> Main"})
    EXPECT_NE(r.output.find(line), std::string::npos) << "missing: " << line << "\n" << r.output;
  EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::exists(dir / "save.db"));
}

TEST_F(HeadlessRun, AMalformedSceneTableIsReportedAndTheGameStillReachesMain) {
  const fs::path assets = dir / "assets";
  fs::copy(CLINIC_ASSETS_DIR, assets, fs::copy_options::recursive);
  std::ofstream(assets / "refdata" / "scene.txt", std::ios::trunc)
      << "Scenes\nIndex\tWordId\tSceneName\tSceneType\tNeeleMaxCount\tUnlockMoney\n"
         "1\t1\tRoom\tBack\t12\t0\n"
         "7\n"
         "2\t2\tRoom2\tElbow\t12\tlots\n";
  ClinicResult r = RunClinic("--headless --seconds 2 " + SaveArg() + " --assets '" + assets.string() + "'");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("这是一个空行,表:scene , 行:4"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("枚举不存在Elbow这个值"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("lots Error:"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("GameState: Loading -> Main"), std::string::npos) << r.output;
}

TEST_F(HeadlessRun, TheFirstRecordSendsTheOneTimeUnlockEventOnlyOnce) {
  ASSERT_EQ(RunClinic("--headless --seconds 10 " + SaveArg()).exitCode, 0);
  const std::string first = ReadText(dir / "analytics.jsonl");
  EXPECT_EQ(CountOf(first, "\"UnlockScene:1\""), 1) << first;
  ASSERT_EQ(RunClinic("--headless --seconds 10 " + SaveArg()).exitCode, 0);
  EXPECT_EQ(CountOf(ReadText(dir / "analytics.jsonl"), "\"UnlockScene:1\""), 1);
}

TEST_F(HeadlessRun, BadFlagsGiveOneLineAndExitCodeTwo) {
  // In order: an unknown flag, a flag without its value, numbers out of range, unknown words and a
  // missing folder.
  for (const char* args : {"--frobnicate", "--fps", "--fps 0", "--seconds -1", "--ads maybe", "--log-level loud",
                           "--assets /no/such/folder"}) {
    ClinicResult r = RunClinic(args);
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_EQ(CountOf(r.output, "\n"), 1) << args << ": " << r.output;
  }
  ClinicResult help = RunClinic("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("--headless"), std::string::npos);
}

TEST_F(HeadlessRun, ACorruptSaveIsMovedAsideAndTheGameStartsFresh) {
  std::ofstream(dir / "save.db") << "this is not a database";
  ClinicResult r = RunClinic("--headless --seconds 1 " + SaveArg());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  int aside = 0;
  // rfind from position 0 is a starts-with test. The dot after "save.db" keeps the newly made save
  // out of the count, and comparing the text shows that the old bytes were kept.
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("save.db.", 0) == 0 && ReadText(e.path()) == "this is not a database") ++aside;
  EXPECT_EQ(aside, 1) << r.output;
  EXPECT_NE(r.output.find("GameState: Loading -> Main"), std::string::npos);
}

TEST_F(HeadlessRun, SigtermEndsTheRunWithASave) {
  // There is no --seconds here, so the signal has to end the run. "wait $pid" comes last to make
  // the game's exit code the shell's own; a game killed by an unhandled SIGTERM would show up as
  // 128 + 15 = 143.
  const std::string cmd = std::string("'") + CLINIC_BINARY + "' --headless " + SaveArg() + " >/dev/null 2>&1 & pid=$!; " +
                          "sleep 1; kill -TERM $pid; wait $pid";
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The one-time flag was saved by the signal's quit, so a second run does not send it again.
  ASSERT_EQ(RunClinic("--headless --seconds 1 " + SaveArg()).exitCode, 0);
  EXPECT_EQ(CountOf(ReadText(dir / "analytics.jsonl"), "\"UnlockScene:1\""), 1);
}

TEST_F(HeadlessRun, ARunWhoseLastSaveFailedExitsWithCodeThree) {
  // A file where the save's folder should be stops root as well as anyone.
  std::ofstream(dir / "blocker") << "not a folder";
  const std::string blocked = "--save '" + (dir / "blocker" / "save.db").string() + "'";
  ClinicResult r = RunClinic("--headless --seconds 2 " + blocked);
  EXPECT_EQ(r.exitCode, 3) << r.output;
  EXPECT_NE(r.output.find("cannot save"), std::string::npos) << r.output;

  fs::remove(dir / "blocker");
  // The same path works once the file is gone, as the game creates the missing folder itself.
  r = RunClinic("--headless --seconds 2 " + blocked);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(fs::exists(dir / "blocker" / "save.db"));
}
