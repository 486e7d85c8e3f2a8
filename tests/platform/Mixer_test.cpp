#include "platform/audio/Mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using plat::Mixer;
using plat::SoundClip;

constexpr int kRate = 22050;

// A coin-like ping: a sine with a soft attack and a ringing decay, peaking near `peak`.
SoundClip Ping(float peak, float seconds = 0.3f) {
  SoundClip c;
  c.name = "ping";
  c.sampleRate = kRate;
  const int n = static_cast<int>(seconds * kRate);
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float env = std::min(1.0f, t / 0.002f) * std::exp(-t / 0.08f);
    c.samples.push_back(peak * env * std::sin(2.0f * 3.14159265f * 1318.5f * t));
  }
  return c;
}

std::vector<float> MixSeconds(Mixer& m, float seconds) {
  std::vector<float> out(static_cast<std::size_t>(seconds * kRate));
  m.MixFloat(out);
  return out;
}

float Peak(const std::vector<float>& s) {
  float p = 0;
  for (float x : s) p = std::max(p, std::fabs(x));
  return p;
}

float Rms(const std::vector<float>& s) {
  double sum = 0;
  for (float x : s) sum += static_cast<double>(x) * x;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

// Fifteen coins at once (the treatment bonus), or in a quick run: never a sample past full
// scale, whatever the voices add up to.
TEST(Mixer, FifteenCoinBurstNeverPassesFullScale) {
  for (int spacingFrames : {0, 220}) {
    SCOPED_TRACE(spacingFrames);
    Mixer m(kRate);
    const int coin = m.AddClip(Ping(0.95f), {1.0f, 4});
    std::vector<std::int16_t> out;
    for (int i = 0; i < 15; ++i) {
      ASSERT_TRUE(m.Play(coin, 1.0f, 1.0f + 0.01f * static_cast<float>(i % 5)));
      EXPECT_LE(m.ActiveVoices(coin), 4);
      std::vector<std::int16_t> block(static_cast<std::size_t>(spacingFrames));
      m.Mix(block);
      out.insert(out.end(), block.begin(), block.end());
    }
    std::vector<std::int16_t> tail(kRate / 2);
    m.Mix(tail);
    out.insert(out.end(), tail.begin(), tail.end());

    const int ceiling = static_cast<int>(std::ceil(Mixer::kCeiling * 32767.0f));
    int peak = 0, run = 0, longestRun = 0;
    for (std::int16_t s : out) {
      const int a = std::abs(static_cast<int>(s));
      peak = std::max(peak, a);
      run = a >= ceiling * 995 / 1000 ? run + 1 : 0;
      longestRun = std::max(longestRun, run);
    }
    EXPECT_GT(peak, 10000);  // it did sound
    EXPECT_LE(peak, ceiling);
    // Limited, not clipped: peaks keep their shape instead of being flattened at the ceiling.
    EXPECT_LE(longestRun, 2);
    EXPECT_TRUE(m.Voices().empty());
  }
}

// Ten coins are not heard as ten times one coin: the voice limit and the ducking keep the burst
// within twice the level of a single coin (four voices in phase at 1/sqrt(4) each).
TEST(Mixer, BurstLevelStaysNearOneVoice) {
  Mixer single(kRate), burst(kRate);
  const int a = single.AddClip(Ping(0.1f), {1.0f, 4});
  const int b = burst.AddClip(Ping(0.1f), {1.0f, 4});
  single.Play(a);
  for (int i = 0; i < 15; ++i) burst.Play(b);
  const auto one = MixSeconds(single, 0.3f);
  const auto many = MixSeconds(burst, 0.3f);
  EXPECT_LE(Rms(many), 2.05f * Rms(one));
  EXPECT_LE(Peak(many), 2.05f * Peak(one));
  EXPECT_GT(Rms(many), Rms(one));
}

// A lone quiet voice passes untouched: the limiter and the ducking only act when needed.
TEST(Mixer, QuietVoicePassesUnchanged) {
  Mixer m(kRate);
  const SoundClip clip = Ping(0.4f, 0.1f);
  const int id = m.AddClip(clip, {0.5f, 4});
  m.Play(id, 0.8f);
  const auto out = MixSeconds(m, 0.1f);
  constexpr std::size_t late = Mixer::kLookAhead - 1;
  ASSERT_EQ(out.size(), clip.samples.size());
  for (std::size_t i = 0; i < late; ++i) ASSERT_EQ(out[i], 0.0f);
  for (std::size_t i = late; i < out.size(); ++i) ASSERT_NEAR(out[i], clip.samples[i - late] * 0.4f, 1e-6f) << i;
  EXPECT_FLOAT_EQ(m.limiterGain(), 1.0f);
}

// Pushing out a voice at the limit fades it instead of cutting it: no click.
TEST(Mixer, StolenVoiceFadesOut) {
  SoundClip swell;
  swell.sampleRate = kRate;
  for (int i = 0; i < kRate; ++i) swell.samples.push_back(0.4f * std::min(1.0f, static_cast<float>(i) / 200.0f));
  Mixer m(kRate);
  const int id = m.AddClip(swell, {1.0f, 1});
  m.Play(id);
  MixSeconds(m, 0.05f);  // the first voice now holds at 0.4
  m.Play(id);
  ASSERT_EQ(m.Voices().size(), 2u);
  EXPECT_TRUE(m.Voices()[0].fading);
  const auto out = MixSeconds(m, 0.05f);
  float step = 0;
  for (std::size_t i = 1; i < out.size(); ++i) step = std::max(step, std::fabs(out[i] - out[i - 1]));
  EXPECT_LT(step, 0.02f);
  EXPECT_EQ(m.Voices().size(), 1u);
  EXPECT_EQ(m.ActiveVoices(id), 1);
}

TEST(Mixer, MutedIsSilentRefusesVoicesAndResumesTheMusic) {
  Mixer m(kRate);
  const int music = m.AddClip(Ping(0.3f, 1.0f));
  const int coin = m.AddClip(Ping(0.5f));
  m.PlayMusic(music, 0.5f);
  m.Play(coin);
  m.SetMuted(true);
  EXPECT_TRUE(m.Voices().empty());
  EXPECT_FALSE(m.Play(coin));
  std::vector<std::int16_t> out(kRate / 2);
  m.Mix(out);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::int16_t s) { return s == 0; }));

  m.SetMuted(false);
  EXPECT_GT(Peak(MixSeconds(m, 0.2f)), 0.05f);
  EXPECT_TRUE(m.Play(coin));
}

// Without a device the voices are skipped forward instead of mixed; they must end up exactly
// where mixing would have left them, music included.
TEST(Mixer, SkipMatchesMixing) {
  auto build = [](Mixer& m) {
    const int music = m.AddClip(Ping(0.2f, 0.5f));
    const int coin = m.AddClip(Ping(0.5f), {1.0f, 2});
    m.PlayMusic(music, 0.5f);
    m.Play(coin);
    m.Play(coin, 1.0f, 2.0f);  // twice as fast: ends after half the clip
    MixSeconds(m, 0.01f);
    m.Play(coin);  // pushes the first out: it fades
  };
  Mixer mixed(kRate), skipped(kRate);
  build(mixed);
  build(skipped);
  MixSeconds(mixed, 0.17f);
  skipped.Skip(static_cast<std::size_t>(0.17f * kRate));
  ASSERT_EQ(mixed.Voices().size(), skipped.Voices().size());
  for (std::size_t i = 0; i < mixed.Voices().size(); ++i)
    EXPECT_DOUBLE_EQ(mixed.Voices()[i].position, skipped.Voices()[i].position);
  const auto a = MixSeconds(mixed, 0.5f);
  const auto b = MixSeconds(skipped, 0.5f);
  // The limiter's short delay line held what came before; from there on the streams agree.
  for (std::size_t i = Mixer::kLookAhead; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 1e-6f) << i;
}

// With no device the samples go, clips added before or after: voices and the music keep the
// times the full clips would give them, and what is mixed is silence.
TEST(Mixer, DroppedSamplesKeepTheVoicesTimes) {
  auto build = [](Mixer& m, bool drop) {
    const int music = m.AddClip(Ping(0.2f, 0.5f));
    if (drop) m.DropSamples();
    const int coin = m.AddClip(Ping(0.5f), {1.0f, 2});
    m.PlayMusic(music, 0.5f);
    EXPECT_TRUE(m.Play(coin));
    m.Play(coin, 1.0f, 2.0f);
    return coin;
  };
  Mixer full(kRate), dropped(kRate);
  build(full, false);
  const int coin = build(dropped, true);
  EXPECT_EQ(dropped.Clip(coin).samples.capacity(), 0u);
  EXPECT_EQ(dropped.Clip(0).samples.capacity(), 0u) << "the memory is kept";
  for (const float seconds : {0.01f, 0.15f, 0.2f}) {  // past the fast voice's end, then the other's
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    full.Skip(frames);
    const auto out = MixSeconds(dropped, seconds);
    EXPECT_EQ(Peak(out), 0.0f);
    ASSERT_EQ(full.Voices().size(), dropped.Voices().size()) << seconds;
    for (std::size_t i = 0; i < full.Voices().size(); ++i)
      EXPECT_DOUBLE_EQ(full.Voices()[i].position, dropped.Voices()[i].position);
  }
  EXPECT_TRUE(dropped.Voices().empty());
  EXPECT_EQ(dropped.music(), 0);
}

TEST(Mixer, MusicLoopsWithoutAGap) {
  SoundClip loop;
  loop.sampleRate = kRate;
  for (int i = 0; i < 1000; ++i) loop.samples.push_back(0.3f * std::sin(2.0f * 3.14159265f * 5.0f * i / 1000.0f));
  Mixer m(kRate);
  m.PlayMusic(m.AddClip(loop), 1.0f);
  const auto out = MixSeconds(m, 3000.0f / kRate);
  for (std::size_t i = Mixer::kLookAhead; i + 1000 < out.size(); ++i) ASSERT_NEAR(out[i], out[i + 1000], 1e-6f) << i;
}

TEST(Mixer, ClipsAtAnotherRateAreResampled) {
  Mixer m(kRate);
  SoundClip c = Ping(0.5f, 0.2f);
  c.sampleRate = 44100;  // the same samples now last half as long
  const int id = m.AddClip(c);
  EXPECT_EQ(m.Clip(id).sampleRate, kRate);
  EXPECT_NEAR(static_cast<double>(m.Clip(id).samples.size()), c.samples.size() / 2.0, 1.0);
  EXPECT_FALSE(m.Play(99));
  EXPECT_FALSE(m.Play(-1));
}

}  // namespace
