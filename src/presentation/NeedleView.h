#pragma once
#include <memory>
#include <vector>

#include "platform/fx/ParticleEffect.h"
#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"

class NeedleInfo;

// One needle slot shown on the pin point the lying customer handed out for it. The pin point is
// hidden until the hand has pushed the needle in. Handles, because the lying model goes back to
// the pool when the treatment ends.
class NeedleView {
 public:
  explicit NeedleView(plat::SceneObject* obj);

  plat::Handle<plat::SceneObject> ItemGo;
  std::shared_ptr<NeedleInfo> needleInfo;
  // The level models: the i-th (from 0) shows level i + 1.
  std::vector<plat::Handle<plat::SceneObject>> objNeedlelis;
  plat::Handle<plat::ParticleEffect> fxUpIcom;

  // Shows the model of the slot's level only; level 0 shows none.
  void RefNeedle();
};

// The direct children of `needle` whose names contain `part`, in child order.
std::vector<plat::Handle<plat::SceneObject>> CollectLevelModels(plat::SceneObject* needle, const char* part);
// Activates exactly the model of `level` (1-based) among `models`.
void ShowLevelModel(const std::vector<plat::Handle<plat::SceneObject>>& models, int level);
