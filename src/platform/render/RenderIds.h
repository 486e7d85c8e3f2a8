#pragma once
#include <cstdint>

namespace plat {

// A render resource (mesh, texture) by slot and generation: zero means none, and a stale id
// (its slot reused) matches nothing. Components hold these, never GL names.
template <class Tag>
struct RenderId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  bool operator==(const RenderId& o) const = default;
};

using MeshId = RenderId<struct MeshTag>;
using TextureId = RenderId<struct TextureTag>;

}  // namespace plat
