#pragma once
#include <cstdint>
#include <span>

namespace plat {

// Where a mixed mono 16-bit stream goes: the audio device, or a recorder in tests.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // How many frames it can take now to stay about its target amount of buffered audio ahead.
  virtual int FramesWanted() = 0;
  virtual void Write(std::span<const std::int16_t> frames) = 0;
};

}  // namespace plat
