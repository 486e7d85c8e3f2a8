#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/bus/Send.h"
#include "platform/audio/AudioSink.h"
#include "platform/audio/Mixer.h"
#include "platform/scene/Component.h"

class AdLayer;

// The moments the game sounds.
enum class Sfx { Tap, NeedleIn, Coin, Merge, IncomeUp, Unlock, Happy, AdReward, Count };

struct SoundOptions {
  // Headless: nothing is opened and nothing is heard; the mix still runs, so what would sound
  // can be observed.
  bool noDevice = false;
  // --mute: silent for this run; the stored setting is left as it is.
  bool mute = false;
  // Plays into this instead of the audio device (tests).
  std::unique_ptr<plat::AudioSink> output;
};

// The sound component on the boot scene object. It listens to the bus and plays the effect of
// each moment; the game itself never calls it. What the bus does not carry reaches it through
// the hooks the app connects: OnButtonClick (the UI's click observer), OnAdRewardGranted (the
// ad layer, see WithRewardSound), and Pump (a late frame phase that feeds the device).
//
// Moments on the bus:
//   UpdataTreatProgress  a needle went in (a bought needle placed, or a merged one pushed home)
//   MergeNeedle          the merge burst, kMergeBurstDelay later (when the three copies meet)
//   ShowFlyMoneyFx       the coins reaching the money icon, after the coin flight
//   UpgradeIcome         income upgrade
//   UnlockScene          scene unlocked
//   DeleCustomerTreat    the customer gets up happy
class SoundMgr : public plat::Component {
 public:
  static constexpr const char* kTypeName = "SoundMgr";
  static constexpr const char* SoundMutedName = "SoundMuted";
  static constexpr const char* EffectsOnName = "SoundEffectsOn";
  static constexpr const char* MusicOnName = "MusicOn";
  static constexpr int kSampleRate = 22050;
  static constexpr float kMusicGain = 0.4f;
  // The merge copies fly 0.5 s to the circle in front of the camera, then spiral 1 s into one.
  static constexpr float kMergeBurstDelay = 1.5f;
  // Coins burst out for 0.375 s, then fly to the icon; the flight depends on the HUD's layout.
  static constexpr float kDefaultCoinFlightSeconds = 1.0f;
  // A burst of coins is heard as a quick run of ticks, at most this many, this far apart.
  static constexpr int kMaxCoinTicks = 8;
  static constexpr float kCoinTickSpacing = 0.035f;

  std::string TypeName() const override { return kTypeName; }

  // Loads the sounds, opens the output (unless noDevice), registers on the bus and starts the
  // music. Logs one info line about the output. A second call does nothing.
  void Init(SoundOptions options);
  bool initialised() const { return initialised_; }

  bool IsMuted() const { return muted_; }
  // Mutes or unmutes everything and keeps the choice in the preference store.
  void SetMuted(bool muted);
  void ToggleMute() { SetMuted(!muted_); }
  // The settings' two switches, each kept in the store. Under a mute neither is heard.
  bool EffectsOn() const { return effectsOn_; }
  void SetEffectsOn(bool on);
  bool MusicOn() const { return musicOn_; }
  void SetMusicOn(bool on);

  // Hooks for the app's wiring.
  void OnButtonClick() { Play(Sfx::Tap); }
  void OnAdRewardGranted() { Play(Sfx::AdReward); }
  // When the HUD knows how long its coins fly (0.375 s burst + its flight), it says so here.
  void SetCoinFlightSeconds(float seconds) { coinFlight_ = seconds < 0 ? 0 : seconds; }

  void Play(Sfx sfx, float pitch = 1.0f);
  // Runs the delayed moments (game time) and tops the output up with mixed audio. Called once
  // per frame, late, after everything that may ask for a sound.
  void Pump();

  // The initialised sound component, if there is one alive.
  static SoundMgr* Current();
  static void PumpCurrent();
  // For the UI's click observer: taps sound through the current component.
  static std::function<void()> ClickObserver();
  // Wraps an ad layer so that a granted reward sounds before the game hands it out.
  static std::unique_ptr<AdLayer> WithRewardSound(std::unique_ptr<AdLayer> layer);

  const plat::Mixer& mixer() const { return mixer_; }
  // The mixer's clip of an effect; -1 when its file could not be loaded.
  int ClipOf(Sfx sfx) const { return clips_[static_cast<std::size_t>(sfx)]; }
  int musicClip() const { return music_; }
  bool hasDevice() const { return output_ != nullptr; }

  void OnDestroy() override;

 private:
  struct Cue {
    float left;  // game seconds until it sounds
    Sfx sfx;
    float pitch;
  };

  void InitMsg();
  void ClearMsg();
  void Schedule(float delay, Sfx sfx, float pitch = 1.0f);
  int LoadClip(const char* file, plat::ClipSettings settings);

  void OnMergeNeedle(const Payload& objs);
  void OnShowFlyMoneyFx(const Payload& objs);
  void OnUpgradeIcome(const Payload& objs);
  void OnUnlockScene(const Payload& objs);
  void OnDeleCustomerTreat(const Payload& objs);

  plat::Mixer mixer_{kSampleRate};
  std::unique_ptr<plat::AudioSink> output_;
  std::array<int, static_cast<std::size_t>(Sfx::Count)> clips_{};
  int music_ = -1;
  std::vector<Cue> cues_;
  std::vector<std::int16_t> buffer_;
  double skipFrames_ = 0;  // no output: frames to advance, carried between frames
  float coinFlight_ = kDefaultCoinFlightSeconds;
  bool initialised_ = false;
  bool muted_ = false;
  bool effectsOn_ = true;
  bool musicOn_ = true;
};
