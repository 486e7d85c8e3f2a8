/*
 * Drives the sound component through bus messages and its static hooks, then judges it by the
 * mixer's voices, the recorded samples, the log and the preference store. The fixture clears
 * global state around each test, and its helpers create, step and destroy the component. Effects
 * are requested by a message or hook, while time and output advance only when a test steps frames.
 * A test that needs a second run stops the component and starts another without a reset, so the
 * in-memory store carries over.
 */
#include "services/SoundMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

#include <glm/vec3.hpp>

#include "frame/bus/Send.h"
#include "frame/bus/Singleton.h"
#include "frame/save/LocalSave.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "services/LocalAdLayer.h"
#include "support/TempAssetRoot.h"

namespace {

// One simulated frame at 60 fps, so a loop of 180 frames covers three seconds.
constexpr float kStep = 1.0f / 60.0f;

// Stands in for the audio device: takes a frame's worth each time and keeps it all.
class RecordingSink : public plat::AudioSink {
 public:
  // Holds a reference, so the vector must outlive the component that owns this sink.
  explicit RecordingSink(std::vector<std::int16_t>& out) : out_(out) {}
  // 22050 / 60 is 367.5, rounded up to whole frames.
  int FramesWanted() override { return 368; }  // a 60th of a second at 22050 Hz
  void Write(std::span<const std::int16_t> frames) override { out_.insert(out_.end(), frames.begin(), frames.end()); }

 private:
  std::vector<std::int16_t>& out_;
};

class SoundMgrTest : public ::testing::Test {
 protected:
  SoundMgrTest() { Reset(); }
  // The scene is cleared in the destructor body, while the members still exist, so a sink left in
  // a component does not outlive the vector it refers to.
  ~SoundMgrTest() override { Reset(); }

  // Also called inside loops to give each case a fresh start. The scene goes first, so components
  // are destroyed before the singletons they work with are reset. It does not empty the recorded
  // samples; tests that measure them clear the vector themselves.
  static void Reset() {
    plat::Scene::Current().Clear();
    ResetAllSingletonsForTests();
    plat::Time::ResetForTests();
    plat::PreferenceStore::Main().OpenInMemory();
  }

  SoundOptions Recorded() {
    SoundOptions o;
    o.output = std::make_unique<RecordingSink>(written);
    return o;
  }
  // The component does nothing until Init, so attaching alone is not enough. The returned
  // reference is valid until Stop or Reset destroys the object.
  static SoundMgr& Start(SoundOptions options) {
    plat::SceneObject* boot = plat::SceneObject::Create("Launch");
    SoundMgr* s = boot->AddComponent<SoundMgr>();
    s->Init(std::move(options));
    return *s;
  }
  static void Stop(SoundMgr& s) { plat::SceneObject::Destroy(&s.sceneObject()); }

  // Time moves first, so the pump works with this frame's step. The pump is static and may be
  // called when no component is current.
  static void Frame() {
    plat::Time::BeginFrame(kStep);
    SoundMgr::PumpCurrent();
  }

  // The effects sounding now.
  static std::set<Sfx> Sounding(const SoundMgr& s) {
    // Voices know only their clip index, so each is matched back to the effects that use that
    // clip. Music does not show up here: it is tracked apart from the voices.
    std::set<Sfx> out;
    for (const auto& v : s.mixer().Voices())
      for (int e = 0; e < static_cast<int>(Sfx::Count); ++e)
        if (s.ClipOf(static_cast<Sfx>(e)) == v.clip) out.insert(static_cast<Sfx>(e));
    return out;
  }

  static int Peak(const std::vector<std::int16_t>& s) {
    int p = 0;
    // Widening to int first keeps the lowest sample, -32768, representable once its sign is
    // dropped.
    for (std::int16_t x : s) p = std::max(p, std::abs(static_cast<int>(x)));
    return p;
  }

  plat::LogCapture log;
  std::vector<std::int16_t> written;
};

TEST_F(SoundMgrTest, EachMomentOnTheBusPlaysItsEffectWhenItHappens) {
  struct Case {
    SendType type;
    Payload payload;
    Sfx sfx;
    float delay;  // game seconds from the message to the sound
  };
  const std::vector<Case> cases = {
      {SendType::UpgradeIcome, {}, Sfx::IncomeUp, 0},
      {SendType::UnlockScene, {}, Sfx::Unlock, 0},
      {SendType::DeleCustomerTreat, {}, Sfx::Happy, 0},
      {SendType::MergeNeedle, {std::any(1), std::any(2)}, Sfx::Merge, SoundMgr::kMergeBurstDelay},
      {SendType::ShowFlyMoneyFx, {glm::vec3(0, 0, 0), 15}, Sfx::Coin, SoundMgr::kDefaultCoinFlightSeconds},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.type));
    Reset();
    SoundMgr& s = Start(Recorded());
    // An effect whose clip failed to load has index -1 and could not sound, so stop here rather
    // than fail later on timing.
    ASSERT_GE(s.ClipOf(c.sfx), 0);
    Send::SendMsg(c.type, c.payload);
    // Zero means the effect started inside SendMsg itself, and -1 means nothing has been heard
    // yet. If it stays -1 the lower bound below fails, so a silent effect cannot pass.
    float heardAt = Sounding(s).empty() ? -1.0f : 0.0f;
    std::set<Sfx> heard = Sounding(s);
    for (int f = 1; f <= 180; ++f) {
      Frame();
      const auto now = Sounding(s);
      if (heardAt < 0 && !now.empty()) heardAt = static_cast<float>(f) * kStep;
      heard.insert(now.begin(), now.end());
    }
    // Gathered over all 180 frames, so a second effect set off by the same message fails the case
    // as well.
    EXPECT_EQ(heard, std::set<Sfx>{c.sfx});
    EXPECT_GE(heardAt, c.delay - 1e-4f);
    // A delayed effect can start only on a frame boundary, so it may be up to one step late; the
    // small margin absorbs float error.
    EXPECT_LT(heardAt, c.delay + kStep + 1e-4f);
  }
}

TEST_F(SoundMgrTest, OtherMessagesAreSilent) {
  SoundMgr& s = Start(Recorded());
  Send::SendMsg(SendType::MoneyChange);
  Send::SendMsg(SendType::AddNeedle, {std::any(1), true});
  Send::SendMsg(SendType::ShowFlyMoney, {1, 5.0, 0.0005f});
  Send::SendMsg(SendType::SetHandSeate);
  Send::SendMsg(SendType::ChangeScnen, {2});
  Send::SendMsg(SendType::ShowFlyMoneyFx, {glm::vec3(0, 0, 0), 0});  // no coins fly, none clink
  for (int f = 0; f < 180; ++f) {
    Frame();
    EXPECT_TRUE(Sounding(s).empty()) << f;
  }
  // Counts starts, so it also catches a voice that began and ended between two looks at the set.
  EXPECT_EQ(s.mixer().voicesStarted(), 0);
}

// The treatment bonus: fifteen coins land together. They are heard as a short run of ticks,
// never more than the coin's voice limit at once, and the stream stays within full scale.
TEST_F(SoundMgrTest, CoinBurstIsAShortRunWithinFullScale) {
  SoundMgr& s = Start(Recorded());
  Send::SendMsg(SendType::ShowFlyMoneyFx, {glm::vec3(0, 0, 0), 15});
  int most = 0;
  for (int f = 0; f < 180; ++f) {
    Frame();
    most = std::max(most, s.mixer().ActiveVoices(s.ClipOf(Sfx::Coin)));
  }
  // Fifteen coins ask for fewer ticks than coins: the number started is capped.
  EXPECT_EQ(s.mixer().voicesStarted(), SoundMgr::kMaxCoinTicks);
  // At least two at once shows that the ticks overlap instead of queueing one after another.
  EXPECT_GE(most, 2);
  EXPECT_LE(most, 4);
  // The cast truncates, so one extra unit allows for a sample rounded up at the ceiling. The music
  // is in this stream too.
  EXPECT_LE(Peak(written), static_cast<int>(plat::Mixer::kCeiling * 32767.0f) + 1);
}

TEST_F(SoundMgrTest, ButtonClicksAndGrantedRewardsSoundThroughTheirHooks) {
  SoundMgr& s = Start(Recorded());
  const auto click = SoundMgr::ClickObserver();
  click();
  EXPECT_EQ(Sounding(s), std::set<Sfx>{Sfx::Tap});

  // The wrapper takes ownership of the inner layer and adds the sound on the way to the reward
  // callback.
  auto layer = SoundMgr::WithRewardSound(std::make_unique<LocalAdLayer>(LocalAdLayer::Mode::Ready));
  int rewards = 0;
  std::set<Sfx> whenGranted;
  layer->ShowRewardAD("DoubleSpeed", [&] {
    ++rewards;
    // Read inside the callback, which shows that the effect has already started when the reward is
    // granted.
    whenGranted = Sounding(s);
  }, {});
  EXPECT_TRUE(layer->IsPlayingAD());
  // Only the layer is stepped, not the mixer. The earlier tap may therefore still be listed, which
  // is why the check below asks for membership and not for an equal set.
  for (int f = 0; f < 300; ++f) {
    plat::Time::BeginFrame(kStep);
    layer->Update();
  }
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(whenGranted.count(Sfx::AdReward));

  // With the component gone the hooks do nothing, and the reward still arrives.
  Stop(s);
  click();
  layer->ShowRewardAD("Money", [&] { ++rewards; }, {});
  for (int f = 0; f < 300; ++f) {
    plat::Time::BeginFrame(kStep);
    layer->Update();
  }
  EXPECT_EQ(rewards, 2);
}

TEST_F(SoundMgrTest, MuteSilencesEverythingAndIsKeptInTheStore) {
  SoundMgr& s = Start(Recorded());
  EXPECT_FALSE(s.IsMuted());
  for (int f = 0; f < 30; ++f) Frame();
  EXPECT_GT(Peak(written), 0);  // the music

  s.ToggleMute();
  EXPECT_TRUE(s.IsMuted());
  // The fallback is the opposite of the expected value, so the check passes only if the key was
  // really written. The same is done after unmuting below.
  EXPECT_TRUE(LocalSave::GetBool(SoundMgr::SoundMutedName, false));
  written.clear();
  Send::SendMsg(SendType::UpgradeIcome);
  Send::SendMsg(SendType::ShowFlyMoneyFx, {glm::vec3(0, 0, 0), 15});
  s.OnButtonClick();
  for (int f = 0; f < 120; ++f) Frame();
  // Muting does not stop the stream: frames keep reaching the sink, all of them zero, and
  // requested effects start no voice.
  EXPECT_FALSE(written.empty());
  EXPECT_EQ(Peak(written), 0);
  EXPECT_EQ(s.mixer().voicesStarted(), 0);

  // The next run starts muted.
  Stop(s);
  SoundMgr& again = Start(Recorded());
  EXPECT_TRUE(again.IsMuted());
  again.ToggleMute();
  EXPECT_FALSE(LocalSave::GetBool(SoundMgr::SoundMutedName, true));
  written.clear();
  for (int f = 0; f < 30; ++f) Frame();
  EXPECT_GT(Peak(written), 0);
}

// The settings' two switches: each silences only its own kind, and the next run keeps them.
TEST_F(SoundMgrTest, EffectsAndMusicSwitchApartAndAreKept) {
  struct Case {
    bool effects, music;
  };
  for (const Case c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
    SCOPED_TRACE(testing::Message() << "effects " << c.effects << " music " << c.music);
    Reset();
    // The first run sets the switches and the second only reads them back from the store, so both
    // must behave alike.
    for (int run = 0; run < 2; ++run) {
      SoundMgr& s = Start(Recorded());
      if (run == 0) {
        s.SetEffectsOn(c.effects);
        s.SetMusicOn(c.music);
      }
      EXPECT_EQ(s.EffectsOn(), c.effects);
      EXPECT_EQ(s.MusicOn(), c.music);
      written.clear();
      Send::SendMsg(SendType::UpgradeIcome);
      s.OnButtonClick();
      // Checked before a frame is stepped, since these two effects start at once when requested.
      EXPECT_EQ(Sounding(s).count(Sfx::IncomeUp), c.effects ? 1u : 0u);
      EXPECT_EQ(Sounding(s).count(Sfx::Tap), c.effects ? 1u : 0u);
      EXPECT_EQ(s.mixer().music() >= 0, c.music);
      for (int f = 0; f < 30; ++f) Frame();
      // Half a second of output has signal if either kind is on, and is flat only with both off.
      EXPECT_EQ(Peak(written) > 0, c.effects || c.music);
      Stop(s);
    }
  }
}

// --mute is for this run: silent, and the stored choice stays as the player left it.
TEST_F(SoundMgrTest, MuteFlagDoesNotTouchTheStore) {
  SoundOptions o = Recorded();
  o.mute = true;
  SoundMgr& s = Start(std::move(o));
  EXPECT_TRUE(s.IsMuted());
  for (int f = 0; f < 30; ++f) Frame();
  EXPECT_EQ(Peak(written), 0);
  // The flag makes IsMuted true without creating the key, so a later start without it finds no
  // stored mute.
  EXPECT_FALSE(LocalSave::HasKey(SoundMgr::SoundMutedName));
}

TEST_F(SoundMgrTest, HeadlessIsSilentWithOneInfoLine) {
  SoundOptions o;
  o.noDevice = true;
  SoundMgr& s = Start(std::move(o));
  EXPECT_FALSE(s.hasDevice());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, plat::LogLevel::Info);
  EXPECT_NE(log.Lines()[0].text.find("no audio device"), std::string::npos) << log.Lines()[0].text;
  // The clip still has a valid index although its samples are released, so voices can be timed
  // without audio data.
  EXPECT_EQ(s.mixer().Clip(s.ClipOf(Sfx::Coin)).samples.capacity(), 0u) << "samples kept that nobody hears";

  // Nothing is heard, but the effects still start and end on time.
  Send::SendMsg(SendType::UpgradeIcome);
  EXPECT_EQ(Sounding(s), std::set<Sfx>{Sfx::IncomeUp});
  // One second is longer than this effect, so its voice must have ended by then even with no sink
  // asking for frames.
  for (int f = 0; f < 60; ++f) Frame();
  EXPECT_TRUE(Sounding(s).empty());
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(SoundMgrTest, MissingOrBrokenSoundsAreLoggedAndTheRestPlays) {
  TempAssetRoot root;
  // The RIFF and WAVE tags sit where a header needs them, so loading gets past the header and
  // fails at the missing fmt chunk. The next file already fails at the header.
  root.Write("sounds/coin.wav", "RIFF....WAVEjunk");
  root.Write("sounds/happy.wav", std::string(R"(not a sound)"));
  // One good file: the shipped tap.
  std::ifstream in(std::string(CLINIC_ASSETS_DIR) + "/sounds/tap.wav", std::ios::binary);
  // Copied as raw bytes from the real assets directory, so one effect loads while the others fail.
  root.Write("sounds/tap.wav", std::string(std::istreambuf_iterator<char>(in), {}));

  SoundOptions o;
  o.noDevice = true;
  SoundMgr& s = Start(std::move(o));
  EXPECT_EQ(log.Count(plat::LogLevel::Error), 8);  // all but the tap, the music included
  EXPECT_TRUE(log.Contains(plat::LogLevel::Error, "sounds/coin.wav: no fmt chunk"));
  EXPECT_TRUE(log.Contains(plat::LogLevel::Error, "sounds/happy.wav: not a WAV file"));
  EXPECT_TRUE(log.Contains(plat::LogLevel::Error, "sounds/music_loop.wav: no such file"));
  EXPECT_EQ(s.ClipOf(Sfx::Coin), -1);

  Send::SendMsg(SendType::ShowFlyMoneyFx, {glm::vec3(0, 0, 0), 15});
  Send::SendMsg(SendType::DeleCustomerTreat);
  for (int f = 0; f < 120; ++f) Frame();
  // A request for an effect without a clip is dropped and does not start an empty voice.
  EXPECT_EQ(s.mixer().voicesStarted(), 0);
  s.OnButtonClick();
  EXPECT_EQ(Sounding(s), std::set<Sfx>{Sfx::Tap});
}

TEST_F(SoundMgrTest, DestroyedComponentLeavesTheBus) {
  SoundMgr& s = Start(Recorded());
  EXPECT_EQ(SoundMgr::Current(), &s);
  Stop(s);
  EXPECT_EQ(SoundMgr::Current(), nullptr);
  // With no component left, sending and stepping must still run through without a listener.
  Send::SendMsg(SendType::UpgradeIcome);
  Send::SendMsg(SendType::ShowFlyMoneyFx, {glm::vec3(0, 0, 0), 15});
  for (int f = 0; f < 10; ++f) Frame();
  EXPECT_EQ(Send::Instance().HandlerCount(SendType::UpgradeIcome), 0u);
}

// Attached but never initialised (the boot attaches it before the app configures it): inert.
TEST_F(SoundMgrTest, UninitialisedComponentDoesNothing) {
  plat::SceneObject* boot = plat::SceneObject::Create("Launch");
  SoundMgr* s = boot->AddComponent<SoundMgr>();
  // Init, not attaching, makes a component current and subscribes it to the bus.
  EXPECT_EQ(SoundMgr::Current(), nullptr);
  s->Play(Sfx::Coin);
  s->Pump();
  EXPECT_EQ(s->mixer().voicesStarted(), 0);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(Send::Instance().HandlerCount(SendType::UpgradeIcome), 0u);
}

}  // namespace
