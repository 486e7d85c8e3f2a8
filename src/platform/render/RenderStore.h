#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/render/MeshData.h"
#include "platform/render/RenderIds.h"
#include "platform/resources/Sprite.h"

namespace plat {

// Every mesh and texture the game has loaded, by id. The model loader and the UI add to it;
// renderers read it and upload lazily, keyed by id. Entries live until removed or Reset.
class RenderStore {
 public:
  static RenderStore& Main();

  MeshId AddMesh(std::shared_ptr<const MeshData> mesh);
  const MeshData* Mesh(MeshId id) const;  // null for none or a stale id
  void RemoveMesh(MeshId id);

  TextureId AddTexture(std::shared_ptr<const Sprite> image);
  const Sprite* Texture(TextureId id) const;
  void RemoveTexture(TextureId id);

  // What the store holds now: live entries and the bytes of their vertex, index and pixel data.
  struct Counts {
    std::size_t meshes = 0;
    std::size_t meshBytes = 0;
    std::size_t textures = 0;
    std::size_t textureBytes = 0;
    bool operator==(const Counts&) const = default;
  };
  Counts counts() const;

  // Bumped whenever an entry goes away, so renderers can drop uploads they no longer need.
  std::uint64_t revision() const { return revision_; }
  void Reset();

 private:
  template <class T>
  struct Slot {
    std::shared_ptr<const T> data;
    std::uint32_t generation = 0;
  };
  std::vector<Slot<MeshData>> meshes_;
  std::vector<Slot<Sprite>> textures_;
  std::uint64_t revision_ = 0;
};

}  // namespace plat
