#pragma once
#include <cstdint>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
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
// Effects under a UI root (the tap burst, the flying ad's streak) are left out: they belong to the
// UI pass, see CollectUiEffectDraws.
void CollectEffectDraws(const Scene& scene, DrawList& list);

// Appends the particles and trail points of the effects under a UI root as round UI quads on
// `layer`, after everything else of that layer. `toScreen` maps a world point to screen pixels;
// `pixelsPerWorldUnit` scales their sizes.
using WorldToScreen = glm::vec2 (*)(const glm::vec3& world, const void* context);
void CollectUiEffectDraws(DrawList& list, WorldToScreen toScreen, const void* context, float pixelsPerWorldUnit,
                          std::uint8_t layer);

// Registers "ParticleEffect", "Trail" and "WorldText" in the registry.
void RegisterEffectComponents(ComponentRegistry& registry);

// "#RRGGBBAA" or "#RRGGBB" into 0..1 floats; false for anything else.
bool ParseHexColor(std::string_view text, glm::vec4& out);

}  // namespace plat
