#pragma once
#include <string_view>

#include <glm/vec4.hpp>

#include "platform/render/DrawList.h"

namespace plat {

class ComponentRegistry;
class Scene;

// The frame phase of the effects: one CPU step for every active particle effect and trail, on
// the frame's scaled step. Runs after the animators, before drawing.
void SimulateEffects();
// Appends a camera-facing quad for every live particle and trail point and a text entry for every
// world text of the scene's active objects. The texts are views into the components' strings.
void CollectEffectDraws(const Scene& scene, DrawList& list);

// Registers "ParticleEffect", "Trail" and "WorldText" in the registry.
void RegisterEffectComponents(ComponentRegistry& registry);

// "#RRGGBBAA" or "#RRGGBB" into 0..1 floats; false for anything else.
bool ParseHexColor(std::string_view text, glm::vec4& out);

}  // namespace plat
