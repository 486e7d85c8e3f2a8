#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationClipSource.h"
#include "platform/scene/Component.h"

namespace plat {

class ComponentRegistry;
class SceneObject;
struct ModelAsset;

// Places a glTF model under its object. When attached it builds the model's node tree as
// children of the object (the object is the model root), with a MeshRenderer on every mesh
// node, and keeps the model's clips for an Animator on the same object.
//
// A child the object already has (from the asset around it) with the name of a model node is
// that node: it takes the node's placement, mesh and children, so an asset can put components
// on named nodes of the model. This holds at every depth, matching names level by level.
//
// Then, for every rule in `attach`, a copy of the rule's asset goes under every model node whose
// name contains `nameContains`.
class Model final : public Component, public AnimationClipSource {
 public:
  struct Attach {
    std::string nameContains;
    std::string prefab;  // e.g. "prefabs/Parts/PinPoint"
  };

  // `file` like "models/Idle_Man_A_A" (read from <assets>/models/Idle_Man_A_A.glb).
  explicit Model(std::string file, std::vector<Attach> attach = {});
  ~Model() override;

  const std::string& file() const { return file_; }
  const std::vector<Attach>& attach() const { return attach_; }
  // The loaded model, or null when the file is missing or broken (one error said so).
  const ModelAsset* asset() const { return asset_.get(); }

  std::shared_ptr<const AnimationClip> FindClip(std::string_view name) const override;
  bool clipsLoaded() const override { return asset_ != nullptr; }
  std::string clipSourceName() const override { return file_ + ".glb"; }

  std::string TypeName() const override { return "Model"; }
  void Awake() override;

 private:
  void Build();
  void AttachParts(const std::vector<SceneObject*>& built);

  std::string file_;
  std::vector<Attach> attach_;
  std::shared_ptr<const ModelAsset> asset_;
  bool built_ = false;
};

// Registers "Model" ({"file": "models/Name", "attach": [{"nameContains": "...", "prefab": "..."}]})
// and "MeshRenderer" (no parameters) in the registry.
void RegisterModelComponents(ComponentRegistry& registry);

}  // namespace plat
