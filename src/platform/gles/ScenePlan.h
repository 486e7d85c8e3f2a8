#pragma once
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/DrawList.h"
#include "platform/render/MeshData.h"

namespace plat {

// The CPU half of the 3D pass: packs meshes into the vertex layout the shaders read, and turns a
// frame's mesh draws into few draw calls. Repeated meshes become one instanced draw each; small
// meshes drawn once are transformed here and merged into one stream, so a room of many distinct
// pieces costs a couple of draws. Nothing here touches GL.

// 32 bytes: the layout of every 3D vertex buffer.
struct PackedVertex {
  glm::vec3 position{0.0f};
  std::int8_t normal[4] = {0, 127, 0, 0};
  std::uint8_t color[4] = {255, 255, 255, 255};  // base colour × vertex colour, linear
  std::uint8_t emissive[4] = {0, 0, 0, 0};
  glm::vec2 uv{0.0f};
};
static_assert(sizeof(PackedVertex) == 32);

// Index range of a mesh sharing one draw state.
struct MeshPart {
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
  std::uint32_t firstVertex = 0;  // a part's vertices are contiguous too
  std::uint32_t vertexCount = 0;
  TextureId texture;
  bool doubleSided = false;
  bool transparent = false;
};

struct PackedMesh {
  std::vector<PackedVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<MeshPart> parts;  // primitives of equal state joined
  glm::vec3 boundsMin{0.0f};
  glm::vec3 boundsMax{0.0f};
};

// Joins primitives of the same texture, sidedness and transparency; bad indices are dropped.
void PackMesh(const MeshData& mesh, PackedMesh& out);

struct InstanceData {
  glm::mat4 world{1.0f};
  glm::vec4 tint{1.0f};
};

struct InstancedDraw {
  int slot = 0;  // the renderer's mesh slot
  int part = 0;
  std::uint32_t firstInstance = 0;
  std::uint32_t instanceCount = 0;
  std::uint32_t casterCount = 0;  // the first instances cast shadows
  std::uint32_t stillCount = 0;   // of which the first have not moved lately
  TextureId texture;
  bool doubleSided = false;
};

struct IndexRange {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

// A shadow caster as the shadow cache knows it: what it draws and where.
struct CasterKey {
  MeshId mesh;
  glm::mat4 world{1.0f};
  std::uint64_t hash = 0;
  bool operator==(const CasterKey& o) const { return hash == o.hash && mesh == o.mesh && world == o.world; }
};

struct ScenePlan {
  std::vector<InstanceData> instances;
  std::vector<InstancedDraw> opaque;       // near to far
  std::vector<InstancedDraw> transparent;  // textured see-through parts, far to near
  // The merged stream, in world space with the tint applied:
  // [single-sided | single-sided casters: moving, still | double-sided casters: still, moving |
  //  double-sided | see-through far to near]
  std::vector<PackedVertex> vertices;
  std::vector<std::uint32_t> indices;
  // Changes whenever the merged stream does: the same number means the same vertices and
  // indices as the last plan, which need no upload.
  std::uint64_t mergedRevision = 0;
  IndexRange singleSided, doubleSided, casters, seeThrough;
  IndexRange stillCasters;      // the casters of the merged stream that have not moved lately
  IndexRange movingCasters[2];  // the others, single-sided then double-sided
  // The casters that have not moved lately, sorted by hash: a shadow drawn of exactly these
  // may be kept while this list stays the same.
  std::vector<CasterKey> still;
  bool anyCaster = false;
  bool anyMovingCaster = false;
  glm::vec3 casterMin{0.0f};
  glm::vec3 casterMax{0.0f};
};

// What the planner knows of a mesh the renderer holds.
struct PlanMesh {
  const PackedMesh* packed = nullptr;
  int slot = -1;
};

class ScenePlanner {
 public:
  // A mesh drawn this many vertices in total (instances × vertices) or fewer is merged.
  static constexpr std::size_t kMergeVertices = 4096;
  // A caster drawn this many frames in a row with the same mesh and transform counts as still.
  // Not one: a thing that pauses for a frame would be drawn into the kept shadow and out again.
  static constexpr int kStillFrames = 8;

  // `meshes[i]` describes `list.meshes[i]` (packed null: skip it).
  void Plan(const DrawList& list, const std::vector<PlanMesh>& meshes, int slotCount, ScenePlan& out);

 private:
  struct Ref {
    std::uint32_t draw;
    std::uint32_t part;
    float distance;
    float farSide;  // the distance to the far side of its bounds: big backgrounds sort last
  };
  struct Track {
    CasterKey key;
    int frames = 0;  // in a row, up to this one
  };
  int FramesStill(const CasterKey& key) const;
  // One merged piece as it was transformed: kept across frames, so an unchanged piece is copied,
  // not transformed again, and an unchanged stream is not built at all.
  struct Member {
    MeshId mesh;
    std::uint32_t part = 0;
    glm::mat4 world{1.0f};
    glm::vec4 tint{1.0f};
    std::uint64_t hash = 0;
    std::uint32_t firstVertex = 0;  // where it went in the stream
    bool Same(const Member& o) const {
      return hash == o.hash && mesh == o.mesh && part == o.part && world == o.world && tint == o.tint;
    }
  };
  void Merge(const DrawList& list, const std::vector<PlanMesh>& meshes, ScenePlan& out);
  void Append(const DrawList& list, const std::vector<PlanMesh>& meshes, const Ref& r, Member& m, ScenePlan& out);
  const Member* Previous(const Member& m) const;
  std::vector<std::uint32_t> counts_;
  std::vector<Ref> buckets_[7];
  std::vector<std::uint8_t> stillDraw_;  // per draw of the list
  std::vector<Track> tracks_, nextTracks_;  // casters seen last frame and this one, by hash
  std::vector<Member> members_, lastMembers_;  // this stream's pieces and the last one's, in order
  std::vector<std::uint32_t> lastByHash_;      // the last stream's pieces, by hash
  std::vector<PackedVertex> lastVertices_;
  const ScenePlan* lastOut_ = nullptr;  // what the last stream was written to, at which revision
  std::uint64_t revision_ = 0;
  std::uint32_t marks_[8] = {};  // where the buckets start in the stream, and its end
  std::vector<Ref> grouped_;
  std::vector<Ref> transparentTextured_;
  std::vector<float> opaqueReach_;
  std::vector<std::uint32_t> opaqueOrder_;
  std::vector<InstancedDraw> opaqueSorted_;
};

// Camera-facing quads of the particles and trails.
struct BillboardVertex {
  glm::vec3 position{0.0f};
  glm::vec2 uv{0.0f};
  std::uint8_t color[4] = {255, 255, 255, 255};
  float textured = 0.0f;
};

struct BillboardBatch {
  Blend blend = Blend::Alpha;
  TextureId texture;
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

struct BillboardPlan {
  std::vector<BillboardVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<BillboardBatch> batches;  // see-through far to near, then additive by texture
};

void PlanBillboards(const DrawList& list, BillboardPlan& out);

}  // namespace plat
