#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/audio/AudioSink.h"

namespace plat {

// The sound card, through OpenAL (OpenAL Soft on the desktop, the browser's own in a page).
// It plays one mono 16-bit stream from a queue of short buffers that the frame keeps about
// kTargetSeconds ahead; no thread of ours is involved once it is open.
class AudioDevice : public AudioSink {
 public:
  static constexpr int kChunkFrames = 512;
  static constexpr int kBuffers = 12;
  static constexpr double kTargetSeconds = 0.1;
  static constexpr double kOpenTimeoutSeconds = 2.0;

  // The default output, or nothing with `whyNot` saying why (no sound server or card, the
  // device refused, or it did not answer within kOpenTimeoutSeconds). Never blocks longer.
  static std::unique_ptr<AudioDevice> Open(int sampleRate, std::string& whyNot);
  ~AudioDevice() override;
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  int FramesWanted() override;
  void Write(std::span<const std::int16_t> frames) override;

  const std::string& name() const;
  int sampleRate() const;
  // Times the queue ran dry and playback had to be restarted (a very long frame); each one
  // raises the amount kept ahead by 50 ms, up to what the buffers hold, and every ten seconds
  // without one lowers it again by 50 ms, down to kTargetSeconds.
  int underruns() const;

 private:
  struct Impl;
  explicit AudioDevice(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
