#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/RenderIds.h"

namespace plat {

// Flat-coloured surface of one primitive; a texture where the model has one. Colours are linear
// (as glTF stores them); the renderer converts its lit result to the screen's sRGB.
struct Material {
  glm::vec4 baseColor{1.0f};
  glm::vec3 emissive{0.0f};
  TextureId texture;
  bool doubleSided = false;
};

struct Vertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec2 uv{0.0f};  // v from the top of the image, as in glTF
  glm::vec4 color{1.0f};  // linear; multiplies the material's base colour (baked gradients, shading)
};

// Triangles sharing one material, counter-clockwise seen from their front side on screen (glTF's
// own order: mirroring its axes into ours keeps it).
struct Primitive {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  Material material;
};

// CPU-side geometry of one mesh, in the mesh's local space; renderers upload it on first use.
struct MeshData {
  std::string name;
  std::vector<Primitive> primitives;
  glm::vec3 boundsMin{0.0f};
  glm::vec3 boundsMax{0.0f};
  std::size_t TriangleCount() const;
  void ComputeBounds();
};

}  // namespace plat
