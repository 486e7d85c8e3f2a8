#pragma once

namespace plat {
class ComponentRegistry;
}

// Registers the components of window layouts: the UI widgets, "WindowInfo" and "UIRootTwoD".
// Window classes register themselves (RegisterWindowClass<T>, WindowClass.h).
void RegisterWindowComponents(plat::ComponentRegistry& registry);

// Lets the game states open and close their windows through the window manager.
void InstallWindowMgrHooks();
