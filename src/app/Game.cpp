#include "app/Game.h"

#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>

#include "app/AdPacing.h"
#include "app/InputBridge.h"
#include "app/OutputFiles.h"
#include "app/Wiring.h"
#include "frame/boot/Launch.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/loop/FrameLoop.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"
#include "services/AdLayer.h"
#include "services/Analytics.h"
#include "services/LocalAdLayer.h"
#include "services/SoundMgr.h"
#include "ui/WelcomeBack.h"

std::string Game::DefaultSavePath() { return plat::PreferenceStore::DefaultPath(); }

std::string Game::AnalyticsPathFor(const std::string& savePath) {
  const std::filesystem::path dir = std::filesystem::path(savePath).parent_path();
  return (dir.empty() ? std::filesystem::path("analytics.jsonl") : dir / "analytics.jsonl").string();
}

std::string Game::SavePathFor(const CliOptions& o) { return o.savePath.empty() ? DefaultSavePath() : o.savePath; }

std::string Game::AtlasCachePathFor(const std::string& savePath) {
  constexpr std::string_view kName = "glyph-atlas.cache";
  const std::filesystem::path save(savePath);
  const std::string name = save.filename().string();
  // The store's journals and kept-aside copies start with its name; the cache's temporary file
  // starts with the cache's.
  if (name.empty() || kName.starts_with(name) || name.starts_with(kName)) return {};
  const std::filesystem::path dir = save.parent_path();
  const std::string cache = (dir.empty() ? std::filesystem::path(kName) : dir / kName).string();
  return IsStoreFileOf(cache, savePath) ? std::string() : cache;
}

void Game::Boot(const CliOptions& o) {
  plat::Log::SetLevel(o.logLevel);
  if (o.seed) plat::Random::Seed(*o.seed);
  else plat::Random::SeedFromClock();

  if (!o.assetsDir.empty()) plat::Resources::SetRoot(o.assetsDir);
  // The window front end reports its real size as soon as it has one.
  plat::Input::SetScreenSize(o.width, o.height);

  const std::string save = SavePathFor(o);
  plat::PreferenceStore::Main().Open(save);  // problems are logged; the game runs on defaults
  Analytics::Open(AnalyticsPathFor(save));

  // A granted reward sounds: the sound wraps the layer, so the game code gains no call to it.
  auto ads = std::make_unique<LocalAdLayer>(o.ads, LocalAdLayer::TimingFor(AdSecondsFor(o)));
  ads->SetPacing(MakeGameAdPacing());
  AdLayer::SetCurrent(SoundMgr::WithRewardSound(std::move(ads)));

  WelcomeBack::Options away;
  away.wallClock = !o.headless && !o.offscreen;  // scripted runs stay deterministic
  away.awaySeconds = o.awaySeconds;
  WelcomeBack::Configure(std::move(away));

  WiringOptions wiring;
  wiring.audioDevice = !o.headless && !o.offscreen;  // offscreen runs are tests and screenshots
  wiring.mute = o.mute;
  InstallWiring(wiring);
  // The start scene holds one object: the boot component's.
  plat::SceneObject* boot = plat::SceneObject::Create("Launch");
  boot->AddComponent<Launch>();
}

void Game::Frame(float rawStep) {
  BeginInputFrame();
  plat::FrameLoop::RunFrame(rawStep);
  EndInputFrame();
  autoSave_.Tick(plat::Time::unscaledTime());
}

void Game::LoseFocus() { plat::Scene::Current().BroadcastFocus(false); }
void Game::GainFocus() { plat::Scene::Current().BroadcastFocus(true); }

int Game::ExitCode() const { return plat::PreferenceStore::Main().lastSaveFailed() ? kExitSaveFailed : 0; }

void Game::Quit() {
  if (quit_) return;
  quit_ = true;
  plat::Scene::Current().BroadcastQuit();
  Analytics::Close();
}
