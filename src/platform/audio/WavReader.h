#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/audio/SoundClip.h"

namespace plat {

// What a WAV read gave: the clip, or an error naming the file and what is wrong with it.
struct WavResult {
  std::optional<SoundClip> clip;
  std::string error;

  explicit operator bool() const { return clip.has_value(); }
};

// RIFF/WAVE files of 16-bit PCM, mono or stereo (stereo is mixed down to mono).
class WavReader {
 public:
  // `name` only labels messages and the clip.
  static WavResult Parse(std::string_view bytes, const std::string& name);
  // "sounds/coin" reads <asset root>/sounds/coin.wav.
  static WavResult Load(const std::string& path);
};

}  // namespace plat
