#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/audio/SoundClip.h"

namespace plat {

// How one clip behaves in the mix.
struct ClipSettings {
  float gain = 1.0f;
  // Voices of this clip sounding at once; one more fades out the oldest.
  int maxVoices = 4;
};

// Sums the voices of the effects and one looping music voice into a mono stream. Everything
// that keeps a burst of sounds pleasant happens here, not in the device:
// - each clip has a voice limit (a new voice fades out the oldest one in a few milliseconds);
// - voices of the same clip are ducked together by 1/sqrt(n), gliding, so ten coins do not
//   sound ten times as loud;
// - a look-ahead peak limiter keeps every sample within kCeiling without flattening peaks, so
//   nothing ever clips (the stream is kLookAhead - 1 frames late for it).
// Muted, the output is silence, new voices are refused and nothing advances.
class Mixer {
 public:
  static constexpr float kCeiling = 0.891f;  // -1 dBFS
  static constexpr int kMaxVoices = 16;
  static constexpr float kReleaseSeconds = 0.15f;
  static constexpr float kStealFadeSeconds = 0.006f;
  static constexpr std::size_t kLookAhead = 32;  // frames, about 1.5 ms at 22050 Hz

  struct VoiceInfo {
    int clip;
    double position;  // in frames of the mixer's rate
    float gain;       // asked-for gain times the clip's gain, before ducking
    bool fading;      // pushed out by a newer voice; about to end
  };

  explicit Mixer(int sampleRate = 22050);

  int sampleRate() const { return rate_; }

  // Takes a clip (resampled to the mixer's rate if needed) and returns its id.
  int AddClip(SoundClip clip, ClipSettings settings = {});
  int ClipCount() const { return static_cast<int>(clips_.size()); }
  const SoundClip& Clip(int id) const { return clips_.at(static_cast<std::size_t>(id)).clip; }

  // Starts a voice of `clip`; pitch 1 plays it as recorded. False when muted or the clip is
  // unknown or empty.
  bool Play(int clip, float gain = 1.0f, float pitch = 1.0f);
  // Loops `clip` under the effects until stopped; replaces the music playing.
  void PlayMusic(int clip, float gain);
  void StopMusic() { music_ = -1; }
  int music() const { return music_; }

  void SetMuted(bool muted);
  bool muted() const { return muted_; }
  void SetMasterGain(float gain) { master_ = gain < 0 ? 0 : gain; }

  void MixFloat(std::span<float> out);
  // The same stream as 16-bit samples.
  void Mix(std::span<std::int16_t> out);
  // Advances every voice as if `frames` had been mixed, without computing them (no device).
  void Skip(std::size_t frames);
  // For a mixer nobody hears (no device): every clip keeps its length, so voices still start
  // and end on time, and lets its samples go. Mixing gives silence from then on.
  void DropSamples();

  std::vector<VoiceInfo> Voices() const;
  // Voices of `clip` that are not fading out.
  int ActiveVoices(int clip) const;
  float limiterGain() const { return limit_; }
  // Voices started since the mixer was made.
  std::int64_t voicesStarted() const { return started_; }

 private:
  struct ClipSlot {
    SoundClip clip;
    ClipSettings settings;
    std::size_t length = 0;  // frames, kept when the samples are dropped
  };
  struct Voice {
    int clip = 0;
    double pos = 0;
    double step = 1;
    float gain = 1;   // asked-for gain times the clip's gain
    float level = 0;  // what it is multiplied by now (gain after ducking), glides to its target
    int fadeLeft = -1;  // >= 0: fading out over this many more frames
  };

  // Ends the oldest voice that `which` accepts and is not already fading.
  template <class Pred>
  void PushOut(Pred which);
  void MixBlock(float* out, std::size_t frames);
  void Limit(float* out, std::size_t frames);
  void ResetLimiter();
  void Prune();

  int rate_;
  int fadeFrames_;
  float release_;  // per-sample step of the limiter's recovery toward 1
  std::vector<ClipSlot> clips_;
  std::vector<Voice> voices_;  // oldest first
  int music_ = -1;
  float musicGain_ = 0;
  double musicPos_ = 0;
  bool muted_ = false;
  bool silent_ = false;  // samples dropped
  std::int64_t started_ = 0;
  float master_ = 1.0f;
  // The limiter: rings of kLookAhead frames, all indexed by ring_.
  std::vector<float> delay_;   // the signal, waiting to go out
  std::vector<float> need_;    // the gain each of those frames needs
  std::vector<float> smooth_;  // the held gains being averaged
  std::size_t ring_ = 0;
  int loud_ = 0;  // frames in the window that need less than unit gain
  float smoothSum_ = 0;
  float hold_ = 1.0f;
  float limit_ = 1.0f;  // the gain applied last
  std::vector<float> scratch_;
  std::vector<int> counts_;  // voices per clip in the block being mixed
};

}  // namespace plat
