/*
 * Gathers the model's pin points by looking up fixed node paths under its own root, three along
 * the spine for Back and one on the head otherwise. Start and the getter share one guarded pass,
 * so whichever runs first fills the list.
 */
#include "presentation/CustomerDataProxy.h"


#include "platform/log/Log.h"

namespace {
constexpr const char* kBackContainers[] = {
    "ROOT/TP/TP Pelvis/TP Spine/Pin point",
    "ROOT/TP/TP Pelvis/TP Spine/TP Spine1/Pin point",
    "ROOT/TP/TP Pelvis/TP Spine/TP Spine1/TP Spine2/Pin point",
};
constexpr const char* kFaceContainer = "ROOT/TP/TP Pelvis/TP Spine/TP Spine1/TP Spine2/TP Neck/TP Head/Pin point";
}  // namespace

const std::vector<plat::Handle<plat::SceneObject>>& CustomerDataProxy::GetNeedleObjList() {
  Collect();
  return NeedleObjList;
}

void CustomerDataProxy::Collect() {
  if (collected_) return;
  // Set before the search, so a model with missing containers logs its errors once and keeps its
  // short or empty list.
  collected_ = true;
  std::vector<const char*> containers;
  if (sceneType == ::SceneType::Back) containers.assign(std::begin(kBackContainers), std::end(kBackContainers));
  else containers.push_back(kFaceContainer);

  plat::SceneObject& root = sceneObject();
  for (const char* path : containers) {
    plat::SceneObject* container = root.Find(path);
    if (!container) {
      plat::Log::Error(root.name() + ": pin point container \"" + path + "\" is missing");
      continue;
    }
    for (std::size_t i = 0; i < container->childCount(); ++i) {
      plat::SceneObject* point = container->child(i);
      // The trailing space matters: "Pin point 3" matches, plain "Pin point" does not.
      if (point->name().find("Pin point ") != std::string::npos) NeedleObjList.push_back(point->handle());
    }
  }
  if (NeedleObjList.empty()) plat::Log::Error(root.name() + ": the lying model has no pin points");
}
