// The one room where the layers are plugged into each other. Presentation and UI add their
// lines to the sections below; the library below never reaches up by itself.
#include "app/Wiring.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <utility>

#include "app/FrameDraw.h"
#include "frame/boot/Launch.h"
#include "frame/pool/ObjectPool.h"
#include "frame/save/LocalSave.h"
#include "frame/util/Util.h"
#include "app/front/InputSink.h"
#include "platform/anim/Animator.h"
#include "platform/fx/Effects.h"
#include "platform/loop/FrameLoop.h"
#include "platform/model/Model.h"
#include "platform/render/Camera.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRoot.h"
#include "presentation/BattleViewMgr.h"
#include "presentation/CameraViewMgr.h"
#include "presentation/CustomerViewMgr.h"
#include "presentation/NeedleViewMgr.h"
#include "presentation/PresentationComponents.h"
#include "presentation/PresentationHooks.h"
#include "services/AdLayer.h"
#include "services/LanguageMgr.h"
#include "services/SideServices.h"
#include "services/SoundMgr.h"
#include "simulation/AdMgr.h"
#include "simulation/BattleMgr.h"
#include "simulation/CurrencyMgr.h"
#include "simulation/CustomerMgr.h"
#include "simulation/NeedleMgr.h"
#include "simulation/SimulationHooks.h"
#include "simulation/TutorialMgr.h"
#include "ui/AdPanelView.h"
#include "ui/HudHooks.h"
#include "ui/HudWindows.h"
#include "ui/NewNeedleWindow.h"
#include "ui/RateWindow.h"
#include "ui/WindowFramework.h"
#include "ui/WindowMgr.h"

namespace {

// ---- Boot component: the managers' Init order and tick order --------------------------------

struct InitStep {
  const std::type_info* manager;
  void (*init)();
};
struct TickStep {
  const std::type_info* manager;
  void (*tick)(float speed);
};

template <class T>
InitStep Init() {
  return {&typeid(T), [] { T::Instance().Init(); }};
}

// Simulation managers take the speed factor; the ad timers and the views do not.
template <class T>
TickStep Tick() {
  return {&typeid(T), [](float speed) {
            if constexpr (requires(T& m, float s) { m.Updata(s); }) T::Instance().Updata(speed);
            else T::Instance().Updata();
          }};
}

const std::vector<InitStep>& InitOrder() {
  static const std::vector<InitStep> order = {
      Init<LanguageMgr>(),
      Init<ObjectPool>(),
      Init<BattleMgr>(),
      Init<GradeMgr>(),
      Init<CurrencyMgr>(),
      Init<ScoreMgr>(),
      Init<ShopMgr>(),
      Init<TaskMgr>(),
      Init<SignMgr>(),
      Init<SettingsMgr>(),
      Init<TutorialMgr>(),
      Init<AdMgr>(),
      Init<BattleMgr>(),  // again, by design: its Init tolerates a second call
      Init<CustomerMgr>(),
      Init<NeedleMgr>(),
      Init<BattleViewMgr>(),
      Init<CustomerViewMgr>(),
      Init<NeedleViewMgr>(),
      Init<CameraViewMgr>(),
  };
  return order;
}

const std::vector<TickStep>& TickOrder() {
  static const std::vector<TickStep> order = {
      Tick<AdMgr>(),
      Tick<BattleMgr>(),
      Tick<CustomerMgr>(),
      Tick<BattleViewMgr>(),
      Tick<NeedleMgr>(),
      Tick<NeedleViewMgr>(),
      Tick<CameraViewMgr>(),
  };
  return order;
}

void InstallBootOrder(const WiringOptions& options) {
  Launch::GameLogic logic;
  logic.attachServices = [options](plat::SceneObject& boot) {
    SoundMgr* sound = Util::AddMissingComponent<SoundMgr>(&boot);
    SoundOptions so;
    so.noDevice = !options.audioDevice;
    so.mute = options.mute;
    sound->Init(std::move(so));
  };
  logic.initManagers = [] {
    for (const InitStep& s : InitOrder()) s.init();
  };
  logic.isDoubleSpeed = [] { return AdMgr::Instance().IsDoubleSpeed(); };
  logic.tickManagers = [](float speed) {
    for (const TickStep& s : TickOrder()) s.tick(speed);
  };
  logic.saveStore = [] { LocalSave::SaveAll(); };
  Launch::Install(std::move(logic));
}

// ---- Game states' windows --------------------------------------------------------------------
// The state switch opens and closes its windows through the window manager.
void InstallStateWindows() { InstallWindowMgrHooks(); }

// ---- Simulation hooks into presentation and UI ------------------------------------------------
void InstallSimulationHooks() {
  SimulationHooks& hooks = SimulationHooks::Get();
  hooks.showNewNeedleWindow = [](int level) {
    if (NewNeedleWindow* w = NewNeedleWindow::InstanceOrReport()) w->ShowWindw(level);
  };
  hooks.showRateWindow = [] { WindowMgr::Instance().OpenWindow<RateWindow>(); };
  hooks.isHandBusy = [] { return NeedleViewMgr::Instance().handView.isAnimatioHand; };
}

// ---- Presentation's hooks into the UI and the sound ------------------------------------------
void InstallPresentationHooks() {
  PresentationHooks::Get().openWindowCount = [] {
    return WindowMgr::HasInstance() ? static_cast<int>(WindowMgr::Instance().openList.size()) : 0;
  };
  // The bus has no message for the moment a needle goes in.
  NeedleViewMgr::onNeedleIn = [] {
    if (SoundMgr* sound = SoundMgr::Current()) sound->Play(Sfx::NeedleIn);
  };
  SetWheelZoomHook([](int notches) { CameraViewMgr::Instance().WheelZoom(notches); });
}

// ---- The HUD's steps of the treatment cycle into presentation ---------------------------------
void InstallHudHooks() {
  HudHooks& hud = HudHooks::Get();
  hud.changeCameraTreat = [] { CameraViewMgr::Instance().ChangeCameraTreat(); };
  hud.changeCameraIdle = [] { CameraViewMgr::Instance().ChangeCameraIdle(); };
  hud.clearNeedleViews = [] { NeedleViewMgr::Instance().Clear(); };
}

// ---- Late frame phases, after tweens, in this order -------------------------------------------
void InstallLatePhases() {
  plat::FrameLoop::ClearLatePhases();
  // Reward callbacks land between frame ticks, on the main thread.
  plat::FrameLoop::AddLatePhase([] { AdLayer::Current().Update(); });
  // The ad panel follows the layer in the same frame, so it is drawn and takes the next press.
  plat::FrameLoop::AddLatePhase(&AdPanelView::SyncCurrent);
  // Tops the sound stream up from the frame, so no audio thread is needed.
  plat::FrameLoop::AddLatePhase([] { SoundMgr::PumpCurrent(); });
  // Animators fire their events after the tweens moved things; particles follow what moved.
  plat::FrameLoop::AddLatePhase(&plat::AdvanceAnimators);
  plat::FrameLoop::AddLatePhase(&plat::SimulateEffects);
  // app: rendering last, by the front end after the frame.
}

// ---- What a frame draws after the scene's meshes ----------------------------------------------
void InstallDrawCollectors() {
  FrameDraw::ClearCollectors();
  // Particles, trails and the rising income texts of the room.
  FrameDraw::AddCollector(DrawStage::Effects,
                          [](plat::DrawList& list) { plat::CollectEffectDraws(plat::Scene::Current(), list); });
  // The canvas layers, the ad panel's among them; then the HUD's own effects (the tap burst, the
  // flying ad's streak) over the HUD and under the dialogs.
  FrameDraw::AddCollector(DrawStage::Ui, [](plat::DrawList& list) {
    plat::ui::CollectUiDraws(list);
    const plat::ui::UiRoot* root = plat::ui::UiRoot::Main();
    if (!root) return;
    const auto toScreen = [](const glm::vec3& world, const void* context) {
      const auto* r = static_cast<const plat::ui::UiRoot*>(context);
      return r->CanvasToScreen(glm::vec2(world.x, world.y) / plat::ui::UiRoot::kWorldPerUnit);
    };
    plat::CollectUiEffectDraws(list, toScreen, root, root->scaleFactor() / plat::ui::UiRoot::kWorldPerUnit, 0);
  });
}

// ---- Components that assets name by type -----------------------------------------------------
// Before any asset is parsed: parsing checks every component an asset names.
void RegisterComponents() {
  plat::ComponentRegistry& registry = plat::ComponentRegistry::Main();
  plat::RegisterModelComponents(registry);
  plat::RegisterAnimatorComponents(registry);
  plat::RegisterEffectComponents(registry);
  plat::RegisterCameraComponent(registry);
  RegisterWindowComponents(registry);
  RegisterHudWindows(registry);
  RegisterPresentationComponents(registry);
  // presentation/: the proxies of the customer models.
}

std::string ClassName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? name.get() : type.name();
}

}  // namespace

void InstallWiring(const WiringOptions& options) {
  RegisterComponents();
  InstallBootOrder(options);
  InstallStateWindows();
  InstallSimulationHooks();
  InstallPresentationHooks();
  InstallHudHooks();
  // Every button tap sounds, without the windows knowing of the sound.
  plat::ui::Button::SetClickObserver(SoundMgr::ClickObserver());
  InstallLatePhases();
  InstallDrawCollectors();
}

std::vector<std::string> BootInitOrder() {
  std::vector<std::string> names;
  for (const InitStep& s : InitOrder()) names.push_back(ClassName(*s.manager));
  return names;
}

std::vector<std::string> BootTickOrder() {
  std::vector<std::string> names;
  for (const TickStep& s : TickOrder()) names.push_back(ClassName(*s.manager));
  return names;
}
