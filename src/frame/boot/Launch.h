#pragma once
#include <functional>

#include "frame/bus/SingletonComponent.h"
#include "platform/routine/Routine.h"

// The boot component: prepares the process, boots through Loading into Main and then drives the
// managers every frame. The managers live in higher layers, so the app installs their boot and
// tick order (app/Wiring.cpp) before the component starts.
class Launch : public SingletonComponent<Launch> {
 public:
  static constexpr const char* kTypeName = "Launch";

  struct GameLogic {
    std::function<void(plat::SceneObject& bootObject)> attachServices;  // sound and the like
    std::function<void()> initManagers;                                 // Init on each, in order
    std::function<bool()> isDoubleSpeed;                                // speed factor source
    std::function<void(float speed)> tickManagers;                      // Updata on each, in order
    std::function<void()> saveStore;                                    // the preference store's save
  };
  static void Install(GameLogic logic);
  static const GameLogic& Logic();

  // Replaces the single-instance check of the base.
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationQuit() override;
  void OnApplicationFocus(bool focused) override;

  plat::Routine InitClient();
  void InitLogic();
  // The speed factor of the last ticked frame (1 before Main).
  float lastSpeed() const { return lastSpeed_; }

 private:
  float lastSpeed_ = 1.0f;
};
