#include "platform/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#endif

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/log/Log.h"

namespace plat {

struct AudioDevice::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  ALuint source = 0;
  std::vector<ALuint> buffers;      // all of them
  std::vector<ALuint> free;         // not queued now
  std::vector<int> queuedFrames;    // frames per queued buffer, oldest first
  int queued = 0;
  int rate = 0;
  int target = 0;      // frames to keep queued
  int baseTarget = 0;  // what it starts with and comes back to
  int calm = 0;        // frames written since the last gap (or the last step back)
  int underruns = 0;
  bool lost = false;
  std::string name;

  ~Impl() {
    if (context) {
      alcMakeContextCurrent(context);
      if (source) {
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(1, &source);
      }
      if (!buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }

  void Reclaim() {
    ALint done = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &done);
    while (done-- > 0 && !queuedFrames.empty()) {
      ALuint b = 0;
      alSourceUnqueueBuffers(source, 1, &b);
      free.push_back(b);
      queued -= queuedFrames.front();
      queuedFrames.erase(queuedFrames.begin());
    }
  }
};

namespace {

#ifndef __EMSCRIPTEN__
bool Exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(p, ec);
}

bool HasAlsaPlayback() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev/snd", ec)) {
    const std::string n = e.path().filename().string();
    if (n.rfind("pcmC", 0) == 0 && !n.empty() && n.back() == 'p') return true;
  }
  return false;
}

// OpenAL Soft tries each of its back ends in turn, and some of them talk on stderr or wait on a
// server when there is nothing to find. So it only gets the ones that can work here: a sound
// server's socket, or a sound card. A list the user set in ALSOFT_DRIVERS is kept as it is.
bool ChooseDrivers(std::string& whyNot) {
  setenv("ALSOFT_LOGLEVEL", "0", 0);  // failures reach the game's log as one line of ours
  if (const char* user = std::getenv("ALSOFT_DRIVERS"); user && *user) return true;
  std::string drivers;
  const char* server = std::getenv("PULSE_SERVER");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if ((server && *server) || (runtime && *runtime && Exists(std::filesystem::path(runtime) / "pulse" / "native")) ||
      Exists("/run/pulse/native") || Exists("/var/run/pulse/native"))
    drivers = "pulse";
  if (HasAlsaPlayback()) drivers += drivers.empty() ? "alsa" : ",alsa";
  if (Exists("/dev/dsp")) drivers += drivers.empty() ? "oss" : ",oss";
  if (drivers.empty()) {
    whyNot = "no sound server or sound card found";
    return false;
  }
  setenv("ALSOFT_DRIVERS", drivers.c_str(), 1);
  return true;
}

// A sound server that accepts the connection and then never answers would hold the game at
// start; the device is opened on a helper thread and given up after the timeout (the thread
// closes it if it ever comes back).
ALCdevice* OpenWithTimeout(std::string& whyNot) {
  struct Wait {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    bool abandoned = false;
    ALCdevice* device = nullptr;
  };
  auto wait = std::make_shared<Wait>();
  try {
    std::thread([wait] {
      ALCdevice* d = alcOpenDevice(nullptr);
      std::lock_guard<std::mutex> lock(wait->m);
      if (wait->abandoned) {
        if (d) alcCloseDevice(d);
        return;
      }
      wait->device = d;
      wait->done = true;
      wait->cv.notify_all();
    }).detach();
  } catch (const std::exception&) {
    return alcOpenDevice(nullptr);  // no threads: open in place
  }
  std::unique_lock<std::mutex> lock(wait->m);
  const auto timeout = std::chrono::duration<double>(AudioDevice::kOpenTimeoutSeconds);
  if (!wait->cv.wait_for(lock, timeout, [&] { return wait->done; })) {
    wait->abandoned = true;
    whyNot = "the audio device did not answer within 2 s";
    return nullptr;
  }
  if (!wait->device) whyNot = "the audio device could not be opened";
  return wait->device;
}
#endif

}  // namespace

AudioDevice::AudioDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AudioDevice::~AudioDevice() = default;

std::unique_ptr<AudioDevice> AudioDevice::Open(int sampleRate, std::string& whyNot) {
  whyNot.clear();
  auto impl = std::make_unique<Impl>();
#ifdef __EMSCRIPTEN__
  impl->device = alcOpenDevice(nullptr);
  if (!impl->device) whyNot = "the browser has no audio output";
#else
  if (!ChooseDrivers(whyNot)) return nullptr;
  impl->device = OpenWithTimeout(whyNot);
#endif
  if (!impl->device) return nullptr;

  impl->context = alcCreateContext(impl->device, nullptr);
  if (!impl->context || !alcMakeContextCurrent(impl->context)) {
    whyNot = "the audio device gave no playback context";
    return nullptr;
  }
  alGetError();
  alGenSources(1, &impl->source);
  impl->buffers.resize(kBuffers);
  alGenBuffers(kBuffers, impl->buffers.data());
  if (alGetError() != AL_NO_ERROR) {
    impl->source = 0;
    impl->buffers.clear();
    whyNot = "the audio device refused a source or its buffers";
    return nullptr;
  }
  // The stream is mixed already: no 3D placement, no extra gain.
  alSourcei(impl->source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(impl->source, AL_POSITION, 0, 0, 0);
  alSourcef(impl->source, AL_GAIN, 1.0f);
  impl->free = impl->buffers;
  impl->rate = sampleRate;
  impl->target = impl->baseTarget = static_cast<int>(sampleRate * kTargetSeconds);
  const ALCchar* name = alcGetString(impl->device, ALC_DEVICE_SPECIFIER);
  impl->name = name ? name : "audio device";
  return std::unique_ptr<AudioDevice>(new AudioDevice(std::move(impl)));
}

int AudioDevice::FramesWanted() {
  Impl& d = *impl_;
  if (d.lost) return 0;
#ifdef ALC_CONNECTED
  ALCint connected = 1;
  alcGetIntegerv(d.device, ALC_CONNECTED, 1, &connected);
  if (!connected) {
    d.lost = true;
    Log::Warning("Sound: the audio device went away; sound is off");
    return 0;
  }
#endif
  d.Reclaim();
  const int missing = d.target - d.queued;
  if (missing <= 0) return 0;
  const int chunks = std::min<int>((missing + kChunkFrames - 1) / kChunkFrames, static_cast<int>(d.free.size()));
  return chunks * kChunkFrames;
}

void AudioDevice::Write(std::span<const std::int16_t> frames) {
  Impl& d = *impl_;
  if (d.lost) return;
  for (std::size_t at = 0; at < frames.size() && !d.free.empty(); at += kChunkFrames) {
    const std::size_t n = std::min<std::size_t>(kChunkFrames, frames.size() - at);
    const ALuint b = d.free.back();
    d.free.pop_back();
    alBufferData(b, AL_FORMAT_MONO16, frames.data() + at, static_cast<ALsizei>(n * sizeof(std::int16_t)), d.rate);
    alSourceQueueBuffers(d.source, 1, &b);
    d.queuedFrames.push_back(static_cast<int>(n));
    d.queued += static_cast<int>(n);
  }
  ALint state = AL_STOPPED;
  alGetSourcei(d.source, AL_SOURCE_STATE, &state);
  if (state != AL_PLAYING && d.queued > 0) {
    if (state == AL_STOPPED) {
      // It had played: the queue ran dry, so frames come further apart than the buffer lasts.
      // Keep 50 ms more ahead (more latency, no more gaps), within the buffers there are.
      ++d.underruns;
      d.target = std::min(d.target + d.rate / 20, (kBuffers - 1) * kChunkFrames);
      d.calm = 0;
    }
    alSourcePlay(d.source);
  }
  // After ten seconds without a gap, give 50 ms of that latency back: one stall (loading, a
  // dragged window) does not slow every tap for the rest of the session.
  d.calm += static_cast<int>(frames.size());
  if (d.calm >= d.rate * 10 && d.target > d.baseTarget) {
    d.target = std::max(d.baseTarget, d.target - d.rate / 20);
    d.calm = 0;
  }
}

const std::string& AudioDevice::name() const { return impl_->name; }
int AudioDevice::sampleRate() const { return impl_->rate; }
int AudioDevice::underruns() const { return impl_->underruns; }

}  // namespace plat
