// Cost of the sound per frame: mixing a 60th of a second (368 frames at 22050 Hz) with the
// shipped sounds, from music alone to a full coin burst with other effects over it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/WavReader.h"
#include "platform/resources/Resources.h"

namespace {

constexpr std::size_t kFrameOf60 = 368;

struct Bank {
  plat::Mixer mixer{22050};
  int music = -1, coin = -1, merge = -1, needle = -1;
  Bank() {
    plat::Resources::SetRoot(CLINIC_ASSETS_DIR);
    music = mixer.AddClip(*plat::WavReader::Load("sounds/music_loop").clip);
    coin = mixer.AddClip(*plat::WavReader::Load("sounds/coin").clip, {0.55f, 4});
    merge = mixer.AddClip(*plat::WavReader::Load("sounds/merge").clip, {0.8f, 1});
    needle = mixer.AddClip(*plat::WavReader::Load("sounds/needle_in").clip, {0.8f, 3});
    mixer.PlayMusic(music, 0.4f);
  }
};

void BM_MixFrame(benchmark::State& state) {
  Bank bank;
  const int effects = static_cast<int>(state.range(0));
  std::vector<std::int16_t> out(kFrameOf60);
  long frame = 0;
  for (auto _ : state) {
    // Keep `effects` voices sounding: restart them as they end.
    if (frame++ % 8 == 0)
      for (int i = static_cast<int>(bank.mixer.Voices().size()); i < effects; ++i)
        bank.mixer.Play(i % 3 == 0 ? bank.merge : i % 3 == 1 ? bank.needle : bank.coin);
    bank.mixer.Mix(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kFrameOf60));
}
BENCHMARK(BM_MixFrame)->Arg(0)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

// Headless runs advance the voices without mixing.
void BM_SkipFrame(benchmark::State& state) {
  Bank bank;
  for (auto _ : state) {
    if (bank.mixer.Voices().empty())
      for (int i = 0; i < 8; ++i) bank.mixer.Play(bank.coin);
    bank.mixer.Skip(kFrameOf60);
  }
}
BENCHMARK(BM_SkipFrame)->Unit(benchmark::kNanosecond);

void BM_LoadAllSounds(benchmark::State& state) {
  plat::Resources::SetRoot(CLINIC_ASSETS_DIR);
  const char* names[] = {"sounds/tap",    "sounds/needle_in", "sounds/coin",      "sounds/merge",     "sounds/income_up",
                         "sounds/unlock", "sounds/happy",     "sounds/ad_reward", "sounds/music_loop"};
  for (auto _ : state)
    for (const char* n : names) benchmark::DoNotOptimize(plat::WavReader::Load(n).clip->samples.size());
}
BENCHMARK(BM_LoadAllSounds)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
