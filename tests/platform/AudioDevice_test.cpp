#include "platform/audio/AudioDevice.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using plat::AudioDevice;

bool MachineHasSound() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (std::getenv("PULSE_SERVER") || (runtime && fs::exists(fs::path(runtime) / "pulse" / "native", ec))) return true;
  return fs::exists("/dev/snd", ec) || fs::exists("/dev/dsp", ec) || fs::exists("/run/pulse/native", ec);
}

// A machine with no sound server and no card (CI, a container) gets a reason at once, and
// OpenAL is not even asked (it would print its own complaints and try every back end).
TEST(AudioDevice, NoServerNoCardIsAReasonNotAnError) {
  if (MachineHasSound()) GTEST_SKIP() << "this machine has sound";
  unsetenv("ALSOFT_DRIVERS");
  std::string why;
  EXPECT_EQ(AudioDevice::Open(22050, why), nullptr);
  EXPECT_EQ(why, "no sound server or sound card found");
}

// The whole streaming path through OpenAL Soft's null back end (it plays into nothing, in real
// time): the queue is topped up to its target and no further.
TEST(AudioDevice, StreamsThroughOpenAl) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  std::string why;
  auto dev = AudioDevice::Open(22050, why);
  ASSERT_NE(dev, nullptr) << why;
  EXPECT_TRUE(why.empty());
  EXPECT_FALSE(dev->name().empty());

  const int target = static_cast<int>(22050 * AudioDevice::kTargetSeconds);
  const int wanted = dev->FramesWanted();
  EXPECT_GE(wanted, target);
  EXPECT_LT(wanted, target + AudioDevice::kChunkFrames);
  EXPECT_EQ(wanted % AudioDevice::kChunkFrames, 0);

  std::vector<std::int16_t> frames(static_cast<std::size_t>(wanted), 1000);
  dev->Write(frames);
  // More than it has buffers for is dropped, not overrun; a full queue (over half a second,
  // far beyond the target) wants nothing.
  std::vector<std::int16_t> flood(AudioDevice::kChunkFrames * (AudioDevice::kBuffers + 4), 0);
  dev->Write(flood);
  EXPECT_EQ(dev->FramesWanted(), 0);
  EXPECT_EQ(dev->underruns(), 0);
  dev.reset();
  unsetenv("ALSOFT_DRIVERS");
}

}  // namespace
