#pragma once
// Runs the real `clinic` binary, as a player's machine would, in a temp folder of its own:
// a fresh save file, a fixed step and seed, and a script of taps and waits. Only for the test
// layers that build the binary (CLINIC_BINARY).
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/prefs/PreferenceStore.h"

struct ClinicResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

// The real `clinic` binary with exactly these arguments.
inline ClinicResult RunClinic(const std::string& args) {
  ClinicResult r;
  const std::string cmd = std::string("'") + CLINIC_BINARY + "' " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// How often `what` occurs in `text`.
inline int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A run that ended as a script asked: exit code 0 and no error in its log.
inline ::testing::AssertionResult Played(const ClinicResult& r) {
  if (r.exitCode == 0 && r.output.find("[error]") == std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "exit code " << r.exitCode << "\n" << r.output;
}

inline std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class ClinicSandbox {
 public:
  ClinicSandbox() {
    char tmpl[] = "/tmp/clinic-play-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  ~ClinicSandbox() { std::filesystem::remove_all(dir_); }
  ClinicSandbox(const ClinicSandbox&) = delete;
  ClinicSandbox& operator=(const ClinicSandbox&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path savePath() const { return dir_ / "save.db"; }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // clinic --headless --seed 1 --save <sandbox> <extra> [--script <script>]; a later
  // --log-level or --seed in extraArgs wins.
  ClinicResult Run(const std::string& extraArgs, const std::string& script = {}) const {
    std::string args = "--headless --seed 1 --log-level warning --save '" + savePath().string() + "' " + extraArgs;
    if (!script.empty()) {
      const std::string file = Path("script.txt");
      std::ofstream(file) << script;
      args += " --script '" + file + "'";
    }
    return RunClinic(args);
  }

  // A script file of the source tree, played from a copy in the sandbox so its dumps land here.
  ClinicResult RunScriptFile(const std::string& extraArgs, const std::filesystem::path& file) const {
    const std::filesystem::path copy = dir_ / file.filename();
    std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
    return Run(extraArgs + " --script '" + copy.string() + "'");
  }

  // A dump the script wrote with "dump <name>"; null when it is missing or not JSON.
  nlohmann::json Dump(const std::string& name) const {
    return nlohmann::json::parse(ReadText(dir_ / name), nullptr, false);
  }

  // The save file as the next run will read it. Reading never writes.
  class Save {
   public:
    explicit Save(const std::filesystem::path& file) { opened_ = store_.Open(file.string()); }
    bool opened() const { return opened_; }
    bool Has(const std::string& key) const { return store_.HasKey(key); }
    int Int(const std::string& key, int def = -1) const { return store_.GetInt(key, def); }
    std::string Text(const std::string& key) const { return store_.GetString(key, "<missing>"); }

   private:
    plat::PreferenceStore store_;
    bool opened_ = false;
  };
  Save ReadSave() const { return Save(savePath()); }

  // A player's save made before the first run, as the game writes it.
  void PrepareSave(const std::function<void(plat::PreferenceStore&)>& fill) const {
    plat::PreferenceStore store;
    store.Open(savePath().string());
    fill(store);
    store.Save();
  }

  // The bot's dumps x-0.json, x-1.json, ... in order.
  std::vector<nlohmann::json> Dumps(const std::string& prefix) const {
    std::vector<nlohmann::json> out;
    for (int i = 0; std::filesystem::exists(dir_ / (prefix + "-" + std::to_string(i) + ".json")); ++i)
      out.push_back(Dump(prefix + "-" + std::to_string(i) + ".json"));
    return out;
  }

  // The analytics events of every run so far, one JSON line each.
  std::string Analytics() const { return ReadText(dir_ / "analytics.jsonl"); }

 private:
  std::filesystem::path dir_;
};

// Tap paths of the shipped layouts, and a bot that plays like a new player.
namespace play {

inline constexpr const char* kStart = "Win_MainWindow/Root/MainBottom/Start";
inline constexpr const char* kAdd = "Win_MainWindow/Root/MainBottom/plane/Add/imgBG";
inline constexpr const char* kMerge = "Win_MainWindow/Root/MainBottom/plane/Merge/imgBG";
inline constexpr const char* kUpgrade = "Win_MainWindow/Root/MainBottom/plane/Income/imgBG";
inline constexpr const char* kMap = "Win_MainWindow/Root/MainTop/btnMap/Yes";
inline constexpr const char* kFlyAd = "Win_MainWindow/FlyReward/Button";
inline constexpr const char* kFlyClose = "Win_FlyRewardWindow/Root/btnClose";
inline constexpr const char* kFlyBoost = "Win_FlyRewardWindow/Root/Speed/btnSpeed";
inline constexpr const char* kFlyMoney = "Win_FlyRewardWindow/Root/Coin/btnCoin";
inline constexpr const char* kAdClose = "Win_AdPanel/Root/Close";
inline constexpr const char* kRateYes = "Win_RateWindow/imgBG/button/btnYes";
inline constexpr const char* kRateNo = "Win_RateWindow/imgBG/button/btnNo";
inline constexpr const char* kNewNeedleOk = "Win_NewNeedleWindow/Root/btnOK";
inline constexpr const char* kMapClose = "Win_MapWindow/imgBG/btnClose";
// A map entry's parts; entry 1 is scene 1 ("Parts_1"), entry 2 scene 2.
inline std::string MapUnlock(int entry) { return "Win_MapWindow/imgBG/Map/Parts_" + std::to_string(entry) + "/btnUnlock"; }
inline std::string MapGo(int entry) {
  return "Win_MapWindow/imgBG/Map/Parts_" + std::to_string(entry) + "/btnOptional/imgSelect";
}

// From boot to the purchase buttons: the customer walks in, the start button slides up, the
// player taps it, the treatment screen comes and its buttons slide in.
inline std::string ToFirstTreatment() {
  return std::string("wait-state Idle\nwait 1.2\ntap ") + kStart + "\nwait-state Treat\nwait 2.2\n";
}

// What the bot does each round (about 0.8 s of game time).
struct Moves {
  bool add = true;
  bool merge = true;
  bool boost = true;                 // a tap on the room during the treatment, which speeds it up
  const char* rateAnswer = kRateNo;  // none: the rate window stays open and covers the HUD
  bool okNewNeedle = true;           // none: the new-needle window stays open
  bool closeFlyReward = true;        // the room tap may hit the flying ad and open its offer
  std::string dumpAs;                // "x": a dump x-0.json, x-1.json, ... after each round
};

// A player who, for `seconds` of game time, keeps tapping what the moves allow whenever it can
// be tapped. Taps on hidden or covered buttons are skipped, so the bot goes on through the end
// of a treatment, the next customer and any dialog it leaves open.
inline std::string Bot(double seconds, const Moves& m = {}) {
  std::string s;
  int round = 0;
  for (double t = 0; t < seconds; t += 0.8, ++round) {
    if (m.rateAnswer) s += std::string("tap-if ") + m.rateAnswer + "\n";
    if (m.okNewNeedle) s += std::string("tap-if ") + kNewNeedleOk + "\n";
    if (m.closeFlyReward) s += std::string("tap-if ") + kFlyClose + "\n";
    s += "wait 0.5\n";  // a closing dialog's mask takes taps until it has gone
    if (m.merge) s += std::string("tap-if ") + kMerge + "\n";
    if (m.add) s += std::string("tap-if ") + kAdd + "\n";
    if (m.boost) s += "tap-screen 225 400\n";  // mid-screen of the 450x800 default size
    s += "wait 0.3\n";
    if (!m.dumpAs.empty()) s += "dump " + m.dumpAs + "-" + std::to_string(round) + ".json\n";
  }
  return s;
}

// Needles ever added, read from the slots: a merge turns three needles of a level into one of
// the next, so a needle of level L stands for 3^(L-1) added ones.
inline int AddedNeedles(const nlohmann::json& dump) {
  int n = 0;
  for (const auto& level : dump["slots"]) {
    int worth = level.get<int>() > 0 ? 1 : 0;
    for (int l = 1; l < level.get<int>(); ++l) worth *= 3;
    n += worth;
  }
  return n;
}

inline int FilledSlots(const nlohmann::json& dump) {
  int n = 0;
  for (const auto& level : dump["slots"]) n += level.get<int>() > 0 ? 1 : 0;
  return n;
}

inline bool Has(const nlohmann::json& list, const std::string& name) {
  for (const auto& e : list)
    if (e == name) return true;
  return false;
}

}  // namespace play
