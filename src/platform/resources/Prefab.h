#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "platform/resources/ComponentRegistry.h"

namespace plat {

class SceneObject;

// A scene-object asset, parsed and checked once: an immutable tree of named nodes with their
// local placement and the components each copy gets.
//
// Node: {"name": "Room", "active": true, "position": [x, y, z], "rotation": [x, y, z] (Euler
// degrees), "scale": [x, y, z], "components": [{"type": "TypeName", ...params}], "children": [...]}.
// Only "name" is required. A whole file may instead be {"template": "prefabs/Family/_Base",
// "with": {"key": value}}: the template file with every "${key}" replaced (a string that is
// exactly "${key}" takes the value itself, of any type). Files are read without recursion and
// refused beyond 256 levels of nested objects and arrays, or kMaxDepth levels of nodes.
class Prefab {
 public:
  // Levels of nodes an asset may have, the root being the first: deeper "children" are an error.
  static constexpr int kMaxDepth = 64;

  struct ComponentEntry {
    std::string type;
    std::shared_ptr<const nlohmann::json> params;  // the entry without its "type"
  };
  struct Node {
    std::string name;
    bool active = true;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    std::vector<ComponentEntry> components;
    std::vector<Node> children;
  };

  // Nothing, with one error log "<source>: <place>: <what>", when the text is not a valid asset.
  // `source` names the file in messages (e.g. "prefabs/Scene/Room_1.json").
  static std::shared_ptr<const Prefab> Parse(std::string_view jsonText, const std::string& source,
                                             const ComponentRegistry& registry = ComponentRegistry::Main());
  // The same for a tree built in code (generated families of assets).
  static std::shared_ptr<const Prefab> FromJson(const nlohmann::json& tree, const std::string& source,
                                                const ComponentRegistry& registry = ComponentRegistry::Main());

  const Node& root() const { return root_; }
  const std::string& name() const { return root_.name; }
  const std::string& source() const { return source_; }
  const ComponentRegistry& registry() const { return *registry_; }

 private:
  Prefab() = default;
  Node root_;
  std::string source_;
  const ComponentRegistry* registry_ = nullptr;
};

// A copy of the asset under `parent` (a root when null), at the asset's own local placement.
// The whole tree exists before the first component is attached, so Awake sees its children.
SceneObject* Instantiate(const Prefab& prefab, SceneObject* parent);

}  // namespace plat
