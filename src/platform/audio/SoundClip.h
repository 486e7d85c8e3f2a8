#pragma once
#include <string>
#include <vector>

namespace plat {

// A decoded sound: mono samples in -1..1 at `sampleRate`.
struct SoundClip {
  std::string name;
  int sampleRate = 0;
  std::vector<float> samples;

  double seconds() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0; }
};

// The clip at another sample rate (linear interpolation); a copy when the rate already matches.
SoundClip Resampled(const SoundClip& clip, int sampleRate);

}  // namespace plat
