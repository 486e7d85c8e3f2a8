#pragma once
// The game booted in this process as `clinic --headless` boots it, to be played by scripts
// frame by frame: for tests that look at the game between a script's lines.
#include <gtest/gtest.h>

#include <string>

#include "app/Cli.h"
#include "app/Game.h"
#include "app/automation/Script.h"
#include "app/automation/ScriptRunner.h"
#include "frame/boot/GameStateMgr.h"
#include "support/FreshWorld.h"
#include "support/TempDir.h"

struct BootedGame : FreshWorldTest {
  static constexpr float kStep = 1.0f / 60;
  TempDir dir;
  Game game;
  double adSeconds = 5;  // a derived fixture may change it in its constructor

  void SetUp() override {
    CliOptions o;
    o.headless = true;
    o.seed = 3;
    o.adSeconds = adSeconds;
    o.savePath = dir.File("save.db");
    o.logLevel = plat::LogLevel::Warning;
    game.Boot(o);
    for (int i = 0; i < 10 && GameStateMgr::Instance().curState != GameState::Main; ++i) game.Frame(kStep);
    ASSERT_EQ(GameStateMgr::Instance().curState, GameState::Main);
  }
  void TearDown() override { game.Quit(); }

  // Plays the script to its end; its error, or empty.
  std::string Play(const std::string& text) {
    std::string error;
    auto script = ParseScript(text, "ad.txt", error);
    if (!script) return error;
    ScriptRunner runner(std::move(*script));
    for (int guard = 0; guard < 100000; ++guard) {
      const ScriptRunner::Status s = runner.BeforeFrame();
      if (s == ScriptRunner::Status::Failed) return runner.error();
      if (s != ScriptRunner::Status::Running) return {};
      game.Frame(kStep);
      runner.AfterFrame(kStep);
    }
    return "the script did not end";
  }
};
