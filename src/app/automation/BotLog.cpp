/*
 * Turns a running game into a series of JSON lines by comparing what the managers show after a
 * frame with what was remembered from the frame before. AfterFrame advances the game clock, lets
 * Observe update the counters and then writes a line if one is due, so a line already includes the
 * frame that triggered it. The totals run from the start of the log; the list of treatment lengths
 * starts afresh after a line. Finish adds one closing line and does nothing when called again.
 */
#include "app/automation/BotLog.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "frame/pool/ObjectPool.h"
#include "frame/tables/RefScene.h"
#include "frame/util/EnumNames.h"
#include "platform/model/ModelAsset.h"
#include "platform/render/RenderStore.h"
#include "platform/routine/RoutineHost.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"
#include "simulation/AdMgr.h"
#include "simulation/BattleMgr.h"
#include "simulation/CurrencyMgr.h"
#include "simulation/NeedleMgr.h"

namespace {

constexpr int kSecondScene = 2;

// Resident memory now (not the peak), from the kernel's page counts.
std::int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0, resident = 0;
  // The first two fields are total and resident size in pages: 25,000 resident pages of 4,096
  // bytes give 102,400,000 bytes.
  if (!(statm >> size >> resident)) return 0;
  return resident * static_cast<std::int64_t>(sysconf(_SC_PAGESIZE));
}

// Seconds of processor time this process has used: a frame rate that a busy machine does not skew.
double CpuSeconds() {
  rusage use{};
  if (getrusage(RUSAGE_SELF, &use) != 0) return 0;
  const auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return secs(use.ru_utime) + secs(use.ru_stime);
}

std::int64_t FileBytes(const std::string& path) {
  std::error_code ec;
  // The error_code overload does not throw, so a file that does not exist, such as an absent
  // "-wal", counts as 0 bytes.
  const auto n = std::filesystem::file_size(path, ec);
  return ec ? 0 : static_cast<std::int64_t>(n);
}

std::size_t PooledObjects() {
  if (!ObjectPool::HasInstance()) return 0;
  std::size_t n = 0;
  for (const auto& [name, free] : ObjectPool::Instance().poolDic) n += free.size();
  return n;
}

bool SecondSceneUnlocked() {
  const auto& records = BattleMgr::Instance().battleInfoDic;
  const auto it = records.find(kSecondScene);
  return BattleMgr::Instance().SceneId() == kSecondScene || (it != records.end() && it->second.IsUnlock());
}

}  // namespace

BotLog::BotLog(std::FILE* out, std::string bot, std::uint64_t seed, std::string savePath)
    : out_(out), bot_(std::move(bot)), seed_(seed), savePath_(std::move(savePath)) {}

double BotLog::longestTreatment() const {
  // A treatment still running counts with its length so far: begun at 100 s with the clock at 130
  // s, it gives 30 even if the longest finished one took 20. A stuck treatment thus shows before
  // it ends.
  return std::max(longestTreatment_, inTreat_ ? clock_ - treatStart_ : 0.0);
}

void BotLog::AfterFrame(float step) {
  clock_ += step;
  ++frames_;
  Observe();
  // The small tolerance absorbs rounding in the summed steps. One call writes at most one line: if
  // the clock jumps from 50 to 185, the lines due at 60, 120 and 180 come out in this frame and
  // the next two.
  if (clock_ + 1e-9 >= nextLine_) {
    WriteLine(false);
    nextLine_ += kLineSeconds;
  }
}

void BotLog::Observe() {
  bool rewarded = false;
  for (const plat::LogLine& line : capture_.Lines()) {
    errors_ += line.level == plat::LogLevel::Error;
    warnings_ += line.level == plat::LogLevel::Warning;
    // The ad layer's line when a rewarded ad's reward reaches the game.
    if (line.text.rfind("Ad rewarded ", 0) == 0 && line.text.size() > 6 &&
        line.text.compare(line.text.size() - 6, 6, ": done") == 0) {
      ++ads_;
      // Holds for this frame only, so a rise of the money is put down to the ad if both are seen
      // in the same frame.
      rewarded = true;
    }
  }
  capture_.Clear();

  BattleMgr& battle = BattleMgr::Instance();
  const BattleState state = battle.battleState;
  const int scene = battle.SceneId();
  const double money = CurrencyMgr::Instance().Money();
  // Each scene keeps its own money: a switch is no income.
  if (haveMoney_ && scene == lastScene_ && money > lastMoney_) {
    const double gained = money - lastMoney_;
    earned_ += gained;
    // The whole rise goes to the ad in a rewarded frame. Otherwise a boosted treatment's rise is
    // taken as three times the normal income, so of 300 gained, 200 is the boost's part. Both
    // parts are also contained in earned_.
    if (rewarded) earnedAds_ += gained;
    else if (state == BattleState::Treat && AdMgr::Instance().IsDoubleSpeed()) earnedBoost_ += gained * 2.0 / 3.0;
  }
  // Set after the comparison, so the first frame only gives a baseline and the starting money is
  // not income.
  haveMoney_ = true;
  lastMoney_ = money;
  lastScene_ = scene;

  const bool treating = state == BattleState::Treat;
  if (treating && !inTreat_) treatStart_ = clock_;
  if (!treating && inTreat_) {
    const double length = clock_ - treatStart_;
    treatLengths_.push_back(length);
    longestTreatment_ = std::max(longestTreatment_, length);
    ++treatments_;
  }
  inTreat_ = treating;

  // emplace leaves an existing entry alone, so a milestone keeps the time it was first reached
  // although this runs again in later frames.
  const auto reach = [&](const char* name) { milestones_.emplace(name, clock_); };
  const NeedleMgr& needles = NeedleMgr::Instance();
  int top = 0;
  for (const auto& [slot, info] : needles.currentNeedleInfoDic)
    if (info) top = std::max(top, info->Level());
  if (top >= 2) reach("firstMerge");
  if (top >= 5) reach("firstLevel5");
  if (top >= NeedleMgr::MaxNeedleLevel) reach("firstLevel9");
  // The empty check matters: with no slots, 0 >= 0 would report a full board.
  if (!needles.currentNeedleInfoDic.empty() && needles.GetCurrentNeedleCount() >= static_cast<int>(needles.currentNeedleInfoDic.size()))
    reach("firstFullBoard");
  if (SecondSceneUnlocked()) {
    // Affordability is looked at only while the scene is locked, so this milestone can be absent
    // from a run that has "scene2Unlocked".
    reach("scene2Unlocked");
  } else if (const auto it = RefScene::cacheMap.find(kSecondScene); it != RefScene::cacheMap.end() && money >= it->second.UnlockMoney) {
    reach("scene2Affordable");
  }
}

void BotLog::Finish() {
  if (finished_) return;
  finished_ = true;
  WriteLine(true);
}

void BotLog::WriteLine(bool last) {
  using nlohmann::json;
  BattleMgr& battle = BattleMgr::Instance();
  const NeedleMgr& needles = NeedleMgr::Instance();
  json line;
  line["t"] = clock_;
  line["bot"] = bot_;
  line["seed"] = seed_;
  if (last) line["last"] = true;
  line["scene"] = battle.SceneId();
  const char* state = EnumToString(battle.battleState);
  line["state"] = state ? state : "?";
  line["money"] = CurrencyMgr::Instance().Money();
  line["incomeSpeed"] = needles.currentNeedleSpeed;
  // Index 0 holds level 1: needles of levels 1, 1 and 3 give [2, 0, 1, ...]. Empty slots and
  // levels outside the range are not counted.
  std::vector<int> levels(NeedleMgr::MaxNeedleLevel, 0);
  for (const auto& [slot, info] : needles.currentNeedleInfoDic)
    if (info && info->Level() >= 1 && info->Level() <= NeedleMgr::MaxNeedleLevel) ++levels[static_cast<std::size_t>(info->Level() - 1)];
  line["levels"] = levels;
  line["slots"] = needles.currentNeedleInfoDic.size();
  line["treatments"] = treatments_;
  line["treatmentSeconds"] = treatLengths_;
  // A finished treatment's length appears in one line only, while "treatments" keeps the running
  // total.
  treatLengths_.clear();
  line["longestTreatment"] = longestTreatment();
  line["ads"] = ads_;
  line["boosted"] = AdMgr::Instance().IsDoubleSpeed();
  line["earned"] = earned_;
  line["earnedBoost"] = earnedBoost_;
  line["earnedAds"] = earnedAds_;
  line["milestones"] = milestones_;
  line["objects"] = plat::Scene::Current().liveObjectCount();
  line["tweens"] = plat::Tweens::activeCount();
  line["routines"] = plat::RoutineHost::RunningCountAll();
  line["pooled"] = PooledObjects();
  // Assets the pool has copied at least once: the pool grows with these and only with these.
  line["poolAssets"] = ObjectPool::HasInstance() ? ObjectPool::Instance().GODic.size() : 0;
  // What the renderers draw from: every model and image is read once and kept, so these stop
  // rising once each has been shown.
  const plat::RenderStore::Counts store = plat::RenderStore::Main().counts();
  line["meshes"] = store.meshes;
  line["meshBytes"] = store.meshBytes;
  line["textures"] = store.textures;
  line["textureBytes"] = store.textureBytes;
  line["models"] = plat::ModelCache::size();
  line["rssBytes"] = ResidentBytes();
  line["saveBytes"] = FileBytes(savePath_);
  line["walBytes"] = FileBytes(savePath_ + "-wal");  // saves not yet folded into the file
  line["errors"] = errors_;
  line["warnings"] = warnings_;
  line["frames"] = frames_;
  line["wallSeconds"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
  line["cpuSeconds"] = CpuSeconds();
  const std::string text = line.dump() + "\n";
  std::fputs(text.c_str(), out_);
  // Flushed at once, so that lines already written can be read during the run and outlast a crash
  // of the process.
  std::fflush(out_);
}
