/*
 * Turns a loaded glTF asset into scene objects, and creates the component that does so from JSON
 * parameters. Awake leads to Build, which gets the shared asset from ModelCache, notes which
 * objects already hang under the model root, and has Builder walk the node tree from each root.
 * Builder reuses a noted child where parent and name agree and creates an object otherwise; its
 * list of placed objects then goes to AttachParts, which puts prefab copies under those whose
 * names match a rule.
 */
#include "platform/model/Model.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/model/ModelAsset.h"
#include "platform/render/MeshRenderer.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/resources/Resources.h"
#include "platform/scene/SceneObject.h"

namespace plat {
namespace {

void CollectDescendants(const SceneObject& obj, std::vector<const SceneObject*>& out) {
  for (std::size_t i = 0; i < obj.childCount(); ++i) {
    out.push_back(obj.child(i));
    CollectDescendants(*obj.child(i), out);
  }
}

struct Builder {
  const ModelAsset& asset;
  std::vector<const SceneObject*> authored;  // sorted: objects that were there before the model
  std::vector<SceneObject*> built;           // every model node, in tree order

  bool IsAuthored(const SceneObject* o) const { return std::binary_search(authored.begin(), authored.end(), o); }

  // Places one node, then its subtree. Only objects noted in `authored` can match by name, so with
  // no such child two sibling nodes named "Arm" become two objects instead of the second landing
  // on the first.
  void Place(int index, SceneObject* parent) {
    const ModelAsset::Node& node = asset.nodes[static_cast<std::size_t>(index)];
    SceneObject* obj = nullptr;
    for (std::size_t i = 0; i < parent->childCount() && !obj; ++i)
      if (SceneObject* c = parent->child(i); c->name() == node.name && IsAuthored(c)) obj = c;
    if (!obj) obj = SceneObject::Create(node.name, parent);
    Transform& t = obj->transform();
    t.SetLocalPosition(node.translation);
    t.SetLocalRotation(node.rotation);
    t.SetLocalScale(node.scale);
    // A mesh of -1 means the node has none; otherwise the number picks from meshIds, which
    // ModelCache::Load fills in step with meshes.
    if (node.mesh >= 0) obj->AddComponent<MeshRenderer>()->mesh = asset.meshIds[static_cast<std::size_t>(node.mesh)];
    built.push_back(obj);
    for (int child : node.children) Place(child, obj);  // depth is bounded by the reader
  }
};

}  // namespace

Model::Model(std::string file, std::vector<Attach> attach) : file_(std::move(file)), attach_(std::move(attach)) {}

Model::~Model() = default;

std::shared_ptr<const AnimationClip> Model::FindClip(std::string_view name) const {
  return asset_ ? asset_->FindClip(name) : nullptr;
}

void Model::Awake() { Build(); }

void Model::Build() {
  if (built_) return;
  // Set before loading, so a missing or broken file is not tried again by this component.
  built_ = true;
  asset_ = ModelCache::Load(file_);
  if (!asset_) return;  // the object stays, empty
  Builder b{*asset_, {}, {}};
  // The snapshot must come before the first Place, or objects made for the model would count as
  // authored. It is sorted because IsAuthored uses a binary search.
  CollectDescendants(sceneObject(), b.authored);
  std::sort(b.authored.begin(), b.authored.end());
  for (int root : asset_->roots) b.Place(root, &sceneObject());
  AttachParts(b.built);
}

// `built` holds model nodes only, so objects brought in by one rule's prefab are not candidates
// for a later rule. A node that fits several rules gets a copy for each, and a prefab that fails
// to load skips just its own rule.
void Model::AttachParts(const std::vector<SceneObject*>& built) {
  for (const Attach& rule : attach_) {
    LoadStatus status = LoadStatus::Loaded;
    const auto prefab = Resources::LoadPrefab(rule.prefab, &status);
    if (!prefab) {
      // A malformed asset has logged its own error already.
      if (status == LoadStatus::Missing)
        Log::Error(file_ + ".glb: attach: asset \"" + rule.prefab + "\" not found");
      continue;
    }
    for (SceneObject* node : built)
      if (node->IsAlive() && node->name().find(rule.nameContains) != std::string::npos) Instantiate(*prefab, node);
  }
}

void RegisterModelComponents(ComponentRegistry& registry) {
  registry.Register<MeshRenderer>("MeshRenderer");
  // A failed check sets `error` and returns null, so a Model is made only from parameters that
  // passed them all. Attach errors carry the rule's index: a second rule without a prefab gives
  // "attach[1].prefab: expected an asset path".
  registry.Register("Model", [](const nlohmann::json& p, std::string& error) -> std::unique_ptr<Component> {
    if (!p.is_object()) {
      error = "expected an object of parameters";
      return nullptr;
    }
    for (const auto& [key, value] : p.items())
      if (key != "file" && key != "attach") {
        error = "unknown parameter \"" + key + "\"";
        return nullptr;
      }
    const auto file = p.find("file");
    if (file == p.end() || !file->is_string() || file->get<std::string>().empty()) {
      error = "\"file\" must name a model, e.g. \"models/Room_1\"";
      return nullptr;
    }
    if (std::string problem = Resources::PathProblem(file->get<std::string>()); !problem.empty()) {
      error = "file: " + problem;
      return nullptr;
    }
    std::vector<Model::Attach> attach;
    if (const auto a = p.find("attach"); a != p.end()) {
      if (!a->is_array()) {
        error = "\"attach\" must be an array";
        return nullptr;
      }
      for (std::size_t i = 0; i < a->size(); ++i) {
        const auto& rule = (*a)[i];
        const std::string here = "attach[" + std::to_string(i) + "]";
        if (!rule.is_object()) {
          error = here + ": expected {\"nameContains\": text, \"prefab\": path}";
          return nullptr;
        }
        for (const auto& [key, value] : rule.items())
          if (key != "nameContains" && key != "prefab") {
            error = here + ": unknown key \"" + key + "\"";
            return nullptr;
          }
        const auto name = rule.find("nameContains");
        const auto prefab = rule.find("prefab");
        // An empty text is refused because find would match it in every node name.
        if (name == rule.end() || !name->is_string() || name->get<std::string>().empty()) {
          error = here + ".nameContains: expected a non-empty string";
          return nullptr;
        }
        if (prefab == rule.end() || !prefab->is_string() || prefab->get<std::string>().empty()) {
          error = here + ".prefab: expected an asset path";
          return nullptr;
        }
        if (std::string problem = Resources::PathProblem(prefab->get<std::string>()); !problem.empty()) {
          error = here + ".prefab: " + problem;
          return nullptr;
        }
        attach.push_back({name->get<std::string>(), prefab->get<std::string>()});
      }
    }
    return std::make_unique<Model>(file->get<std::string>(), std::move(attach));
  });
}

}  // namespace plat
