#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace plat {
namespace {
// Ducking glides over one block, so blocks stay short enough not to be heard as steps.
constexpr std::size_t kBlock = 256;

float Duck(int voicesOfClip) { return 1.0f / std::sqrt(static_cast<float>(voicesOfClip < 1 ? 1 : voicesOfClip)); }
}  // namespace

Mixer::Mixer(int sampleRate)
    : rate_(sampleRate > 0 ? sampleRate : 22050),
      fadeFrames_(std::max(1, static_cast<int>(kStealFadeSeconds * static_cast<float>(rate_)))),
      release_(1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(rate_)))) {
  scratch_.resize(kBlock);
  delay_.resize(kLookAhead);
  need_.resize(kLookAhead);
  smooth_.resize(kLookAhead);
  ResetLimiter();
}

int Mixer::AddClip(SoundClip clip, ClipSettings settings) {
  if (clip.sampleRate != rate_) clip = Resampled(clip, rate_);
  settings.maxVoices = std::max(1, settings.maxVoices);
  const std::size_t length = clip.samples.size();
  if (silent_) clip.samples = std::vector<float>();
  clips_.push_back({std::move(clip), settings, length});
  return static_cast<int>(clips_.size()) - 1;
}

template <class Pred>
void Mixer::PushOut(Pred which) {
  for (auto it = voices_.begin(); it != voices_.end(); ++it)
    if (it->fadeLeft < 0 && which(*it)) {
      // One that has not sounded yet goes at once; one that has fades, so nothing clicks.
      if (it->pos == 0) voices_.erase(it);
      else it->fadeLeft = fadeFrames_;
      return;
    }
}

bool Mixer::Play(int clip, float gain, float pitch) {
  if (muted_ || clip < 0 || clip >= ClipCount()) return false;
  const ClipSlot& slot = clips_[static_cast<std::size_t>(clip)];
  if (slot.length == 0) return false;

  if (ActiveVoices(clip) >= slot.settings.maxVoices) PushOut([clip](const Voice& v) { return v.clip == clip; });
  int active = 0;
  for (const Voice& v : voices_) active += v.fadeLeft < 0;
  if (active >= kMaxVoices) PushOut([](const Voice&) { return true; });
  // Fading voices end within milliseconds; a flood of requests in one go must not pile them up.
  if (voices_.size() >= 2 * kMaxVoices)
    std::erase_if(voices_, [](const Voice& v) { return v.fadeLeft >= 0; });

  Voice v;
  v.clip = clip;
  v.step = std::clamp(pitch, 0.25f, 4.0f);
  v.gain = std::max(0.0f, gain) * slot.settings.gain;
  v.level = v.gain * Duck(ActiveVoices(clip) + 1);
  voices_.push_back(v);
  ++started_;
  return true;
}

void Mixer::PlayMusic(int clip, float gain) {
  if (clip < 0 || clip >= ClipCount() || clips_[static_cast<std::size_t>(clip)].length == 0) return;
  music_ = clip;
  musicGain_ = std::max(0.0f, gain);
  musicPos_ = 0;
}

void Mixer::SetMuted(bool muted) {
  muted_ = muted;
  if (muted) {
    voices_.clear();
    ResetLimiter();
  }
}

int Mixer::ActiveVoices(int clip) const {
  int n = 0;
  for (const Voice& v : voices_) n += v.clip == clip && v.fadeLeft < 0;
  return n;
}

std::vector<Mixer::VoiceInfo> Mixer::Voices() const {
  std::vector<VoiceInfo> out;
  out.reserve(voices_.size());
  for (const Voice& v : voices_) out.push_back({v.clip, v.pos, v.gain, v.fadeLeft >= 0});
  return out;
}

void Mixer::MixBlock(float* out, std::size_t frames) {
  std::fill(out, out + frames, 0.0f);
  std::vector<int>& counts = counts_;
  counts.assign(clips_.size(), 0);
  for (const Voice& v : voices_) counts[static_cast<std::size_t>(v.clip)] += v.fadeLeft < 0;

  for (Voice& v : voices_) {
    const std::vector<float>& s = clips_[static_cast<std::size_t>(v.clip)].clip.samples;
    const double n = static_cast<double>(s.size());
    const float target = v.fadeLeft >= 0 ? v.level : v.gain * Duck(counts[static_cast<std::size_t>(v.clip)]);
    if (v.pos == 0) v.level = target;  // a voice that has not sounded yet starts settled
    const float glide = (target - v.level) / static_cast<float>(frames);
    for (std::size_t i = 0; i < frames && v.pos < n && v.fadeLeft != 0; ++i) {
      const std::size_t a = static_cast<std::size_t>(v.pos);
      const float frac = static_cast<float>(v.pos - static_cast<double>(a));
      const float s1 = a + 1 < s.size() ? s[a + 1] : 0.0f;
      float amp = v.level + glide * static_cast<float>(i + 1);
      if (v.fadeLeft > 0) amp *= static_cast<float>(v.fadeLeft--) / static_cast<float>(fadeFrames_);
      out[i] += (s[a] + (s1 - s[a]) * frac) * amp;
      v.pos += v.step;
    }
    v.level = target;
  }

  if (music_ >= 0) {
    const std::vector<float>& s = clips_[static_cast<std::size_t>(music_)].clip.samples;
    const std::size_t n = s.size();
    std::size_t pos = static_cast<std::size_t>(musicPos_) % n;
    for (std::size_t i = 0; i < frames; ++i) {
      out[i] += s[pos] * musicGain_;
      if (++pos == n) pos = 0;
    }
    musicPos_ = static_cast<double>(pos);
  }
  Prune();
}

void Mixer::Limit(float* out, std::size_t frames) {
  // Look-ahead limiter: the output is delayed by kLookAhead - 1 frames; every frame's gain is
  // the mean, over the window, of a minimum-hold of the gains the frames ahead will need. That
  // mean is never above what the loudest frame in the window needs, so no frame passes the
  // ceiling, and the gain bends smoothly instead of flattening the peaks. It recovers slowly.
  constexpr std::size_t L = kLookAhead;
  // The running sum is exact again at each block, so rounding never drifts.
  smoothSum_ = 0;
  for (float h : smooth_) smoothSum_ += h;
  for (std::size_t i = 0; i < frames; ++i) {
    const float x = out[i] * master_;
    const float a = std::fabs(x);
    const float need = a > kCeiling ? kCeiling / a : 1.0f;
    loud_ += (need < 1.0f) - (need_[ring_] < 1.0f);
    need_[ring_] = need;
    delay_[ring_] = x;
    float held = 1.0f;
    if (loud_ > 0)
      for (float n : need_) held = std::min(held, n);
    hold_ = std::min(held, hold_ + (1.0f - hold_) * release_);
    smoothSum_ += hold_ - smooth_[ring_];
    smooth_[ring_] = hold_;
    limit_ = std::min(1.0f, smoothSum_ / static_cast<float>(L));
    const std::size_t oldest = (ring_ + 1) % L;
    out[i] = std::clamp(delay_[oldest] * limit_, -kCeiling, kCeiling);
    ring_ = oldest;
  }
}

void Mixer::ResetLimiter() {
  std::fill(delay_.begin(), delay_.end(), 0.0f);
  std::fill(need_.begin(), need_.end(), 1.0f);
  std::fill(smooth_.begin(), smooth_.end(), 1.0f);
  hold_ = 1.0f;
  limit_ = 1.0f;
  ring_ = 0;
  loud_ = 0;
}

void Mixer::Prune() {
  std::erase_if(voices_, [this](const Voice& v) {
    return v.fadeLeft == 0 || v.pos >= static_cast<double>(clips_[static_cast<std::size_t>(v.clip)].length);
  });
}

void Mixer::MixFloat(std::span<float> out) {
  if (muted_ || silent_) {
    std::fill(out.begin(), out.end(), 0.0f);
    if (silent_) Skip(out.size());
    return;
  }
  for (std::size_t at = 0; at < out.size(); at += kBlock) {
    const std::size_t n = std::min(kBlock, out.size() - at);
    MixBlock(out.data() + at, n);
    Limit(out.data() + at, n);
  }
}

void Mixer::Mix(std::span<std::int16_t> out) {
  for (std::size_t at = 0; at < out.size(); at += kBlock) {
    const std::size_t n = std::min(kBlock, out.size() - at);
    MixFloat(std::span<float>(scratch_.data(), n));
    for (std::size_t i = 0; i < n; ++i) out[at + i] = static_cast<std::int16_t>(std::lrint(scratch_[i] * 32767.0f));
  }
}

void Mixer::DropSamples() {
  silent_ = true;
  for (ClipSlot& slot : clips_) slot.clip.samples = std::vector<float>();  // "= {}" would keep the memory
}

void Mixer::Skip(std::size_t frames) {
  if (muted_) return;
  for (Voice& v : voices_) {
    v.pos += v.step * static_cast<double>(frames);
    if (v.fadeLeft >= 0) v.fadeLeft = std::max(0, v.fadeLeft - static_cast<int>(std::min<std::size_t>(frames, 1u << 30)));
  }
  if (music_ >= 0) {
    const std::size_t n = clips_[static_cast<std::size_t>(music_)].length;
    musicPos_ = static_cast<double>((static_cast<std::size_t>(musicPos_) + frames) % n);
  }
  Prune();
  // The ducking has long settled on what is left.
  counts_.assign(clips_.size(), 0);
  for (const Voice& v : voices_) counts_[static_cast<std::size_t>(v.clip)] += v.fadeLeft < 0;
  for (Voice& v : voices_)
    if (v.fadeLeft < 0) v.level = v.gain * Duck(counts_[static_cast<std::size_t>(v.clip)]);
}

}  // namespace plat
