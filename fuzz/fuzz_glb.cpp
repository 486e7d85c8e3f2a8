// The glTF binary reader, fed any bytes as a model file.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/model/ModelAsset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto asset = plat::ParseGlb(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!asset == error.empty()) __builtin_trap();  // an answer, or a reason: always exactly one
  if (!asset) return 0;
  // What the model builder walks: every index it follows points inside the asset.
  for (const auto& node : asset->nodes) {
    if (node.mesh >= static_cast<int>(asset->meshes.size())) __builtin_trap();
    for (int child : node.children)
      if (child < 0 || child >= static_cast<int>(asset->nodes.size())) __builtin_trap();
  }
  for (int root : asset->roots)
    if (root < 0 || root >= static_cast<int>(asset->nodes.size())) __builtin_trap();
  for (const auto& mesh : asset->meshes)
    for (const auto& prim : mesh->primitives)
      for (auto i : prim.indices)
        if (i >= prim.vertices.size()) __builtin_trap();
  return 0;
}
