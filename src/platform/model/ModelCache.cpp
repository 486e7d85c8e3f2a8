/*
 * Keeps one parsed asset per model file and keeps its render store ids usable. Load answers from
 * the map when it can, and otherwise reads, parses and uploads the file; Upload runs on hits as
 * well, because the store may have been reset since. A reset at the Data stage runs Clear, which
 * empties the map and zeroes the parse count, while assets still held elsewhere live on through
 * their shared pointers.
 */
#include <map>

#include "platform/log/Log.h"
#include "platform/core/WorldReset.h"
#include "platform/model/ModelAsset.h"
#include "platform/render/RenderStore.h"
#include "platform/resources/Resources.h"

namespace plat {
namespace {

struct Entry {
  std::shared_ptr<ModelAsset> asset;  // null: the file failed, and has said so
};

std::map<std::string, Entry>& Cache() {
  static std::map<std::string, Entry> cache;
  return cache;
}

int g_parses = 0;

// Gives the meshes and images render store ids, again after the store was reset.
void Upload(ModelAsset& a) {
  RenderStore& store = RenderStore::Main();
  // A fresh asset with 2 meshes has 0 ids, so the sizes differ and the upload goes ahead; one lost
  // id is likewise enough to redo them all.
  bool valid = a.meshIds.size() == a.meshes.size() && a.textureIds.size() == a.images.size();
  for (std::size_t i = 0; valid && i < a.meshIds.size(); ++i) valid = store.Mesh(a.meshIds[i]) != nullptr;
  for (std::size_t i = 0; valid && i < a.textureIds.size(); ++i) valid = store.Texture(a.textureIds[i]) != nullptr;
  if (valid) return;
  // Whatever survived goes too, so filling the asset again never leaves a second copy behind.
  for (const MeshId id : a.meshIds) store.RemoveMesh(id);
  for (const TextureId id : a.textureIds) store.RemoveTexture(id);
  a.textureIds.clear();
  // Images go first because each primitive's material takes its texture id from this list before
  // the mesh is added.
  for (const auto& image : a.images) a.textureIds.push_back(store.AddTexture(image));
  a.meshIds.clear();
  for (std::size_t m = 0; m < a.meshes.size(); ++m) {
    MeshData& mesh = *a.meshes[m];
    for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
      const int image = a.primitiveImages[m][p];
      mesh.primitives[p].material.texture = image >= 0 ? a.textureIds[static_cast<std::size_t>(image)] : TextureId{};
    }
    a.meshIds.push_back(store.AddMesh(a.meshes[m]));
  }
}

}  // namespace

std::shared_ptr<const AnimationClip> ModelAsset::FindClip(std::string_view name) const {
  for (const auto& c : clips)
    if (c->name == name) return c;
  return nullptr;
}

std::shared_ptr<const ModelAsset> ModelCache::Load(const std::string& file) {
  const std::string full = Resources::FullPath(file, ".glb");
  auto& cache = Cache();
  if (auto it = cache.find(full); it != cache.end()) {
    if (it->second.asset) Upload(*it->second.asset);
    return it->second.asset;
  }
  const std::string source = file + ".glb";
  // Entered before reading, so both failure returns below leave a null asset behind, and later
  // calls return null without reading or logging again.
  Entry& entry = cache[full];
  LoadStatus status = LoadStatus::Missing;
  std::string why;
  const auto bytes = Resources::ReadBytes(file, ".glb", &status, &why);
  if (!bytes) {
    Log::Error(source + ": " + (status == LoadStatus::Missing ? std::string("model file not found") : why));
    return nullptr;
  }
  // Counts files whose bytes were read, even if parsing then fails.
  ++g_parses;
  std::string error;
  auto asset = ParseGlb(*bytes, error);
  if (!asset) {
    Log::Error(source + ": " + error);
    return nullptr;
  }
  asset->source = source;
  Upload(*asset);
  entry.asset = asset;
  return asset;
}

void ModelCache::Clear() {
  Cache().clear();
  g_parses = 0;
}

int ModelCache::parseCount() { return g_parses; }
std::size_t ModelCache::size() { return Cache().size(); }

namespace {
const ResetRegistration kReset{ResetStage::Data, [] { ModelCache::Clear(); }};
}  // namespace


}  // namespace plat
