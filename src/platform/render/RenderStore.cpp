/*
 * Keeps meshes and textures in two slot arrays that share the same add, lookup and remove
 * templates. An id pairs a slot number with a generation, so a freed slot can be reused while
 * older ids to it find nothing. Removals and resets raise one revision shared by both arrays.
 */
#include "platform/render/RenderStore.h"

#include "platform/core/WorldReset.h"

namespace plat {

namespace {
// Reuses the first empty slot before growing. Ids count slots from 1: if the first slot's {1, 1}
// is removed, the next add returns {1, 2}, and {1, 1} no longer matches.
template <class T, class Id>
Id AddTo(std::vector<T>& slots, decltype(T::data) data) {
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (!slots[i].data) {
      slots[i].data = std::move(data);
      ++slots[i].generation;
      return Id{static_cast<std::uint32_t>(i + 1), slots[i].generation};
    }
  slots.push_back({std::move(data), 1});
  return Id{static_cast<std::uint32_t>(slots.size()), 1};
}

template <class T, class Id>
auto* Lookup(const std::vector<T>& slots, Id id) {
  using Data = typename decltype(T::data)::element_type;
  if (!id || id.index > slots.size()) return static_cast<Data*>(nullptr);
  const auto& s = slots[id.index - 1];
  // After a removal the generation still matches until the slot is reused; the result is null then
  // because the data pointer was reset.
  return s.generation == id.generation ? s.data.get() : nullptr;
}

template <class T, class Id>
bool RemoveFrom(std::vector<T>& slots, Id id) {
  if (!Lookup(slots, id)) return false;
  slots[id.index - 1].data.reset();
  return true;
}
}  // namespace

RenderStore& RenderStore::Main() {
  static RenderStore* store = new RenderStore();  // lives through process exit, like the scene
  return *store;
}

namespace {
const ResetRegistration kReset{ResetStage::Data, [] { RenderStore::Main().Reset(); }};
}  // namespace

MeshId RenderStore::AddMesh(std::shared_ptr<const MeshData> mesh) { return AddTo<Slot<MeshData>, MeshId>(meshes_, std::move(mesh)); }
const MeshData* RenderStore::Mesh(MeshId id) const { return Lookup(meshes_, id); }
// The bool adds 1 only when an entry was really removed, so a stale or repeated id leaves the
// revision alone.
void RenderStore::RemoveMesh(MeshId id) { revision_ += RemoveFrom(meshes_, id); }

TextureId RenderStore::AddTexture(std::shared_ptr<const Sprite> image) {
  return AddTo<Slot<Sprite>, TextureId>(textures_, std::move(image));
}
const Sprite* RenderStore::Texture(TextureId id) const { return Lookup(textures_, id); }
void RenderStore::RemoveTexture(TextureId id) { revision_ += RemoveFrom(textures_, id); }

RenderStore::Counts RenderStore::counts() const {
  Counts c;
  for (const auto& s : meshes_) {
    if (!s.data) continue;
    ++c.meshes;
    for (const auto& p : s.data->primitives)
      c.meshBytes += p.vertices.size() * sizeof(Vertex) + p.indices.size() * sizeof(std::uint32_t);
  }
  for (const auto& s : textures_) {
    if (!s.data) continue;
    ++c.textures;
    c.textureBytes += s.data->rgba.size();
  }
  return c;
}

void RenderStore::Reset() {
  // Generations survive, so ids handed out before the reset stay stale.
  for (auto& s : meshes_) s.data.reset();
  for (auto& s : textures_) s.data.reset();
  // Raised even if the store was already empty.
  ++revision_;
}

}  // namespace plat
