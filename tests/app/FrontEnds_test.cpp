// The `clinic` binary's drawing front ends: flags, the offscreen run, the window under Xvfb.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/TempDir.h"
#include "ui/SettingWindow.h"

namespace fs = std::filesystem;

namespace {
struct RunResult {
  // Stays -1 when the program could not be started or was ended by a signal, which matches no
  // expected code.
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

RunResult RunClinic(const std::string& args, const std::string& env = "") {
  RunResult r;
  // The environment part goes in front of the quoted binary and may be plain assignments or an env
  // command that also removes variables. The shell joins stderr to stdout, so messages and results
  // arrive in one text.
  const std::string cmd = env + " '" + CLINIC_BINARY + "' " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  // Waits for the program to end and returns its wait status, from which the exit code still has
  // to be extracted.
  const int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

int Lines(const std::string& s) {
  int n = 0;
  // Counts newlines, so a last line without one is not counted.
  for (char c : s) n += c == '\n';
  return n;
}

// Width and height from a PNG's header; zero when it is not one.
std::pair<int, int> PngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char h[24] = {};
  // A file shorter than 24 bytes or without the letters PNG gives a size of zero, which no test
  // expects.
  if (!in.read(reinterpret_cast<char*>(h), sizeof h) || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
  // PNG stores numbers with the highest byte first. After the 8-byte signature come the length and
  // the type of the first chunk, 4 bytes each, so the width starts at byte 16 and the height at
  // byte 20.
  auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
  return {be(16), be(20)};
}

// An X server of our own on a display it picks itself; stopped when this goes away.
class Xvfb {
 public:
  bool Start(std::string& error) {
    int fds[2];
    if (pipe(fds) != 0) {
      error = "no pipe";
      return false;
    }
    pid_ = fork();
    // The child keeps the write end open across the exec, and its number tells Xvfb where to
    // report the display it picked.
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x1024x24", "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
      // Reached only when the exec failed. It leaves at once, without running the exit handlers or
      // flushing the buffers copied from the test process.
      _exit(127);
    }
    // The parent has to close its copy of the write end: otherwise a server that dies early would
    // not end the stream, and the loop below would sit out its 20 seconds.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    // Xvfb writes the display number and a newline once it accepts clients.
    while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    // No digits means a timeout, a failed exec or a failed fork, and all three end up here.
    if (number.empty()) {
      error = "Xvfb did not start (setup.sh installs the xvfb package)";
      return false;
    }
    display_ = ":" + number;
    return true;
  }
  ~Xvfb() {
    // The check matters because kill with -1 would signal every process it may reach. Waiting
    // afterwards leaves no zombie behind.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

struct FrontEnds : ::testing::Test {
  TempDir dir;
  // The trailing space lets a test append its own flags directly.
  std::string Save() const { return "--save '" + dir.File("save.db") + "' "; }
};
}  // namespace

TEST_F(FrontEnds, BadDrawingFlagsGiveOneLineAndExitCodeTwo) {
  for (const char* args : {"--size 10x10", "--size 450", "--size 450x", "--size axb", "--size 9000x800",
                           "--max-fps 0", "--max-fps fast", "--screenshot shot.jpg", "--screenshot /no/such/dir/a.png",
                           "--screenshot", "--headless --offscreen", "--headless --screenshot a.png"}) {
    const RunResult r = RunClinic(args);
    // Code 2 marks wrong flags; a run that starts and then fails gives 1, as the tests below
    // expect.
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_EQ(Lines(r.output), 1) << args << ": " << r.output;
  }
}

TEST_F(FrontEnds, WithoutADisplayTheWindowSaysSoInOneLineAndLeavesTheSaveAlone) {
  // Removes the variables through which a display could be found, so the result is the same on a
  // desktop and on a build server.
  const RunResult r = RunClinic(Save() + "--frames 5", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(Lines(r.output), 1) << r.output;
  EXPECT_NE(r.output.find("--offscreen"), std::string::npos);
  EXPECT_NE(r.output.find("--headless"), std::string::npos);
  // The failure has to come before the save is created.
  EXPECT_FALSE(fs::exists(dir.File("save.db")));
}

TEST_F(FrontEnds, AnOffscreenRunDrawsEveryFrameAndWritesTheScreenshotAndStats) {
  const std::string shot = dir.File("shot.png");
  const RunResult r =
      RunClinic(Save() + "--offscreen --frames 30 --stats --size 300x500 --log-level warning --screenshot '" + shot + "'");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(PngSize(shot), std::make_pair(300, 500));
  EXPECT_NE(r.output.find("stats: 30 frames"), std::string::npos) << r.output;
  for (const char* line : {"frame time median", "99th percentile", "draw calls per frame", "triangles per frame",
                           "peak resident memory"})
    EXPECT_NE(r.output.find(line), std::string::npos) << line;
  EXPECT_EQ(r.output.find("GL error"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::exists(dir.File("save.db"))) << "the run ends with a save";
}

TEST_F(FrontEnds, AScreenshotOntoTheSaveIsRefusedAndTheSaveStaysADatabase) {
  const std::string script = dir.File("shot.txt");
  // The screenshot is on the script's second line, which is why the message is expected to name
  // shot.txt:2.
  std::ofstream(script) << "frames 2\nscreenshot save.db\nquit\n";
  const RunResult r = RunClinic(Save() + "--offscreen --log-level warning --script '" + script + "'");
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("shot.txt:2: screenshot save.db: will not write "), std::string::npos) << r.output;
  std::ifstream in(dir.File("save.db"), std::ios::binary);
  // An SQLite file begins with these 15 characters and a zero byte; the zero is left out of the
  // comparison.
  std::string head(15, '\0');
  in.read(head.data(), 15);
  EXPECT_EQ(head, "SQLite format 3") << "the save is still the save";
}

TEST_F(FrontEnds, ADrawingRunKeepsItsGlyphAtlasBesideTheSaveAndAHeadlessRunDoesNot) {
  const std::string cache = dir.File("glyph-atlas.cache");
  const std::string run = "--offscreen --seed 1 --frames 3 --size 200x360 --log-level warning --screenshot ";
  // Goes first, while no atlas exists yet, or the check that a headless run leaves none would
  // prove nothing.
  const RunResult headless = RunClinic(Save() + "--headless --frames 3 --log-level warning");
  ASSERT_EQ(headless.exitCode, 0) << headless.output;
  EXPECT_FALSE(fs::exists(cache)) << "nothing draws, so nothing is kept";

  // The three drawing runs share the seed, the size and the frame count, and differ in the atlas
  // they find: none, a kept one, a broken one. The images can therefore be compared byte for byte.
  const RunResult cold = RunClinic(Save() + run + "'" + dir.File("cold.png") + "'");
  ASSERT_EQ(cold.exitCode, 0) << cold.output;
  ASSERT_TRUE(fs::exists(cache));
  const RunResult warm = RunClinic(Save() + run + "'" + dir.File("warm.png") + "'");
  ASSERT_EQ(warm.exitCode, 0) << warm.output;
  EXPECT_EQ(warm.output, "") << "a kept atlas is used quietly";
  auto bytes = [](const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(bytes(dir.File("cold.png")), bytes(dir.File("warm.png"))) << "the texts look the same from a kept atlas";

  // Replaces the whole cache with text that cannot be read as an atlas. The run must quietly do
  // without it and draw the same picture.
  std::ofstream(cache, std::ios::trunc) << "not an atlas";
  const RunResult spoilt = RunClinic(Save() + run + "'" + dir.File("spoilt.png") + "'");
  EXPECT_EQ(spoilt.exitCode, 0) << spoilt.output;
  EXPECT_EQ(spoilt.output, "") << "a spoilt cache is no warning";
  EXPECT_EQ(bytes(dir.File("cold.png")), bytes(dir.File("spoilt.png")));
}

TEST_F(FrontEnds, VersionPrintsTheSettingsWindowsVersionAndTouchesNothing) {
  const RunResult r = RunClinic(Save() + "--version");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output, std::string("Needle Clinic ") + SettingWindow::kVersion + "\n");
  EXPECT_FALSE(fs::exists(dir.File("save.db")));
}

// The real window: an SDL2 window with its GLES context on an X server of the test's own, played
// by a script as a player would: start a treatment, add a needle, and quit with a save.
TEST_F(FrontEnds, TheWindowOpensPlaysATreatmentAndClosesWithASaveUnderXvfb) {
  // Lives until the end of the test, so the server outlasts the program that draws on it.
  Xvfb x;
  std::string error;
  ASSERT_TRUE(x.Start(error)) << error;
  const std::string shot = dir.File("window.png");
  const std::string script = dir.File("play.txt");
  std::ofstream(script) << "wait-state Idle 30\n"
                           "wait 1\n"
                           "tap Win_MainWindow/Root/MainBottom/Start\n"
                           "wait-state Treat 30\n"
                           // The mask slides out, then the purchase panel slides in: 2 s of game
                           // time, which --fixed-step makes frames, however slow they come (at
                           // 20 fps, steps no longer than a loaded machine's real frames).
                           "wait 3\n"
                           "tap Win_MainWindow/Root/MainBottom/plane/Add/imgBG\n"
                           "wait 3\n"
                           "dump played.json\n"
                           "quit\n";
  // Under the sanitizers, leak checks stay off for this child: SDL's D-Bus session and the GL
  // driver it unloads at exit leave blocks the checker cannot attribute to any code of ours.
  const RunResult r = RunClinic(Save() + "--seed 1 --fixed-step --fps 20 --stats --log-level warning --script '" + script +
                                    "' --screenshot '" +
                                    shot + "'",
                                "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 DISPLAY=" +
                                    x.display());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(PngSize(shot), std::make_pair(450, 800)) << "the default window size";
  EXPECT_NE(r.output.find("stats: "), std::string::npos);
  EXPECT_EQ(r.output.find("GL error"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::exists(dir.File("save.db")));
  // The script names the dump without a folder, and it is expected beside the script and the save.
  std::ifstream in(dir.File("played.json"));
  // Parsing without exceptions turns a missing or broken file into a value that is no object,
  // which the next check reports as a plain failure.
  const auto played = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(played.is_object()) << "no dump";
  EXPECT_EQ(played["state"], "Treat");
  // A needle of level 1 in the first slot shows that the tap reached the add card after the panel
  // had slid in.
  EXPECT_EQ(played["slots"][0], 1) << "the needle was bought and placed";
  EXPECT_GT(played["treatProgress"].get<double>(), 0.0);
}

TEST_F(FrontEnds, FullscreenStartsTheWindowAtTheScreensSize) {
  Xvfb x;
  std::string error;
  ASSERT_TRUE(x.Start(error)) << error;
  const std::string shot = dir.File("full.png");
  const RunResult r = RunClinic(Save() + "--fullscreen --frames 20 --log-level warning --screenshot '" + shot + "'",
                                "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 DISPLAY=" +
                                    x.display());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // Matches the 1024x1024 screen that Xvfb is started with, and differs from the default window of
  // 450x800.
  EXPECT_EQ(PngSize(shot), std::make_pair(1024, 1024)) << "the whole of Xvfb's screen";
}
