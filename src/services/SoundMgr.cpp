/*
 * Turns bus messages and hook calls into mixer clips and hands the mixed audio to an output, or
 * only advances the voices when there is none. Init loads the clips and settings, picks the output
 * and registers on the bus; until then Play, Schedule and Pump do nothing. A moment either starts
 * its clip at once through Play or waits as a cue that Pump plays when its time runs out. The
 * static hooks find the component through a handle, so they may outlive it.
 */
#include "services/SoundMgr.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "frame/save/LocalSave.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/WavReader.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"
#include "platform/scene/Handle.h"
#include "services/AdLayer.h"

namespace {

struct EffectFile {
  Sfx sfx;
  const char* file;
  plat::ClipSettings settings;  // gain, voices at once
};

// Gains balance the effects against each other; the frequent ones sit lower.
constexpr EffectFile kEffects[] = {
    {Sfx::Tap, "sounds/tap", {0.6f, 2}},
    {Sfx::NeedleIn, "sounds/needle_in", {0.8f, 3}},
    {Sfx::Coin, "sounds/coin", {0.55f, 4}},
    {Sfx::Merge, "sounds/merge", {0.8f, 1}},
    {Sfx::IncomeUp, "sounds/income_up", {0.8f, 1}},
    {Sfx::Unlock, "sounds/unlock", {0.9f, 1}},
    {Sfx::Happy, "sounds/happy", {0.8f, 1}},
    {Sfx::AdReward, "sounds/ad_reward", {0.9f, 1}},
};
constexpr const char* kMusicFile = "sounds/music_loop";

// The ticks of a coin run wander a little in pitch, the same way every time.
constexpr float kCoinPitches[] = {1.0f, 1.06f, 0.97f, 1.12f, 1.03f, 0.94f, 1.09f, 1.0f};

// A function-local static, so the handle exists from its first use. Init points it at the
// component and Current reads it.
plat::Handle<SoundMgr>& CurrentHandle() {
  static plat::Handle<SoundMgr> h;
  return h;
}

// Forwards everything to the wrapped layer; the reward callback sounds first.
class RewardSoundAdLayer final : public AdLayer {
 public:
  explicit RewardSoundAdLayer(std::unique_ptr<AdLayer> inner) : inner_(std::move(inner)) {}

  bool IsRewardADReady() const override { return inner_->IsRewardADReady(); }
  // Only the success callback is wrapped. The component is looked up when the reward arrives, not
  // when the ad starts, so a component destroyed in between costs the sound and not the reward.
  void ShowRewardAD(const std::string& placement, Callback done, Callback failed) override {
    inner_->ShowRewardAD(
        placement,
        [done = std::move(done)] {
          if (SoundMgr* s = SoundMgr::Current()) s->OnAdRewardGranted();
          if (done) done();
        },
        std::move(failed));
  }
  void ShowInterstitialAD() override { inner_->ShowInterstitialAD(); }
  bool IsInterstitialADReady() const override { return inner_->IsInterstitialADReady(); }
  bool IsPlayingAD() const override { return inner_->IsPlayingAD(); }
  void Update() override { inner_->Update(); }
  Panel CurrentPanel() const override { return inner_->CurrentPanel(); }
  void ClosePanel() override { inner_->ClosePanel(); }

 private:
  std::unique_ptr<AdLayer> inner_;
};

}  // namespace

// A file that fails to load is logged and gives -1. Play and the music code skip negative clips,
// so one missing file silences one sound and the rest go on.
int SoundMgr::LoadClip(const char* file, plat::ClipSettings settings) {
  plat::WavResult wav = plat::WavReader::Load(file);
  if (!wav) {
    plat::Log::Error("Sound: " + wav.error);
    return -1;
  }
  return mixer_.AddClip(std::move(*wav.clip), settings);
}

void SoundMgr::Init(SoundOptions options) {
  if (initialised_) return;
  initialised_ = true;
  CurrentHandle() = HandleAs(this);

  // The array starts as zeros, and 0 passes the clip >= 0 test in Play. An effect without a table
  // entry must read as -1 instead.
  clips_.fill(-1);
  for (const EffectFile& e : kEffects) clips_[static_cast<std::size_t>(e.sfx)] = LoadClip(e.file, e.settings);
  music_ = LoadClip(kMusicFile, {});
  effectsOn_ = LocalSave::GetBool(EffectsOnName, true);
  musicOn_ = LocalSave::GetBool(MusicOnName, true);
  if (music_ >= 0 && musicOn_) mixer_.PlayMusic(music_, kMusicGain);

  // The mute option joins the stored flag for this run only; nothing is written to the store here.
  muted_ = options.mute || LocalSave::GetBool(SoundMutedName, false);
  mixer_.SetMuted(muted_);
  const std::string mutedNote = muted_ ? " (muted)" : "";

  // A given output wins over noDevice, and the device is opened only when neither is set.
  if (options.output) {
    output_ = std::move(options.output);
    plat::Log::Info("Sound: playing into the given output" + mutedNote);
  } else if (options.noDevice) {
    plat::Log::Info("Sound: no audio device (headless); playing silently");
  } else {
    std::string whyNot;
    auto device = plat::AudioDevice::Open(kSampleRate, whyNot);
    if (device) {
      plat::Log::Info("Sound: playing through " + device->name() + mutedNote);
      output_ = std::move(device);
    } else {
      plat::Log::Info("Sound: no audio device (" + whyNot + "); playing silently");
    }
  }
  // Nobody hears them: the voices need only the clips' lengths.
  if (!output_) mixer_.DropSamples();
  // Registered last, so a handler finds the clips, switches and output already settled.
  InitMsg();
}

void SoundMgr::InitMsg() {
  Send::RegisterMsg(SendType::MergeNeedle, BroadcastCallBack::Bind<&SoundMgr::OnMergeNeedle>(this));
  Send::RegisterMsg(SendType::ShowFlyMoneyFx, BroadcastCallBack::Bind<&SoundMgr::OnShowFlyMoneyFx>(this));
  Send::RegisterMsg(SendType::UpgradeIcome, BroadcastCallBack::Bind<&SoundMgr::OnUpgradeIcome>(this));
  Send::RegisterMsg(SendType::UnlockScene, BroadcastCallBack::Bind<&SoundMgr::OnUnlockScene>(this));
  Send::RegisterMsg(SendType::DeleCustomerTreat, BroadcastCallBack::Bind<&SoundMgr::OnDeleCustomerTreat>(this));
}

// Each callback is bound afresh from the same method and object, so this list must mirror InitMsg;
// a message added there needs its line here.
void SoundMgr::ClearMsg() {
  if (!Send::HasInstance()) return;
  Send::UnregisterMsg(SendType::MergeNeedle, BroadcastCallBack::Bind<&SoundMgr::OnMergeNeedle>(this));
  Send::UnregisterMsg(SendType::ShowFlyMoneyFx, BroadcastCallBack::Bind<&SoundMgr::OnShowFlyMoneyFx>(this));
  Send::UnregisterMsg(SendType::UpgradeIcome, BroadcastCallBack::Bind<&SoundMgr::OnUpgradeIcome>(this));
  Send::UnregisterMsg(SendType::UnlockScene, BroadcastCallBack::Bind<&SoundMgr::OnUnlockScene>(this));
  Send::UnregisterMsg(SendType::DeleCustomerTreat, BroadcastCallBack::Bind<&SoundMgr::OnDeleCustomerTreat>(this));
}

void SoundMgr::OnDestroy() {
  if (!initialised_) return;
  ClearMsg();
  output_.reset();
  cues_.clear();
}

// Waiting cues are dropped on mute, otherwise an unmute shortly afterwards would let out sounds of
// moments already past.
void SoundMgr::SetMuted(bool muted) {
  muted_ = muted;
  mixer_.SetMuted(muted);
  if (muted) cues_.clear();
  LocalSave::SetBool(SoundMutedName, muted);
}

// Switching off stops new and waiting effects; voices already in the mixer are left alone.
void SoundMgr::SetEffectsOn(bool on) {
  effectsOn_ = on;
  if (!on) cues_.clear();
  LocalSave::SetBool(EffectsOnName, on);
}

void SoundMgr::SetMusicOn(bool on) {
  // Setting the same value again must not restart the music. Before Init only the flag and the
  // store change, and Init reads the store.
  if (initialised_ && on != musicOn_) {
    if (!on) mixer_.StopMusic();
    else if (music_ >= 0) mixer_.PlayMusic(music_, kMusicGain);
  }
  musicOn_ = on;
  LocalSave::SetBool(MusicOnName, on);
}

void SoundMgr::Play(Sfx sfx, float pitch) {
  // The mute is not tested here because the mixer carries it: a muted effect still takes its voice
  // there.
  if (!initialised_ || !effectsOn_ || sfx == Sfx::Count) return;
  const int clip = clips_[static_cast<std::size_t>(sfx)];
  if (clip >= 0) mixer_.Play(clip, 1.0f, pitch);
}

void SoundMgr::Schedule(float delay, Sfx sfx, float pitch) {
  if (!initialised_ || muted_ || !effectsOn_) return;
  cues_.push_back({delay, sfx, pitch});
}

// Cues run before the mix, so a sound that falls due in this frame is part of the block written in
// this frame.
void SoundMgr::Pump() {
  if (!initialised_) return;
  // Delayed moments follow the animations they belong to, which run on game time.
  const float dt = plat::Time::deltaTime();
  for (Cue& c : cues_) c.left -= dt;
  // Sorting puts the due cues at the front, where one erase removes them. The stable sort keeps
  // cues with equal time in the order they were scheduled.
  std::stable_sort(cues_.begin(), cues_.end(), [](const Cue& a, const Cue& b) { return a.left < b.left; });
  std::size_t due = 0;
  while (due < cues_.size() && cues_[due].left <= 0) ++due;
  // Play touches only the mixer and never cues_, so the indexes hold until the erase.
  for (std::size_t i = 0; i < due; ++i) Play(cues_[i].sfx, cues_[i].pitch);
  cues_.erase(cues_.begin(), cues_.begin() + static_cast<std::ptrdiff_t>(due));

  if (output_) {
    const int wanted = output_->FramesWanted();
    // The output has enough queued; the voices stand still too, as they advance only by what is
    // mixed.
    if (wanted <= 0) return;
    buffer_.resize(static_cast<std::size_t>(wanted));
    mixer_.Mix(buffer_);
    output_->Write(buffer_);
  } else {
    // Nobody listens, but voices still end on time: the voice list stays true to what would sound.
    skipFrames_ += static_cast<double>(plat::Time::unscaledDeltaTime()) * kSampleRate;
    // Skip takes whole frames, so the fraction is carried over. At 60 updates a second each adds
    // 367.5 frames: 367 are skipped, then 368, and no drift builds up.
    const double whole = std::floor(skipFrames_);
    skipFrames_ -= whole;
    mixer_.Skip(static_cast<std::size_t>(whole));
  }
}

SoundMgr* SoundMgr::Current() {
  plat::Handle<SoundMgr>& h = CurrentHandle();
  return h.IsAlive() ? h.get() : nullptr;
}

void SoundMgr::PumpCurrent() {
  if (SoundMgr* s = Current()) s->Pump();
}

// The function captures nothing and looks the component up on each click, so it stays valid when
// the component is gone.
std::function<void()> SoundMgr::ClickObserver() {
  return [] {
    if (SoundMgr* s = Current()) s->OnButtonClick();
  };
}

// Null stays null, so a caller's test for a missing ad layer still works after wrapping.
std::unique_ptr<AdLayer> SoundMgr::WithRewardSound(std::unique_ptr<AdLayer> layer) {
  if (!layer) return nullptr;
  return std::make_unique<RewardSoundAdLayer>(std::move(layer));
}


void SoundMgr::OnMergeNeedle(const Payload&) { Schedule(kMergeBurstDelay, Sfx::Merge); }

// The coin count is the second payload entry; if it is absent or not an int, one coin is assumed.
void SoundMgr::OnShowFlyMoneyFx(const Payload& objs) {
  int coins = 1;
  if (objs.size() > 1)
    if (const int* n = std::any_cast<int>(&objs[1])) coins = *n;
  if (coins <= 0) return;
  // With the default flight of 1 s, 3 coins tick at 1.0, 1.035 and 1.07 s; 20 coins are cut to 8
  // ticks, the last at 1.245 s.
  const int ticks = std::clamp(coins, 1, kMaxCoinTicks);
  for (int i = 0; i < ticks; ++i)
    Schedule(coinFlight_ + kCoinTickSpacing * static_cast<float>(i), Sfx::Coin,
             kCoinPitches[static_cast<std::size_t>(i) % std::size(kCoinPitches)]);
}

void SoundMgr::OnUpgradeIcome(const Payload&) { Play(Sfx::IncomeUp); }

void SoundMgr::OnUnlockScene(const Payload&) { Play(Sfx::Unlock); }

void SoundMgr::OnDeleCustomerTreat(const Payload&) { Play(Sfx::Happy); }
