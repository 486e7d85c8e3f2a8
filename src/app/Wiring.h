#pragma once
#include <string>
#include <vector>

// Every seam between the layers is installed by InstallWiring() and by nothing else: the boot
// component's manager order, the game states' windows, the simulation's hooks into presentation
// and UI, the late frame phases and the components that assets name by type. Until presentation
// and UI exist it fills the first and the fourth; the others keep their logging defaults.
// Calling it again replaces what it installed.
struct WiringOptions {
  bool audioDevice = false;  // open a sound device (window front ends); headless runs mix silently
  bool mute = false;         // --mute: silent for this run
};
void InstallWiring(const WiringOptions& options = {});

// The order given to the boot component, by class name: Init in InitLogic, Updata in the tick.
std::vector<std::string> BootInitOrder();
std::vector<std::string> BootTickOrder();
