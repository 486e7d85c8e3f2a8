/*
 * Turns meshes and a frame's draw list into buffers and draw ranges for the renderer. PackMesh
 * runs ahead of planning and yields the parts that ScenePlanner::Plan sorts into seven merge
 * buckets, instanced groups or single textured see-through draws. Plan then has Merge write the
 * buckets as one world-space stream, through Append and Previous, and reads the ranges off the
 * marks Merge leaves. The planner carries state from frame to frame: caster tracks decide what
 * counts as still, and the last stream's pieces let unchanged ones be copied. PlanBillboards
 * stands apart and builds camera-facing quads in batches.
 */
#include "platform/gles/ScenePlan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

namespace plat {

namespace {
// Rounded to nearest; a plain add-and-truncate, as this runs for every merged vertex each frame.
std::uint8_t ToUnorm8(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
// The cast cuts toward zero, so the half is added away from zero: -0.3 gives -38.1, then -38.6,
// then -38. The clamp keeps the result within -127 to 127, so -128 is never produced.
std::int8_t ToSnorm8(float v) {
  const float x = std::clamp(v, -1.0f, 1.0f) * 127.0f;
  return static_cast<std::int8_t>(x < 0.0f ? x - 0.5f : x + 0.5f);
}

// Scaled so its largest component fills the byte; the shaders normalise, so no square root here.
void PackNormal(const glm::vec3& n, std::int8_t out[4]) {
  const float big = std::max(std::max(std::abs(n.x), std::abs(n.y)), std::abs(n.z));
  // A zero normal would divide by zero below, so it becomes straight up, the same default
  // PackedVertex has. Written as a negated test so that a NaN in `big` lands here too.
  if (!(big > 1e-12f)) {
    out[0] = 0;
    out[1] = 127;
    out[2] = 0;
    out[3] = 0;
    return;
  }
  // For example (0, 3, 4) has 4 as its largest component, becomes (0, 0.75, 1) and is stored as 0,
  // 95, 127.
  const glm::vec3 u = n * (1.0f / big);
  out[0] = ToSnorm8(u.x);
  out[1] = ToSnorm8(u.y);
  out[2] = ToSnorm8(u.z);
  out[3] = 0;
}

// The result is not of unit length. That does no harm in Append, since PackNormal rescales
// whatever it is given.
glm::vec3 UnpackNormal(const std::int8_t n[4]) {
  return {static_cast<float>(n[0]) / 127.0f, static_cast<float>(n[1]) / 127.0f, static_cast<float>(n[2]) / 127.0f};
}

// Gives texture handles an order, index before generation, so sorts can bring equal textures
// together.
auto TextureKey(TextureId t) { return std::make_pair(t.index, t.generation); }

std::uint64_t Mix(std::uint64_t h, std::uint32_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h * 0xff51afd7ed558ccdull;
}

// Hashes the bit patterns, not the values: 0.0 and -0.0 compare equal yet hash apart. As the
// comparisons of keys and members test the hash first, such a pair counts as different, which
// costs a fresh transform or a restarted still count.
std::uint64_t MixFloats(std::uint64_t h, const float* f, int n) {
  for (int i = 0; i < n; ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, f + i, 4);
    h = Mix(h, bits);
  }
  return h;
}

// The tint is left out on purpose of the key: a caster that only changes colour keeps its still
// count and its place in the kept shadow.
std::uint64_t HashCaster(MeshId mesh, const glm::mat4& world) {
  return MixFloats(Mix(Mix(0, mesh.index), mesh.generation), &world[0][0], 16);
}

bool ByHash(const CasterKey& a, const CasterKey& b) { return a.hash < b.hash; }

// Widens outLo and outHi instead of setting them, so the caller must seed them with the float
// extremes before the first mesh. All eight corners are needed because a rotation can make any of
// them the outermost; the bits of `c` choose them, 5 being hi.x, lo.y, hi.z.
void WorldBounds(const glm::mat4& m, const glm::vec3& lo, const glm::vec3& hi, glm::vec3& outLo, glm::vec3& outHi) {
  for (int c = 0; c < 8; ++c) {
    const glm::vec3 p((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z);
    const glm::vec3 w = glm::vec3(m * glm::vec4(p, 1.0f));
    outLo = glm::min(outLo, w);
    outHi = glm::max(outHi, w);
  }
}
}  // namespace

// Gives each primitive the number of its draw state, in order of first appearance, then writes the
// vertices and indices state by state. Whatever `out` held before is discarded.
void PackMesh(const MeshData& mesh, PackedMesh& out) {
  out = PackedMesh{};
  struct Key {
    TextureId texture;
    bool doubleSided;
    bool transparent;
    bool operator==(const Key&) const = default;
  };
  std::vector<Key> keys;
  std::vector<int> keyOf(mesh.primitives.size());
  for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
    const Material& m = mesh.primitives[p].material;
    // Transparency comes from the material's alpha alone; the alpha of the vertex colours plays no
    // part in the choice.
    const Key k{m.texture, m.doubleSided, m.baseColor.a < 0.999f};
    auto it = std::find(keys.begin(), keys.end(), k);
    // Taken before the push: for a new key the distance to the end is the very position it is
    // about to get, and the push may invalidate `it`.
    keyOf[p] = static_cast<int>(it - keys.begin());
    if (it == keys.end()) keys.push_back(k);
  }
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (std::size_t k = 0; k < keys.size(); ++k) {
    MeshPart part;
    part.texture = keys[k].texture;
    part.doubleSided = keys[k].doubleSided;
    part.transparent = keys[k].transparent;
    part.firstIndex = static_cast<std::uint32_t>(out.indices.size());
    part.firstVertex = static_cast<std::uint32_t>(out.vertices.size());
    // All primitives are scanned again for each key, which makes every part contiguous in both
    // arrays. With states A, B, A the first part takes primitives 0 and 2, the second takes
    // primitive 1. Append relies on this to copy a part as one block.
    for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
      if (keyOf[p] != static_cast<int>(k)) continue;
      const Primitive& prim = mesh.primitives[p];
      const auto base = static_cast<std::uint32_t>(out.vertices.size());
      const auto n = static_cast<std::uint32_t>(prim.vertices.size());
      for (const Vertex& v : prim.vertices) {
        PackedVertex pv;
        pv.position = v.position;
        PackNormal(v.normal, pv.normal);
        const glm::vec4 c = v.color * prim.material.baseColor;
        for (int i = 0; i < 4; ++i) pv.color[i] = ToUnorm8(c[i]);
        for (int i = 0; i < 3; ++i) pv.emissive[i] = ToUnorm8(prim.material.emissive[i]);
        pv.uv = v.uv;
        out.vertices.push_back(pv);
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
      }
      if (prim.indices.empty()) {  // a plain triangle list
        for (std::uint32_t i = 0; i + 3 <= n; ++i) out.indices.push_back(base + i);
      } else {
        // Whole triangles only, and none that points past the vertices.
        for (std::size_t t = 0; t + 3 <= prim.indices.size(); t += 3) {
          const std::uint32_t a = prim.indices[t], b = prim.indices[t + 1], c = prim.indices[t + 2];
          if (a >= n || b >= n || c >= n) continue;
          // Indices count from the start of the whole mesh, not of the primitive: after 4 earlier
          // vertices, the triangle 0, 1, 2 is stored as 4, 5, 6.
          out.indices.insert(out.indices.end(), {base + a, base + b, base + c});
        }
      }
    }
    part.indexCount = static_cast<std::uint32_t>(out.indices.size()) - part.firstIndex;
    part.vertexCount = static_cast<std::uint32_t>(out.vertices.size()) - part.firstVertex;
    // A part without indices is left out, but its vertices stay in the array and still count for
    // the bounds and for the merge limit in Plan.
    if (part.indexCount > 0) out.parts.push_back(part);
  }
  if (out.vertices.empty()) lo = hi = glm::vec3(0.0f);
  out.boundsMin = lo;
  out.boundsMax = hi;
}

// Finds the piece of the last stream that equals `m`, or null. The hash only narrows the search;
// Same settles collisions. An empty lastByHash_, as Merge leaves it when the last stream is
// unknown, finds nothing. The pointer leads into lastMembers_ and holds only until Merge swaps
// that vector.
const ScenePlanner::Member* ScenePlanner::Previous(const Member& m) const {
  auto it = std::lower_bound(lastByHash_.begin(), lastByHash_.end(), m.hash,
                             [&](std::uint32_t i, std::uint64_t h) { return lastMembers_[i].hash < h; });
  for (; it != lastByHash_.end() && lastMembers_[*it].hash == m.hash; ++it)
    if (lastMembers_[*it].Same(m)) return &lastMembers_[*it];
  return nullptr;
}

void ScenePlanner::Append(const DrawList& list, const std::vector<PlanMesh>& meshes, const Ref& r, Member& member,
                          ScenePlan& out) {
  const MeshDraw& d = list.meshes[r.draw];
  const PackedMesh& mesh = *meshes[r.draw].packed;
  const MeshPart& part = mesh.parts[r.part];
  const glm::mat4& m = d.world;
  const auto base = static_cast<std::uint32_t>(out.vertices.size());
  // Kept for the next frame, when this member is in lastMembers_ and its vertices are copied from
  // here.
  member.firstVertex = base;
  out.vertices.resize(base + part.vertexCount);
  PackedVertex* dst = out.vertices.data() + base;
  const Member* before = Previous(member);
  if (before) {
    // Sound because equal members share mesh, part, transform and tint, so the vertex count is the
    // same and the finished bytes are too. lastVertices_ holds the previous stream while the new
    // one is written.
    std::memcpy(static_cast<void*>(dst), lastVertices_.data() + before->firstVertex, part.vertexCount * sizeof(PackedVertex));
  } else {
    // The inverse transpose keeps normals perpendicular under uneven scale. Stretching x by 2
    // turns the normal (1, 1, 0) into (0.5, 1, 0), still at right angles to the stretched surface
    // direction (2, -1, 0).
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
    const bool tinted = d.tint != glm::vec4(1.0f);
    const PackedVertex* src = mesh.vertices.data() + part.firstVertex;
    for (std::uint32_t v = 0; v < part.vertexCount; ++v) {
      PackedVertex pv = src[v];
      pv.position = glm::vec3(m[0]) * pv.position.x + glm::vec3(m[1]) * pv.position.y +
                    glm::vec3(m[2]) * pv.position.z + glm::vec3(m[3]);
      PackNormal(normalMatrix * UnpackNormal(pv.normal), pv.normal);
      // A white tint skips the round trip through floats. Otherwise colour takes the whole tint,
      // while emissive takes only its alpha, so a glow fades with its piece but keeps its hue.
      if (tinted) {
        for (int i = 0; i < 4; ++i) pv.color[i] = ToUnorm8(static_cast<float>(pv.color[i]) * (1.0f / 255.0f) * d.tint[i]);
        for (int i = 0; i < 3; ++i)
          pv.emissive[i] = ToUnorm8(static_cast<float>(pv.emissive[i]) * (1.0f / 255.0f) * d.tint.a);
      }
      dst[v] = pv;
    }
  }
  const std::size_t at = out.indices.size();
  out.indices.resize(at + part.indexCount);
  const std::uint32_t* from = mesh.indices.data() + part.firstIndex;
  std::uint32_t* to = out.indices.data() + at;
  // Mesh indices are moved from the part's place in the mesh to its place in the stream. With base
  // 10 and firstVertex 30, index 31 becomes 11.
  const std::uint32_t shift = base - part.firstVertex;  // unsigned wrap-around adds correctly
  for (std::uint32_t i = 0; i < part.indexCount; ++i) to[i] = from[i] + shift;
}

// How many frames in a row, up to the last one, this mesh was cast with exactly this transform; 0
// if it was not. It searches tracks_, so it must run before Plan swaps in the tracks of the
// current frame.
int ScenePlanner::FramesStill(const CasterKey& key) const {
  auto it = std::lower_bound(tracks_.begin(), tracks_.end(), key.hash,
                             [](const Track& t, std::uint64_t h) { return t.key.hash < h; });
  for (; it != tracks_.end() && it->key.hash == key.hash; ++it)
    if (it->key == key) return it->frames;
  return 0;
}

// The merged stream, bucket after bucket, so each pass draws one contiguous range. Opaque pieces
// go near to far, so the depth test spares the shading of what lies behind them. When every
// piece is the one the last stream held at that place, that stream is kept as it is.
void ScenePlanner::Merge(const DrawList& list, const std::vector<PlanMesh>& meshes, ScenePlan& out) {
  auto nearFirst = [](const Ref& a, const Ref& b) { return a.distance < b.distance; };
  auto farFirst = [](const Ref& a, const Ref& b) { return a.distance > b.distance; };
  // Stable, so pieces at equal distance keep the list's order and a scene at rest yields the same
  // member sequence each frame.
  for (int b = 0; b < 6; ++b) std::stable_sort(buckets_[b].begin(), buckets_[b].end(), nearFirst);
  std::stable_sort(buckets_[6].begin(), buckets_[6].end(), farFirst);
  // Where each bucket starts: a piece may change bucket (start or stop casting, become still)
  // and leave the stream's order as it was.
  members_.clear();
  std::uint32_t indexCount = 0;
  for (int b = 0; b < 7; ++b) {
    // Marks are set even when the stream is then kept, because a piece can cross a bucket border
    // without changing the order of the members.
    marks_[b] = indexCount;
    for (const Ref& r : buckets_[b]) {
      const MeshDraw& d = list.meshes[r.draw];
      Member m{d.mesh, r.part, d.world, d.tint};
      m.hash = Mix(MixFloats(HashCaster(d.mesh, d.world), &d.tint[0], 4), r.part);
      members_.push_back(m);
      indexCount += meshes[r.draw].packed->parts[r.part].indexCount;
    }
  }
  marks_[7] = indexCount;
  // The last stream is only known while `out` holds it untouched.
  const bool haveLast = lastOut_ == &out && out.mergedRevision == revision_ && revision_ != 0;
  if (haveLast && members_.size() == lastMembers_.size() &&
      std::equal(members_.begin(), members_.end(), lastMembers_.begin(),
                 [](const Member& a, const Member& b) { return a.Same(b); }))
    return;

  lastByHash_.clear();
  if (haveLast) {
    // The old vertices must be moved aside before the clear below, since Append copies unchanged
    // pieces out of them. The swap also recycles the memory of both buffers.
    out.vertices.swap(lastVertices_);
    for (std::uint32_t i = 0; i < lastMembers_.size(); ++i) lastByHash_.push_back(i);
    std::sort(lastByHash_.begin(), lastByHash_.end(),
              [&](std::uint32_t a, std::uint32_t b) { return lastMembers_[a].hash < lastMembers_[b].hash; });
  }
  out.vertices.clear();
  out.indices.clear();
  // `k` follows the same bucket order in which members_ was filled above, so each piece meets its
  // own member.
  std::size_t k = 0;
  for (const auto& bucket : buckets_)
    for (const Ref& r : bucket) Append(list, meshes, r, members_[k++], out);
  // Only after the last Append: until then Previous still reads lastMembers_, whose offsets belong
  // to lastVertices_.
  members_.swap(lastMembers_);
  out.mergedRevision = ++revision_;
  lastOut_ = &out;
}

// Counts the draws per slot, sorts every part into a bucket or list, builds the instanced and
// see-through draws, then merges. One planner should see consecutive frames, as stillness is
// judged against the previous call.
void ScenePlanner::Plan(const DrawList& list, const std::vector<PlanMesh>& meshes, int slotCount, ScenePlan& out) {
  out.instances.clear();
  out.opaque.clear();
  out.transparent.clear();
  out.singleSided = out.doubleSided = out.casters = out.seeThrough = IndexRange{};
  out.stillCasters = out.movingCasters[0] = out.movingCasters[1] = IndexRange{};
  out.still.clear();
  out.anyCaster = out.anyMovingCaster = false;
  out.casterMin = glm::vec3(std::numeric_limits<float>::max());
  out.casterMax = glm::vec3(std::numeric_limits<float>::lowest());
  counts_.assign(static_cast<std::size_t>(std::max(slotCount, 0)), 0);
  for (auto& b : buckets_) b.clear();
  grouped_.clear();
  transparentTextured_.clear();
  opaqueReach_.clear();
  nextTracks_.clear();

  const std::size_t n = std::min(list.meshes.size(), meshes.size());
  stillDraw_.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i)
    if (meshes[i].packed && meshes[i].slot >= 0 && meshes[i].slot < slotCount) ++counts_[meshes[i].slot];

  const glm::vec3 eye = list.camera.position;
  for (std::size_t i = 0; i < n; ++i) {
    const PlanMesh& pm = meshes[i];
    if (!pm.packed || pm.slot < 0 || pm.slot >= slotCount) continue;
    const MeshDraw& d = list.meshes[i];
    const PackedMesh& mesh = *pm.packed;
    // Weighs the whole mesh, not the single part: 100 vertices drawn 40 times make 4000 and are
    // merged, 41 times make 4100 and are instanced.
    const bool mergeable = counts_[pm.slot] * mesh.vertices.size() <= kMergeVertices;
    const bool drawSeeThrough = d.tint.a < 0.999f;
    // A fully faded draw leaves no track either, so it starts its still count afresh when it
    // returns. It was already counted for its slot above.
    if (d.tint.a <= 0.0f) continue;
    const glm::vec3 centre = glm::vec3(d.world * glm::vec4((mesh.boundsMin + mesh.boundsMax) * 0.5f, 1.0f));
    const float distance = glm::length(centre - eye);
    const float radius = 0.5f * glm::length(glm::mat3(d.world) * (mesh.boundsMax - mesh.boundsMin));
    bool casts = false;
    // See-through draws cast nothing, and at least one opaque part is needed for the mesh to count
    // as a caster.
    if (d.castsShadow && !drawSeeThrough)
      for (const MeshPart& part : mesh.parts) casts = casts || !part.transparent;
    bool still = false;
    if (casts) {
      const CasterKey key{d.mesh, d.world, HashCaster(d.mesh, d.world)};
      // This frame is included, so the eighth in a row is the first to count as still. A new
      // transform makes a new key and starts again at 1. The stored count stops at kStillFrames,
      // which is enough to stay still from then on.
      const int frames = FramesStill(key) + 1;
      nextTracks_.push_back({key, std::min(frames, kStillFrames)});
      still = frames >= kStillFrames;
      if (still) out.still.push_back(key);
      else out.anyMovingCaster = true;
      WorldBounds(d.world, mesh.boundsMin, mesh.boundsMax, out.casterMin, out.casterMax);
      out.anyCaster = true;
    }
    stillDraw_[i] = still;
    for (std::size_t k = 0; k < mesh.parts.size(); ++k) {
      const MeshPart& part = mesh.parts[k];
      const Ref ref{static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(k), distance, distance + radius};
      // Textured see-through parts need a draw of their own to bind the texture; untextured ones
      // are merged whatever the size of their mesh.
      if (part.transparent || drawSeeThrough) {
        (part.texture ? transparentTextured_ : buckets_[6]).push_back(ref);
        continue;
      }
      if (!part.texture && mergeable) {
        // The numbering puts all casters side by side in 1 to 4 and the still ones in 2 and 3,
        // across the sidedness border, so each shadow pass gets one unbroken range. The ranges at
        // the end of Plan depend on it.
        const int bucket = part.doubleSided ? (casts ? (still ? 3 : 4) : 5) : (casts ? (still ? 2 : 1) : 0);
        buckets_[bucket].push_back(ref);
      } else {
        grouped_.push_back(ref);
      }
    }
  }
  // FramesStill does a binary search on this next frame, so it has to be ordered by hash.
  std::sort(nextTracks_.begin(), nextTracks_.end(), [](const Track& a, const Track& b) { return a.key.hash < b.key.hash; });
  tracks_.swap(nextTracks_);
  // Sorted so that reordering the draw list does not by itself make the list of still casters look
  // changed.
  std::sort(out.still.begin(), out.still.end(), ByHash);

  // Instanced groups, sorted by state; the casters of a group come first, the still ones first
  // of all.
  auto casterRank = [&](const Ref& r) { return list.meshes[r.draw].castsShadow ? (stillDraw_[r.draw] ? 0 : 1) : 2; };
  auto partOf = [&](const Ref& r) -> const MeshPart& { return meshes[r.draw].packed->parts[r.part]; };
  std::stable_sort(grouped_.begin(), grouped_.end(), [&](const Ref& a, const Ref& b) {
    const MeshPart& pa = partOf(a);
    const MeshPart& pb = partOf(b);
    const auto ka = std::make_tuple(pa.doubleSided, TextureKey(pa.texture), meshes[a.draw].slot, a.part, casterRank(a));
    const auto kb = std::make_tuple(pb.doubleSided, TextureKey(pb.texture), meshes[b.draw].slot, b.part, casterRank(b));
    return ka < kb;
  });
  for (std::size_t i = 0; i < grouped_.size();) {
    const Ref& first = grouped_[i];
    InstancedDraw draw;
    draw.slot = meshes[first.draw].slot;
    draw.part = static_cast<int>(first.part);
    draw.texture = partOf(first).texture;
    draw.doubleSided = partOf(first).doubleSided;
    draw.firstInstance = static_cast<std::uint32_t>(out.instances.size());
    std::size_t j = i;
    float nearest = std::numeric_limits<float>::max();
    // Slot and part are enough to end a group, since texture and sidedness belong to the part. The
    // caster counts describe the front of the group only because casterRank sorted it that way;
    // faded draws and transparent parts never get here, so castsShadow alone is tested.
    for (; j < grouped_.size() && meshes[grouped_[j].draw].slot == draw.slot && grouped_[j].part == first.part; ++j) {
      const MeshDraw& d = list.meshes[grouped_[j].draw];
      out.instances.push_back({d.world, d.tint});
      if (d.castsShadow) ++draw.casterCount;
      if (d.castsShadow && stillDraw_[grouped_[j].draw]) ++draw.stillCount;
      // A group is placed by the nearest far side among its instances. A room 1 away with radius 6
      // reaches 7, a figure 3 away with radius 1 reaches 4, so the figure is drawn first.
      nearest = std::min(nearest, grouped_[j].farSide);
    }
    draw.instanceCount = static_cast<std::uint32_t>(j - i);
    out.opaque.push_back(draw);
    opaqueReach_.push_back(nearest);
    i = j;
  }
  // Near to far, so that software and tiled renderers reject hidden pixels before shading them:
  // the customer before the bed before the room.
  opaqueOrder_.resize(out.opaque.size());
  // Sorts positions instead of the draws, as opaqueReach_ is matched to out.opaque by index.
  for (std::size_t k = 0; k < opaqueOrder_.size(); ++k) opaqueOrder_[k] = static_cast<std::uint32_t>(k);
  std::stable_sort(opaqueOrder_.begin(), opaqueOrder_.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return opaqueReach_[a] < opaqueReach_[b]; });
  opaqueSorted_.clear();
  for (std::uint32_t k : opaqueOrder_) opaqueSorted_.push_back(out.opaque[k]);
  out.opaque.swap(opaqueSorted_);

  auto farFirst = [](const Ref& a, const Ref& b) { return a.distance > b.distance; };
  std::stable_sort(transparentTextured_.begin(), transparentTextured_.end(), farFirst);
  // One draw per piece even for repeated meshes: grouping them would break the far to near order
  // that blending needs.
  for (const Ref& r : transparentTextured_) {
    InstancedDraw draw;
    draw.slot = meshes[r.draw].slot;
    draw.part = static_cast<int>(r.part);
    draw.texture = partOf(r).texture;
    draw.doubleSided = partOf(r).doubleSided;
    draw.firstInstance = static_cast<std::uint32_t>(out.instances.size());
    draw.instanceCount = 1;
    out.instances.push_back({list.meshes[r.draw].world, list.meshes[r.draw].tint});
    out.transparent.push_back(draw);
  }

  Merge(list, meshes, out);
  // Covers the buckets from `from` up to but not including `to`, and is valid only after Merge has
  // set the marks.
  auto range = [&](int from, int to) { return IndexRange{marks_[from], marks_[to] - marks_[from]}; };
  out.singleSided = range(0, 3);
  out.doubleSided = range(3, 6);
  out.seeThrough = range(6, 7);
  out.casters = range(1, 5);
  out.stillCasters = range(2, 4);
  out.movingCasters[0] = range(1, 2);
  out.movingCasters[1] = range(4, 5);
  // Without casters the box is still inside out from its seeds.
  if (!out.anyCaster) out.casterMin = out.casterMax = glm::vec3(0.0f);
}

// Orders alpha quads by depth, appends the additive ones by texture, then writes four vertices and
// six indices for each visible quad. Without a valid camera the plan stays empty.
void PlanBillboards(const DrawList& list, BillboardPlan& out) {
  out.vertices.clear();
  out.indices.clear();
  out.batches.clear();
  if (!list.camera.valid || list.billboards.empty()) return;
  const glm::mat4& v = list.camera.view;
  // glm indexes by column first, so these are the rows of the view's rotation, which are the
  // camera's axes in world space.
  const glm::vec3 right(v[0][0], v[1][0], v[2][0]);
  const glm::vec3 up(v[0][1], v[1][1], v[2][1]);
  const glm::vec3 forward(v[0][2], v[1][2], v[2][2]);

  // Keeps its memory between calls, one per thread, hence the clear.
  thread_local std::vector<std::pair<float, std::uint32_t>> order;
  order.clear();
  for (std::uint32_t i = 0; i < list.billboards.size(); ++i) {
    const BillboardDraw& b = list.billboards[i];
    // The depth is negated so that an ascending sort puts the largest first: 5 becomes -5 and
    // comes before -2.
    if (b.blend == Blend::Alpha) order.push_back({-glm::dot(b.center - list.camera.position, forward), i});
  }
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const std::size_t alphaCount = order.size();
  for (std::uint32_t i = 0; i < list.billboards.size(); ++i) {
    const BillboardDraw& b = list.billboards[i];
    if (b.blend == Blend::Additive) order.push_back({0.0f, i});
  }
  // Additive quads need no order among themselves, so they group by texture.
  std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(alphaCount), order.end(), [&](const auto& a, const auto& b) {
    return TextureKey(list.billboards[a.second].texture) < TextureKey(list.billboards[b.second].texture);
  });

  for (const auto& [depth, i] : order) {
    (void)depth;
    const BillboardDraw& b = list.billboards[i];
    // Skipped before the batch test, so an invisible quad neither opens a batch nor splits one.
    if (b.color.a <= 0.0f || b.size.x <= 0.0f || b.size.y <= 0.0f) continue;
    // Only neighbours join, to preserve the order: alpha quads with textures A, B, A make three
    // batches.
    if (out.batches.empty() || out.batches.back().blend != b.blend || !(out.batches.back().texture == b.texture))
      out.batches.push_back({b.blend, b.texture, static_cast<std::uint32_t>(out.indices.size()), 0});
    const float a = b.rotationDeg * 3.14159265f / 180.0f;
    // Half the width and half the height, turned within the camera's plane. At 90 degrees `r`
    // points along up and `u` against right.
    const glm::vec3 r = (std::cos(a) * right + std::sin(a) * up) * (b.size.x * 0.5f);
    const glm::vec3 u = (-std::sin(a) * right + std::cos(a) * up) * (b.size.y * 0.5f);
    BillboardVertex q;
    for (int k = 0; k < 4; ++k) q.color[k] = ToUnorm8(b.color[k]);
    q.textured = b.texture ? 1.0f : 0.0f;
    const auto base = static_cast<std::uint32_t>(out.vertices.size());
    // Starts at the lower left and goes round by way of the lower right; v is 1 at the bottom
    // edge. The indices below split the quad along the diagonal from corner 0 to corner 2.
    const glm::vec3 corners[4] = {b.center - r - u, b.center + r - u, b.center + r + u, b.center - r + u};
    const glm::vec2 uvs[4] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    for (int k = 0; k < 4; ++k) {
      q.position = corners[k];
      q.uv = uvs[k];
      out.vertices.push_back(q);
    }
    out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    out.batches.back().indexCount += 6;
  }
}

}  // namespace plat
