/*
 * Resamples a clip by stepping through the source at a fractional pace and blending the two
 * samples around each position.
 */
#include "platform/audio/SoundClip.h"

namespace plat {

SoundClip Resampled(const SoundClip& clip, int sampleRate) {
  if (sampleRate <= 0 || clip.sampleRate <= 0 || clip.sampleRate == sampleRate || clip.samples.empty()) return clip;
  SoundClip out;
  out.name = clip.name;
  out.sampleRate = sampleRate;
  const double step = static_cast<double>(clip.sampleRate) / sampleRate;
  // Going from 44100 to 22050 gives a step of 2, so 1000 samples become 500.
  const std::size_t n = static_cast<std::size_t>(static_cast<double>(clip.samples.size()) / step);
  out.samples.resize(n > 0 ? n : 1);
  const std::size_t last = clip.samples.size() - 1;
  for (std::size_t i = 0; i < out.samples.size(); ++i) {
    const double pos = static_cast<double>(i) * step;
    const std::size_t a = static_cast<std::size_t>(pos);
    const float frac = static_cast<float>(pos - static_cast<double>(a));
    const float s0 = clip.samples[a < last ? a : last];
    // Past the end both reads clamp to the last sample, which is then held.
    const float s1 = clip.samples[a + 1 < last ? a + 1 : last];
    out.samples[i] = s0 + (s1 - s0) * frac;
  }
  return out;
}

}  // namespace plat
