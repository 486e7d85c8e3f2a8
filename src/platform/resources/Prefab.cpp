/*
 * Turns JSON into an immutable prefab and stamps copies of it into the scene. Parse reads the text
 * and passes the tree to FromJson, which first expands a template if the file names one and then
 * has NodeReader check and convert every node. Any problem there logs one error and yields no
 * prefab. Instantiate later walks the finished nodes, creating all objects before attaching
 * components, and a component that fails at that point is logged and skipped. The prefab keeps a
 * pointer to its registry, which must therefore outlive it.
 */
#include "platform/resources/Prefab.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/resources/JsonText.h"
#include "platform/resources/Resources.h"
#include "platform/scene/SceneObject.h"

namespace plat {
namespace {

using nlohmann::json;

std::string Join(const std::string& place, std::string_view key) {
  // An empty place stands for the top level, so "name" stays "name", while "children[2]" and
  // "position" give "children[2].position".
  return place.empty() ? std::string(key) : place + "." + std::string(key);
}

std::string At(const std::string& place, std::size_t i) { return place + "[" + std::to_string(i) + "]"; }

// The registry's Build, with a factory's JSON library exceptions turned into its error.
std::unique_ptr<Component> BuildComponent(const ComponentRegistry& registry, const std::string& type,
                                          const json& params, std::string& error) {
  // Reading a parameter of the wrong type makes the JSON library throw. Catching it here gives
  // both callers one failure path: a null result with `error` filled.
  try {
    return registry.Build(type, params, error);
  } catch (const json::exception& e) {
    error = type + ": " + e.what();
    return nullptr;
  }
}

// Converts a JSON tree to nodes, stopping at the first error. A false result can leave the output
// partly filled, so the caller must discard it.
class NodeReader {
 public:
  explicit NodeReader(const ComponentRegistry& registry) : registry_(registry) {}
  const std::string& error() const { return error_; }

  bool ReadNode(const json& j, const std::string& place, Prefab::Node& out, int depth = 1) {
    // The root is depth 1, so depth 65 is the first refused. This also bounds the recursion for
    // trees built in code, which never passed through ReadJsonText's limit.
    if (depth > Prefab::kMaxDepth)
      return Fail(place, "children nested deeper than " + std::to_string(Prefab::kMaxDepth) + " levels");
    if (!j.is_object()) return Fail(place.empty() ? "top level" : place, "expected an object");
    // Keys that are absent leave the defaults of Prefab::Node in place.
    for (const auto& [key, value] : j.items()) {
      const std::string here = Join(place, key);
      if (key == "name") {
        if (!value.is_string()) return Fail(here, "expected a string");
        out.name = value.get<std::string>();
      } else if (key == "active") {
        if (!value.is_boolean()) return Fail(here, "expected true or false");
        out.active = value.get<bool>();
      } else if (key == "position") {
        if (!ReadVec3(value, here, out.position)) return false;
      } else if (key == "rotation") {
        // The file holds Euler angles but the node keeps a quaternion, so the three numbers need a
        // temporary.
        glm::vec3 euler{0.0f};
        if (!ReadVec3(value, here, euler)) return false;
        out.rotation = QuatFromEuler(euler);
      } else if (key == "scale") {
        if (!ReadVec3(value, here, out.scale)) return false;
      } else if (key == "components") {
        if (!ReadComponents(value, here, out.components)) return false;
      } else if (key == "children") {
        if (!value.is_array()) return Fail(here, "expected an array");
        // Sized once up front so that each child is filled in place; the references handed to the
        // recursive calls stay valid because the vector does not grow again.
        out.children.resize(value.size());
        for (std::size_t i = 0; i < value.size(); ++i)
          if (!ReadNode(value[i], At(here, i), out.children[i], depth + 1)) return false;
      } else {
        // Strict: a misspelt key would otherwise be dropped without a word.
        return Fail(place.empty() ? "top level" : place, "unknown key \"" + key + "\"");
      }
    }
    // Checked after the loop, so a bad value or unknown key is reported ahead of a missing name.
    if (!j.contains("name")) return Fail(place.empty() ? "top level" : place, "missing \"name\"");
    return true;
  }

 private:
  bool Fail(const std::string& place, const std::string& what) {
    error_ = place + ": " + what;
    return false;
  }

  bool ReadVec3(const json& j, const std::string& place, glm::vec3& out) {
    // The array and size tests must come first, since indexing a const array past its end is
    // undefined.
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
      return Fail(place, "expected an array of 3 numbers");
    for (int i = 0; i < 3; ++i) {
      const double v = j[static_cast<std::size_t>(i)].get<double>();
      // Written as a negated <= so that NaN, possible in a tree built in code, fails too. A value
      // like 1e39 fits a double but not a float, and converting it would be undefined.
      if (!(std::fabs(v) <= std::numeric_limits<float>::max())) return Fail(place, "a number out of range");
      out[i] = static_cast<float>(v);
    }
    return true;
  }

  bool ReadComponents(const json& j, const std::string& place, std::vector<Prefab::ComponentEntry>& out) {
    if (!j.is_array()) return Fail(place, "expected an array");
    for (std::size_t i = 0; i < j.size(); ++i) {
      const std::string here = At(place, i);
      const json& entry = j[i];
      if (!entry.is_object()) return Fail(here, "expected an object");
      const auto type = entry.find("type");
      if (type == entry.end()) return Fail(here, "missing \"type\"");
      if (!type->is_string()) return Fail(Join(here, "type"), "expected a string");
      // A private copy without "type", so the factory sees only parameters. It is held by shared
      // pointer to const, so copies of the entry share it.
      auto params = std::make_shared<json>(entry);
      params->erase("type");
      // Built once here so a bad entry fails the load instead of each copy.
      std::string why;
      // The component built here is destroyed at once without being attached; only success or
      // failure matters.
      if (!BuildComponent(registry_, type->get<std::string>(), *params, why)) return Fail(here, why);
      out.push_back({type->get<std::string>(), std::move(params)});
    }
    return true;
  }

  const ComponentRegistry& registry_;
  std::string error_;
};

// Replaces "${key}" in every string of `j`; false with `error` set for a key without a value.
bool Substitute(json& j, const json& with, const std::string& place, std::string& error) {
  // Only values are substituted, never object keys. `with` must be an object.
  if (j.is_object()) {
    for (auto& [key, value] : j.items())
      if (!Substitute(value, with, Join(place, key), error)) return false;
    return true;
  }
  if (j.is_array()) {
    for (std::size_t i = 0; i < j.size(); ++i)
      if (!Substitute(j[i], with, At(place, i), error)) return false;
    return true;
  }
  if (!j.is_string()) return true;
  const std::string text = j.get<std::string>();
  std::string result;
  std::size_t from = 0;
  while (true) {
    const auto open = text.find("${", from);
    // A "${" with no closing brace is not a placeholder and stays in the text as written.
    const auto close = open == std::string::npos ? open : text.find('}', open + 2);
    if (close == std::string::npos) {
      result += text.substr(from);
      break;
    }
    // For "Room ${n}!", open is 5 and close is 8, so the key is the one character at 7. With n = 3
    // the result becomes "Room 3", the scan resumes at 9 and the rest adds "!".
    const std::string key = text.substr(open + 2, close - open - 2);
    const auto value = with.find(key);
    if (value == with.end()) {
      error = (place.empty() ? "top level" : place) + ": no value for \"${" + key + "}\"";
      return false;
    }
    if (open == 0 && close + 1 == text.size()) {
      j = *value;  // the whole string names one value: keep its type
      return true;
    }
    result += text.substr(from, open - from);
    // dump() would put quotes around a string, so strings are added as they are; other values use
    // their JSON text, such as 3 or true. Inserted text is not scanned again, so a "${" inside a
    // value stays literal.
    result += value->is_string() ? value->get<std::string>() : value->dump();
    from = close + 1;
  }
  j = result;
  return true;
}

// Expands a {"template": ..., "with": ...} file into the template's tree. `source` is updated to
// name both files.
bool ExpandTemplate(json& tree, std::string& source, std::string& error) {
  // The caller has already checked that `tree` is an object with a "template" key, so the lookup
  // below does not insert one.
  for (const auto& [key, value] : tree.items())
    if (key != "template" && key != "with") {
      error = "top level: unknown key \"" + key + "\" next to \"template\"";
      return false;
    }
  // This reference points into `tree` and must not be used once the expanded tree is moved over it
  // at the end.
  const json& ref = tree["template"];
  if (!ref.is_string()) {
    error = "template: expected a string";
    return false;
  }
  json with = json::object();
  if (tree.contains("with")) {
    if (!tree["with"].is_object()) {
      error = "with: expected an object";
      return false;
    }
    with = tree["with"];
  }
  const std::string templateFile = ref.get<std::string>() + ".json";
  LoadStatus status = LoadStatus::Missing;
  std::string why;
  const auto text = Resources::ReadBytes(ref.get<std::string>(), ".json", &status, &why);
  if (!text) {
    // A missing file leaves `why` empty, so that case needs its own text.
    error = "template: " + (status == LoadStatus::Missing ? templateFile + " not found" : why);
    return false;
  }
  // Changed only once the template has been read: errors before this concern the referring file,
  // and those after it concern the combination of both.
  source += " (template " + templateFile + ")";
  json expanded;
  if (!ReadJsonText(*text, expanded, error)) return false;
  // Allowing one level only means templates that name each other cannot loop.
  if (expanded.is_object() && expanded.contains("template")) {
    error = "top level: a template cannot use another template";
    return false;
  }
  if (!Substitute(expanded, with, "", error)) return false;
  tree = std::move(expanded);
  return true;
}

}  // namespace

std::shared_ptr<const Prefab> Prefab::Parse(std::string_view jsonText, const std::string& source,
                                            const ComponentRegistry& registry) {
  json tree;
  std::string error;
  if (!ReadJsonText(jsonText, tree, error)) {
    Log::Error(source + ": " + error);
    return nullptr;
  }
  return FromJson(tree, source, registry);
}

std::shared_ptr<const Prefab> Prefab::FromJson(const nlohmann::json& tree, const std::string& source,
                                               const ComponentRegistry& registry) {
  std::string where = source;
  try {
    std::string error;
    // Points at the caller's tree in the ordinary case, which avoids a copy. Expansion rewrites
    // its input, so only a templated tree is copied first.
    const json* root = &tree;
    json expanded;
    if (tree.is_object() && tree.contains("template")) {
      expanded = tree;
      if (!ExpandTemplate(expanded, where, error)) {
        Log::Error(where + ": " + error);
        return nullptr;
      }
      root = &expanded;
    }
    // The constructor is private, so std::make_shared cannot be used here.
    std::shared_ptr<Prefab> prefab(new Prefab());
    NodeReader reader(registry);
    if (!reader.ReadNode(*root, "", prefab->root_)) {
      Log::Error(where + ": " + reader.error());
      return nullptr;
    }
    // Keeps the plain source name; `where`, with the template's name added, serves only the
    // messages of this load.
    prefab->source_ = source;
    prefab->registry_ = &registry;
    return prefab;
  } catch (const json::exception& e) {
    // Whatever the library still throws (a tree built in code with invalid text, ...).
    Log::Error(where + ": " + PlainJsonMessage(e));
    return nullptr;
  }
}

namespace {

// Pairs a created object with the node it came from. A handle is kept because the object may be
// destroyed before its turn comes; the node pointer relies on the prefab staying alive.
struct Built {
  Handle<SceneObject> obj;
  const Prefab::Node* node;
};

// Records each object before its children, so A with children B (holding C) and D gives A, B, C,
// D, and the root is always first.
SceneObject* BuildTree(const Prefab::Node& node, SceneObject* parent, std::vector<Built>& order) {
  SceneObject* obj = SceneObject::Create(node.name, parent);
  Transform& t = obj->transform();
  t.SetLocalPosition(node.position);
  t.SetLocalRotation(node.rotation);
  t.SetLocalScale(node.scale);
  if (!node.active) obj->SetActive(false);
  order.push_back({obj->handle(), &node});
  for (const auto& child : node.children) BuildTree(child, obj, order);
  return obj;
}

}  // namespace

SceneObject* Instantiate(const Prefab& prefab, SceneObject* parent) {
  std::vector<Built> order;
  BuildTree(prefab.root(), parent, order);
  for (const Built& b : order)
    for (const auto& entry : b.node->components) {
      // An earlier component's Awake may have destroyed part of the copy.
      SceneObject* obj = b.obj.get();
      // Leaves only this object's remaining components; the loop goes on with the other objects,
      // which may still exist.
      if (!obj) break;
      std::string error;
      auto c = BuildComponent(prefab.registry(), entry.type, *entry.params, error);
      if (!c) {
        Log::Error(prefab.source() + ": " + obj->name() + ": " + error);
        continue;
      }
      obj->Attach(std::move(c));
    }
  // Asks the handle again instead of keeping the pointer from BuildTree, so the result is null if
  // a component destroyed the root.
  return order.front().obj.get();
}

}  // namespace plat
