// What a script's tap presses, and what a dump offers to press, while windows open and close.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/automation/UiPaths.h"
#include "support/BootedGame.h"
#include "ui/MapWindow.h"
#include "ui/SettingWindow.h"
#include "ui/WindowMgr.h"

namespace {

struct Dialog {
  const char* window;  // opens with a scale (settings) or a slide (map), a mask and a close catcher
  const char* close;   // its close button
  void (*open)();
};
const Dialog kDialogs[] = {
    {"SettingWindow", "Win_SettingWindow/Root/btnClose", [] { WindowMgr::Instance().OpenWindow<SettingWindow>(); }},
    {"MapWindow", "Win_MapWindow/imgBG/btnClose", [] { WindowMgr::Instance().OpenWindow<MapWindow>(); }},
};

using ScriptTaps = BootedGame;

// A tap given while the window still scales or slides in waits until its button stands still and
// takes the press, so the press is not lost on a moving target.
TEST_F(ScriptTaps, ATapOnAWindowStillOpeningPressesItsButtonOnceItHasSettled) {
  for (const Dialog& d : kDialogs) {
    ASSERT_EQ(Play("wait-state Idle\nwait 1\n"), "");
    d.open();
    ASSERT_TRUE(WindowMgr::Instance().IsOpen(d.window)) << d.window;
    EXPECT_EQ(Play(std::string("tap ") + d.close + "\nwait 1\n"), "") << d.window;
    EXPECT_FALSE(WindowMgr::Instance().IsOpen(d.window)) << d.window << ": the close button was pressed";
  }
}

// "Tap outside to close": the catcher behind the dialog is tapped by its name, on a part of it
// that the dialog's content leaves free.
TEST_F(ScriptTaps, TheCloseCatcherBehindADialogIsTappedByName) {
  for (const Dialog& d : kDialogs) {
    ASSERT_EQ(Play("wait 1\n"), "");
    d.open();
    const std::string catcher = std::string("Win_") + d.window + "/EmptyClose";
    EXPECT_EQ(Play("wait 1\ntap " + catcher + "\nwait 1\n"), "") << d.window;
    EXPECT_FALSE(WindowMgr::Instance().IsOpen(d.window)) << d.window;
  }
}

// A dump's buttons are what a player could press now: the dialog's own, never the HUD's under
// its mask.
TEST_F(ScriptTaps, UnderADialogOnlyItsOwnButtonsArePressable) {
  ASSERT_EQ(Play("wait-state Idle\nwait 1\n"), "");
  const auto before = ActiveButtonPaths();
  EXPECT_NE(std::find(before.begin(), before.end(), "Win_MainWindow/Root/MainBottom/Start"), before.end());
  for (const Dialog& d : kDialogs) {
    d.open();
    ASSERT_EQ(Play("wait 1\n"), "");
    const auto buttons = ActiveButtonPaths();
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), d.close), buttons.end()) << d.window;
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), std::string("Win_") + d.window + "/EmptyClose"), buttons.end());
    for (const std::string& b : buttons) EXPECT_NE(b.rfind("Win_MainWindow/", 0), 0u) << d.window << " leaves " << b;
    ASSERT_EQ(Play(std::string("tap ") + d.close + "\nwait 1\n"), "");
  }
}

}  // namespace
