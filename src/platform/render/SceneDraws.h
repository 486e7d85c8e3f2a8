#pragma once
#include "platform/render/DrawList.h"

namespace plat {

class Scene;

// Adds the main camera and every active mesh renderer of the scene to the list.
void CollectSceneDraws(const Scene& scene, DrawList& list);

}  // namespace plat
