/*
 * Checks that ResetWorldForTests runs the registered resets in stage order and returns the
 * platform's global state to its defaults. The first test records the order in g_ran; the second
 * changes one piece of state after another, resets, and reads them back. Both work on process-wide
 * state, so the order of calls inside them matters.
 */
#include "platform/core/WorldReset.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"
#include "platform/loop/FrameLoop.h"
#include "platform/loop/ProcessSettings.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderStore.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/tween/Tweens.h"

namespace {
std::vector<std::string> g_ran;

class Marker : public plat::Component {};
}  // namespace

TEST(WorldReset, RunsStageByStageWhateverTheRegistrationOrderAndEachResetOnce) {
  plat::RegisterReset(plat::ResetStage::Settings, [] { g_ran.push_back("settings"); });
  plat::RegisterReset(plat::ResetStage::Objects, [] { g_ran.push_back("objects"); });
  plat::RegisterReset(plat::ResetStage::Singletons, [] { g_ran.push_back("singletons"); });
  // Both registrations pass the same function value, which must run once. A second lambda with the
  // same text would be a different function.
  const plat::ResetFn twice = [] { g_ran.push_back("motion"); };
  plat::RegisterReset(plat::ResetStage::Motion, twice);
  plat::RegisterReset(plat::ResetStage::Motion, twice);
  g_ran.clear();
  plat::ResetWorldForTests();
  EXPECT_EQ(g_ran, (std::vector<std::string>{"objects", "motion", "singletons", "settings"}));
}

// Every piece of platform state comes back as a fresh process has it.
TEST(WorldReset, BringsEveryPlatformPieceBack) {
  // Drawn right after a reset, so it is the generator's first value, which the last check expects
  // to see again.
  const std::uint64_t firstDraw = [] {
    plat::ResetWorldForTests();
    return plat::Random::Next();
  }();
  plat::SceneObject* o = plat::SceneObject::Create("left over");
  plat::Tween::Move(o, {1, 2, 3}, 10);
  int phases = 0;
  plat::FrameLoop::AddLatePhase([&phases] { ++phases; });
  plat::ComponentRegistry::Main().Register<Marker>("Marker");
  // The id is kept to show that it no longer finds a mesh after the reset.
  const plat::MeshId mesh = plat::RenderStore::Main().AddMesh(std::make_shared<plat::MeshData>());
  plat::Camera::SetScreenAspect(2);
  plat::Resources::SetRoot("/nowhere");
  plat::PreferenceStore::Main().SetInt("k", 1);
  plat::Time::SetTimeScale(0.5f);
  plat::Time::BeginFrame(0.1f);
  plat::ProcessSettings::SetVSyncInterval(1);
  plat::Log::SetLevel(plat::LogLevel::Off);
  plat::Random::Next();

  plat::ResetWorldForTests();
  EXPECT_EQ(plat::Scene::Current().rootCount(), 0u);
  EXPECT_EQ(plat::Tweens::activeCount(), 0u);
  // A late phase that survived the reset would be counted by this frame.
  plat::FrameLoop::RunFrame(0.1f);
  EXPECT_EQ(phases, 0);
  EXPECT_FALSE(plat::ComponentRegistry::Main().Has("Marker"));
  EXPECT_EQ(plat::RenderStore::Main().Mesh(mesh), nullptr);
  EXPECT_FLOAT_EQ(plat::Camera::ScreenAspect(), 450.0f / 800.0f);
  EXPECT_EQ(plat::Resources::Root(), CLINIC_ASSETS_DIR);
  EXPECT_FALSE(plat::PreferenceStore::Main().HasKey("k"));

  // The frame just run may have moved the clock, so a second reset comes before the frame count is
  // compared with zero. A random draw between here and the last check would make that check fail.
  plat::ResetWorldForTests();
  EXPECT_EQ(plat::Time::frameCount(), 0);
  EXPECT_FLOAT_EQ(plat::Time::timeScale(), 1);
  EXPECT_EQ(plat::ProcessSettings::vsyncInterval(), 0);
  EXPECT_EQ(plat::Log::Level(), plat::LogLevel::Info);
  EXPECT_EQ(plat::Random::Next(), firstDraw);
}
