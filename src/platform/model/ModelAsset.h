#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/anim/AnimationClip.h"
#include "platform/render/MeshData.h"
#include "platform/render/RenderIds.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Sprite.h"

namespace plat {

// A glTF 2.0 binary model, read once and shared by every copy: the node tree of its default
// scene, its meshes (uploaded to the render store) and its animations as clips. Everything is in
// our left-handed axes: the reader mirrors x out of glTF's right-handed ones.
struct ModelAsset {
  struct Node {
    std::string name;
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    int mesh = -1;              // index into meshes
    std::vector<int> children;  // indices into nodes
  };

  std::string source;       // "models/Name.glb", for messages
  std::vector<Node> nodes;  // only the nodes of the default scene, parents before children
  std::vector<int> roots;
  std::vector<std::shared_ptr<MeshData>> meshes;
  std::vector<std::shared_ptr<const Sprite>> images;
  // Per mesh, per primitive: the image its base colour texture shows, or -1.
  std::vector<std::vector<int>> primitiveImages;
  std::vector<std::shared_ptr<const AnimationClip>> clips;

  // Render store ids of meshes and images; the cache renews them when the store was reset.
  std::vector<MeshId> meshIds;
  std::vector<TextureId> textureIds;

  std::shared_ptr<const AnimationClip> FindClip(std::string_view name) const;
};

// Limits on what a model file may ask for; a file beyond them is refused.
struct ModelLimits {
  static constexpr std::size_t kMaxFileBytes = AssetLimits::kModelBytes;
  static constexpr std::size_t kMaxNodes = 20000;
  static constexpr int kMaxDepth = 64;
  static constexpr std::size_t kMaxVertices = 1u << 20;  // per primitive, after flat normals
  static constexpr std::size_t kMaxKeys = 1u << 20;      // per animation channel
  static constexpr std::size_t kMaxImagePixels = 4096u * 4096u;
};

// Reads .glb bytes. Nothing, with `error` set to what is wrong (no file name), when the bytes
// are not a model this game can use. Never throws.
std::shared_ptr<ModelAsset> ParseGlb(std::string_view bytes, std::string& error);

// One parse per file. "models/Name" reads <root>/models/Name.glb. A missing or broken file logs
// one error naming it and gives nothing; the failure is remembered (so a pool that builds the
// model again stays quiet) until Clear.
class ModelCache {
 public:
  static std::shared_ptr<const ModelAsset> Load(const std::string& file);
  static void Clear();
  // Files read since the last Clear (tests check that copies share one parse).
  static int parseCount();
  // Files asked for since the last Clear, failed ones included: each is read once and kept.
  static std::size_t size();
};

}  // namespace plat
