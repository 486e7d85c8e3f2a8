/*
 * Finds the level models under a needle and switches them so that one at most is shown. A missing
 * child is logged and leaves an empty handle or list, on which the later calls do nothing.
 */
#include "presentation/NeedleView.h"

#include <string>

#include "platform/log/Log.h"
#include "simulation/NeedleInfo.h"

// Position decides the level: the number in a child's name is not read, so the children must stand
// in ascending level order.
std::vector<plat::Handle<plat::SceneObject>> CollectLevelModels(plat::SceneObject* needle, const char* part) {
  std::vector<plat::Handle<plat::SceneObject>> models;
  if (!needle) return models;
  for (std::size_t i = 0; i < needle->childCount(); ++i) {
    plat::SceneObject* c = needle->child(i);
    if (c->name().find(part) != std::string::npos) models.push_back(c->handle());
  }
  return models;
}

void ShowLevelModel(const std::vector<plat::Handle<plat::SceneObject>>& models, int level) {
  // With three models, level 2 shows models[1] alone, while level 0 or 4 hides all three.
  for (std::size_t i = 0; i < models.size(); ++i)
    if (plat::SceneObject* m = models[i].get()) m->SetActive(level == static_cast<int>(i) + 1);
}

NeedleView::NeedleView(plat::SceneObject* obj) {
  if (!obj) return;
  ItemGo = obj->handle();
  plat::SceneObject* needle = obj->Find("Needle");
  if (!needle) plat::Log::Error("NeedleView: pin point \"" + obj->name() + "\" has no child \"Needle\"");
  objNeedlelis = CollectLevelModels(needle, "Needle_L");
  plat::SceneObject* fx = obj->Find("UpIcomFx");
  plat::ParticleEffect* effect = fx ? fx->GetComponent<plat::ParticleEffect>() : nullptr;
  if (effect) fxUpIcom = effect->HandleAs(effect);
  else plat::Log::Error("NeedleView: pin point \"" + obj->name() + "\" has no effect \"UpIcomFx\"");
}

void NeedleView::RefNeedle() { ShowLevelModel(objNeedlelis, needleInfo ? needleInfo->Level() : 0); }
