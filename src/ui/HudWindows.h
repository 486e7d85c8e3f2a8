#pragma once

namespace plat {
class ComponentRegistry;
}

// Lets layouts name the HUD and the game states' windows by class ("MainWindow",
// "LoadingWindow", "BattleWindow", "GameOverWindow"): the game states open them by name, so they
// must be known before the first state switch. Calling it again changes nothing.
void RegisterHudWindows(plat::ComponentRegistry& registry);
