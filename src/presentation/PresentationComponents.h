#pragma once

namespace plat {
class ComponentRegistry;
}

// Registers the components the customer model assets name: "CustomerIdleAnimatorEventProxy"
// and "HoleDizzineProxy" (no parameters) and "CustomerDataProxy" ({"sceneType": 0 | 1, or
// "Back" | "Face"}).
void RegisterPresentationComponents(plat::ComponentRegistry& registry);
