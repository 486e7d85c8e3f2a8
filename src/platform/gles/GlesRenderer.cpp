// The GLES 3.0 renderer. Sections:
//   helpers            compile and link, vertex layouts, streams
//   Impl               state: programs, buffers, targets, uploads
//   Init / targets     programs and fixed resources; the frame's targets at its size
//   uploads            meshes and images on first use; dropping what the store no longer has
//   passes             shadow map (drawn by SunShadow), meshes, particles, UI, resolve
//   public             the Renderer interface
#include "platform/gles/GlesRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <unordered_map>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/gles/FrameTargets.h"
#include "platform/gles/GlesProgram.h"
#include "platform/gles/GlesShaders.h"
#include "platform/gles/GlyphAtlas.h"
#include "platform/gles/MipChain.h"
#include "platform/gles/ScenePlan.h"
#include "platform/gles/SunShadow.h"
#include "platform/gles/UiImageAtlas.h"
#include "platform/gles/UiPlan.h"
#include "platform/log/Log.h"
#include "platform/render/RenderStore.h"

namespace plat {

namespace {
// Attribute slots shared by the mesh programs (see the shaders).
enum : GLuint { kPos = 0, kNormal, kColor, kEmissive, kUv, kWorld0, kWorld1, kWorld2, kWorld3, kTint };
// Texture units: the glyph atlas keeps its own, so glyphs never split a UI batch.
enum : GLint { kUnitGlyphs = 0, kUnitImage = 1, kUnitShadow = 2 };

// Index in the high half, generation in the low: index 3 of generation 2 gives 0x0000000300000002.
// Two ids that share an index but differ in generation thus never share a cache entry.
std::uint64_t Key(std::uint32_t index, std::uint32_t generation) {
  return (static_cast<std::uint64_t>(index) << 32) | generation;
}

const glm::vec3 kSunColor(0.56f, 0.53f, 0.47f);
const glm::vec3 kSkyColor(0.60f, 0.62f, 0.66f);
const glm::vec3 kGroundColor(0.44f, 0.40f, 0.37f);
const glm::vec3 kRimColor(0.16f, 0.155f, 0.15f);
// Records the layout into the bound vertex array, reading from whatever buffer is bound to
// GL_ARRAY_BUFFER, so both must be bound first. Normalized bytes arrive as fractions: 255 in a
// colour becomes 1.0, and 127 in a normal becomes 1.0.
void MeshAttributes() {
  const GLsizei stride = sizeof(PackedVertex);
  glEnableVertexAttribArray(kPos);
  glVertexAttribPointer(kPos, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, position)));
  glEnableVertexAttribArray(kNormal);
  glVertexAttribPointer(kNormal, 3, GL_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, normal)));
  glEnableVertexAttribArray(kColor);
  glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, color)));
  glEnableVertexAttribArray(kEmissive);
  glVertexAttribPointer(kEmissive, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(PackedVertex, emissive)));
  glEnableVertexAttribArray(kUv);
  glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, uv)));
}

// Points the instance attributes of the bound vertex array at instances from `first` on.
void InstanceAttributes(std::uint32_t first) {
  // GLES 3.0 has no draw call that starts at a given instance, so the start goes into the pointers
  // instead, and a draw from another first instance has to call this again. The instance buffer
  // must be bound to GL_ARRAY_BUFFER.
  const GLsizei stride = sizeof(InstanceData);
  const std::size_t base = static_cast<std::size_t>(first) * sizeof(InstanceData);
  for (GLuint i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(kWorld0 + i);
    // A matrix attribute takes four slots, one per column of 16 bytes, and the columns are read
    // from the very start of InstanceData. The divisor of 1 below moves on once per instance
    // rather than once per vertex.
    glVertexAttribPointer(kWorld0 + i, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + i * 16));
    glVertexAttribDivisor(kWorld0 + i, 1);
  }
  glEnableVertexAttribArray(kTint);
  glVertexAttribPointer(kTint, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(base + offsetof(InstanceData, tint)));
  glVertexAttribDivisor(kTint, 1);
}

// The merged stream is in world space already: identity transform, no tint.
void ConstantInstance() {
  // Works because mergedVao never enables these slots: a disabled attribute reads the context's
  // current value. That value belongs to the context and not to the vertex array, so it is set
  // again before merged draws.
  glVertexAttrib4f(kWorld0, 1, 0, 0, 0);
  glVertexAttrib4f(kWorld1, 0, 1, 0, 0);
  glVertexAttrib4f(kWorld2, 0, 0, 1, 0);
  glVertexAttrib4f(kWorld3, 0, 0, 0, 1);
  glVertexAttrib4f(kTint, 1, 1, 1, 1);
}

// Mesa's llvmpipe and softpipe, Google's SwiftShader (also behind ANGLE in browsers), and the
// Windows and Apple software fallbacks.
bool IsSoftwareRenderer(const std::string& device) {
  // The search is case-sensitive, hence both spellings of the last word. The string searched also
  // holds the GL version and the device hint, so a hint can decide the answer.
  for (const char* name : {"llvmpipe", "softpipe", "SwiftShader", "Software", "software"})
    if (device.find(name) != std::string::npos) return true;
  return false;
}

// Indices are 32 bits wide, so index 6 lies at byte 24. GL reads the pointer as an offset because
// an index buffer is bound.
void* IndexOffset(std::uint32_t first) { return reinterpret_cast<void*>(static_cast<std::size_t>(first) * 4); }

template <class T>
void Stream(GLenum target, GLuint buffer, const std::vector<T>& data) {
  glBindBuffer(target, buffer);
  // A fresh store each frame lets the driver keep drawing from last frame's copy.
  glBufferData(target, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.empty() ? nullptr : data.data(),
               GL_STREAM_DRAW);
}
}  // namespace

// All GL state of the renderer. BeginFrame sizes the targets, Submit uploads what is new, plans
// the scene and runs the passes in order, and EndFrame resolves and presents. The cached names and
// records such as litInUse describe the context, so code that changes the same GL state must reset
// them.
struct GlesRenderer::Impl {
  Options opt;
  RenderStore* store = nullptr;
  bool ready = false;

  // The mesh program's variants: textured (1), shadowed (2). Each is compiled when first drawn,
  // the shadowed ones on the frame after the first (the loading screen's): the first frame, which
  // shows no room, waits for none.
  struct LitProgram {
    GLuint id = 0;
    bool built = false;  // tried; one that failed is not tried again
    GLint viewProj = -1, shadowMatrix = -1, normalOffset = -1, eye = -1, shadowTexel = -1, twoSided = -1;
    // MeshPass raises frameNumber before the first use, so the starting 0 never counts as up to
    // date.
    std::uint64_t frameSet = 0;  // the frame whose uniforms it holds
  };
  enum : int { kTextured = 1, kShadowed = 2 };
  // Indexed by the bits above: 0 is plain, 1 textured, 2 shadowed, 3 both.
  LitProgram lits[4];
  // The variant bound by UseLit, or -1 when another program may be bound.
  int litInUse = -1;
  // What SetTwoSided last applied; -1 equals neither 0 nor 1, so the next call goes through.
  float twoSidedSet = -1.0f;
  // Raised once per MeshPass, whereas framesBegun counts the frames that BeginFrame opened.
  std::uint64_t frameNumber = 0;
  std::uint64_t framesBegun = 0;
  // This pass's camera and shadow values, kept here because a variant receives them only when
  // UseLit first needs it.
  struct {
    glm::mat4 viewProj{1.0f}, shadowMatrix{1.0f};
    glm::vec3 eye{0.0f};
    float normalOffset = 0.0f, penumbra = 0.0f;
  } litFrame;
  GLuint billboard = 0, ui = 0;
  GLint billboardViewProj = -1, billboardImage = -1, uiToClip = -1, uiGlyphs = -1, uiImage = -1;

  GLuint mergedVao = 0, mergedVbo = 0, mergedIbo = 0, instanceVbo = 0;
  std::uint64_t mergedUploaded = 0;  // the plan's merged revision the buffers hold
  GLuint billboardVao = 0, billboardVbo = 0, billboardIbo = 0;
  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
  GLuint glyphTex = 0, whiteTex = 0;
  SunShadow sun;

  FrameTargets targets;
  // The size of the current targets and the smoothing to ask for at the next size. Submit lowers
  // samples once multisampling turns out to be refused.
  int targetW = 0, targetH = 0, samples = 0;
  bool edgeFilter = false;
  // frameOpen lets Submit and EndFrame through; frameDrawn tells ReadPixels that the current
  // target holds a picture.
  bool frameOpen = false, frameDrawn = false;

  // The packed copy stays in memory after the upload: the planner is given a pointer to it, and
  // the draws look up their index ranges in its parts.
  struct GpuMesh {
    MeshId id;
    GLuint vao = 0, vbo = 0, ibo = 0;
    PackedMesh packed;
    bool live = false;
  };
  std::vector<GpuMesh> meshes;
  // Slots are reused rather than erased, so the indices held in meshSlot stay valid when another
  // mesh goes.
  std::vector<int> freeSlots;
  std::unordered_map<std::uint64_t, int> meshSlot;
  struct GpuTexture {
    TextureId id;
    GLuint name = 0;
  };
  std::unordered_map<std::uint64_t, GpuTexture> textures;
  std::unordered_map<std::uint64_t, GpuTexture> meshTextures;  // the same images as sRGB textures
  // The store's revision at the last sweep; while it is unchanged, DropStale has nothing to look
  // for.
  std::uint64_t seenRevision = 0;

  GlyphAtlas atlas;
  ScenePlanner planner;
  ScenePlan plan;
  std::vector<PlanMesh> planMeshes;
  BillboardPlan billboards;
  UiPlanner uiPlanner;
  UiPlan uiPlan;
  UiImageAtlas uiImages;
  std::vector<GLuint> uiPages;  // textures of the shared image pages
  std::vector<unsigned char> padded;
  // Two, so that a mip level is never halved into the buffer it is read from.
  MipImage halved[2];

  RenderStats frame, last;
  int errorCount = 0;
  std::set<std::pair<unsigned, std::string>> errorsLogged;
  std::string device;

  // glGetError hands out one recorded error at a time, so this drains them; the limit of 32 ends
  // the loop should the context keep reporting. Each error is counted, but a given code in a given
  // pass is logged once.
  void Check(const char* pass) {
    for (int i = 0; i < 32; ++i) {
      const GLenum e = glGetError();
      if (e == GL_NO_ERROR) return;
      ++errorCount;
      if (errorsLogged.insert({e, pass}).second) {
        char line[96];
        std::snprintf(line, sizeof line, "GL error 0x%04x in the %s pass", e, pass);
        Log::Error(line);
      }
    }
  }
  // Per pass in debug builds; once a frame otherwise, where a query can stall the pipeline.
  void CheckPass(const char* pass) {
#ifndef NDEBUG
    Check(pass);
#else
    (void)pass;
#endif
  }

  // The passes' draws go through here, which keeps the statistics true. Empty draws are neither
  // issued nor counted. The first index is relative to the index buffer of the bound vertex array.
  void DrawElements(GLenum mode, std::uint32_t count, std::uint32_t first, std::uint32_t instances = 1) {
    if (count == 0 || instances == 0) return;
    if (instances == 1) glDrawElements(mode, static_cast<GLsizei>(count), GL_UNSIGNED_INT, IndexOffset(first));
    else
      glDrawElementsInstanced(mode, static_cast<GLsizei>(count), GL_UNSIGNED_INT, IndexOffset(first),
                              static_cast<GLsizei>(instances));
    ++frame.drawCalls;
    // 36 indices drawn for 10 instances count as 12 * 10 = 120 triangles.
    frame.triangles += static_cast<std::int64_t>(count / 3) * instances;
  }

  bool Init(std::string& error);
  void Release();
  void EnsureTarget(int w, int h);
  void DropStale();
  int MeshSlotFor(MeshId id);
  GLuint TextureFor(TextureId id, bool srgb = false);
  void BuildLit(int variant);
  void BuildPrograms();
  LitProgram& UseLit(int variant);
  void SetTwoSided(bool on);

  void UploadGlyphs();
  void ShareUiImages(const DrawList& list);
  void Submit(const DrawList& list);
  bool ShadowPass(glm::mat4& shadowMatrix, float& normalOffset, float& penumbra);
  void MeshPass(const DrawList& list, bool shadowsOn, const glm::mat4& shadowMatrix, float normalOffset, float penumbra);
  void BillboardPass(const DrawList& list);
  void PlanUi(const DrawList& list);
  void UiPass();
  void EndFrame();
};

// Needs a current context and a store already set. It returns true only after ready is set, and
// the frame calls do nothing until then.
bool GlesRenderer::Impl::Init(std::string& error) {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) {
    error = "no current OpenGL ES context";
    return false;
  }
  int major = 0;
  // A version such as "OpenGL ES 3.2" yields 3. A desktop GL string lacks the prefix, so nothing
  // is read and the context is turned down.
  if (std::sscanf(version, "OpenGL ES %d", &major) != 1 || major < 3) {
    error = std::string("OpenGL ES 3.0 is needed, the context offers '") + version + "'";
    return false;
  }
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  device = std::string(renderer ? renderer : "?") + " | " + version;
  if (!opt.deviceHint.empty()) device += " | " + opt.deviceHint;

  // Each program is tried only if the one before it linked. A zero in ui therefore stands for a
  // failure of any of the three, and error still holds the message of the first.
  const GLuint shadow = LinkProgram(shaders::kShadowVertex, shaders::kShadowFragment, "shadow", error);
  if (shadow) sun.Init(shadow, opt.shadowMapSize);
  billboard = shadow ? LinkProgram(shaders::kBillboardVertex, shaders::kBillboardFragment, "particle", error) : 0;
  ui = billboard ? LinkProgram(shaders::kUiVertex, shaders::kUiFragment, "UI", error) : 0;
  if (!ui) return false;

  billboardViewProj = glGetUniformLocation(billboard, "uViewProj");
  billboardImage = glGetUniformLocation(billboard, "uImage");
  uiToClip = glGetUniformLocation(ui, "uToClip");
  uiGlyphs = glGetUniformLocation(ui, "uGlyphs");
  uiImage = glGetUniformLocation(ui, "uImage");
  glUseProgram(billboard);
  // Sampler units stay with the program, so they are set once; the program has to be in use while
  // they are.
  glUniform1i(billboardImage, kUnitImage);
  glUseProgram(ui);
  glUniform1i(uiGlyphs, kUnitGlyphs);
  glUniform1i(uiImage, kUnitImage);
  glUseProgram(0);

  // One instance buffer serves all instanced meshes; MeshSlotFor points each mesh's vertex array
  // at it.
  glGenBuffers(1, &instanceVbo);
  glGenVertexArrays(1, &mergedVao);
  glGenBuffers(1, &mergedVbo);
  glGenBuffers(1, &mergedIbo);
  glBindVertexArray(mergedVao);
  glBindBuffer(GL_ARRAY_BUFFER, mergedVbo);
  MeshAttributes();
  // The vertex array remembers this binding, and MeshAttributes has recorded the vertex buffer.
  // Later frames refill the same two buffers and need not describe the layout again.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mergedIbo);

  glGenVertexArrays(1, &billboardVao);
  glGenBuffers(1, &billboardVbo);
  glGenBuffers(1, &billboardIbo);
  glBindVertexArray(billboardVao);
  glBindBuffer(GL_ARRAY_BUFFER, billboardVbo);
  {
    const GLsizei s = sizeof(BillboardVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(BillboardVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(BillboardVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, reinterpret_cast<void*>(offsetof(BillboardVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(BillboardVertex, textured)));
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, billboardIbo);

  glGenVertexArrays(1, &uiVao);
  glGenBuffers(1, &uiVbo);
  glGenBuffers(1, &uiIbo);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  {
    const GLsizei s = sizeof(UiVertex);
    struct A {
      GLuint slot;
      GLint size;
      GLenum type;
      GLboolean norm;
      std::size_t offset;
    };
    // Slot, component count, type, normalization and offset. The two colours and the clip
    // rectangle are normalized integers, so 255 and 65535 arrive as 1.0; the rest are plain
    // floats.
    const A attrs[] = {{0, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, position)},
                       {1, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, local)},
                       {2, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, uv)},
                       {3, 4, GL_FLOAT, GL_FALSE, offsetof(UiVertex, shape)},
                       {4, 4, GL_FLOAT, GL_FALSE, offsetof(UiVertex, fill)},
                       {5, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(UiVertex, color)},
                       {6, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(UiVertex, outline)},
                       {7, 4, GL_UNSIGNED_SHORT, GL_TRUE, offsetof(UiVertex, clip)}};
    for (const A& a : attrs) {
      glEnableVertexAttribArray(a.slot);
      glVertexAttribPointer(a.slot, a.size, a.type, a.norm, s, reinterpret_cast<void*>(a.offset));
    }
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
  glBindVertexArray(0);

  // By default GL expects rows to start at multiples of 4 bytes, which would skew
  // one-byte-per-pixel glyph rows of other widths. The setting holds for all later uploads.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Bound wherever a draw has no image or its id is stale, so the same drawing code serves these
  // cases.
  const unsigned char white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTex);
  glBindTexture(GL_TEXTURE_2D, whiteTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  const std::string font = opt.fontFile.empty() ? std::string(GlyphAtlas::DefaultFontFile()) : opt.fontFile;
  std::string fontError;
  // A font that does not load is logged and the setup goes on, since the rest of the frame can do
  // without it. The glyph texture is made either way.
  if (!atlas.Load(font, fontError, opt.atlasCacheFile)) Log::Error("texts are not drawn: " + fontError);
  glGenTextures(1, &glyphTex);
  glBindTexture(GL_TEXTURE_2D, glyphTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kSize, GlyphAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE,
               atlas.pixels().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  int y0 = 0, y1 = 0;
  // The whole atlas has just been sent, so the rows marked so far are taken and ignored;
  // UploadGlyphs then sends only later ones.
  atlas.TakeDirtyRows(y0, y1);

  if (!targets.Init(error)) return false;
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // A software renderer shades every sample of a multisampled target: it smooths edges with the
  // filter instead, at a fraction of the cost. Hardware multisamples.
  const bool software = IsSoftwareRenderer(device);
  // A negative option means the renderer chooses: 0 on a software device, otherwise 4.
  const int wanted = opt.samples >= 0 ? opt.samples : software ? 0 : 4;
  // A request for 8 where the device allows 4 gives 4, and a result of 1 becomes 0, as one sample
  // smooths nothing.
  samples = std::clamp(wanted, 0, static_cast<int>(maxSamples));
  if (samples < 2) samples = 0;
  // The filter is a substitute, so it is left off while multisampling is on.
  edgeFilter = samples == 0 && opt.edgeFilter;
  seenRevision = store->revision();
  Check("setup");
  ready = true;
  return true;
}

// Samples and filter are not compared here: a change made by Submit after a refusal takes effect
// at the next new size. New targets hold no picture, so frameDrawn is cleared until the next
// Submit.
void GlesRenderer::Impl::EnsureTarget(int w, int h) {
  if (w == targetW && h == targetH && targets.ready()) return;
  targets.Ensure(w, h, samples, edgeFilter);
  targetW = w;
  targetH = h;
  frameDrawn = false;
}

// Frees the GPU copies of meshes and images the store no longer has. Runs first in Submit, before
// any slot or texture is looked up for the frame.
void GlesRenderer::Impl::DropStale() {
  if (store->revision() == seenRevision) return;
  seenRevision = store->revision();
  for (int slot = 0; slot < static_cast<int>(meshes.size()); ++slot) {
    GpuMesh& m = meshes[slot];
    // A slot that is not live is already in freeSlots; going on with it would list it twice.
    if (!m.live || store->Mesh(m.id)) continue;
    glDeleteVertexArrays(1, &m.vao);
    GLuint buffers[2] = {m.vbo, m.ibo};
    glDeleteBuffers(2, buffers);
    meshSlot.erase(Key(m.id.index, m.id.generation));
    // The slot is emptied in place; erasing it would shift the slots behind it, which meshSlot
    // refers to by index.
    m = GpuMesh{};
    freeSlots.push_back(slot);
  }
  uiImages.Forget([&](TextureId id) { return !store->Texture(id); });
  for (auto* cache : {&textures, &meshTextures})
    for (auto it = cache->begin(); it != cache->end();) {
      if (store->Texture(it->second.id)) {
        ++it;
        continue;
      }
      glDeleteTextures(1, &it->second.name);
      // erase returns the next entry, so the iterator is not advanced again.
      it = cache->erase(it);
    }
}

// Returns the mesh's slot, uploading it on first use, or -1 for a null id or one the store no
// longer has. It can grow meshes and so move its elements: a reference or pointer into meshes must
// not be kept across a call.
int GlesRenderer::Impl::MeshSlotFor(MeshId id) {
  if (!id) return -1;
  if (auto it = meshSlot.find(Key(id.index, id.generation)); it != meshSlot.end()) return it->second;
  const MeshData* data = store->Mesh(id);
  if (!data) return -1;
  int slot;
  if (!freeSlots.empty()) {
    slot = freeSlots.back();
    freeSlots.pop_back();
  } else {
    slot = static_cast<int>(meshes.size());
    meshes.emplace_back();
  }
  GpuMesh& m = meshes[slot];
  m.id = id;
  m.live = true;
  PackMesh(*data, m.packed);
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.packed.vertices.size() * sizeof(PackedVertex)),
               m.packed.vertices.data(), GL_STATIC_DRAW);
  // The mesh's own vertex buffer has to be bound at this point; the instance buffer takes its
  // place below, and each attribute keeps the buffer it was recorded with.
  MeshAttributes();
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.packed.indices.size() * 4), m.packed.indices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  // Enables the instance slots in this array; the start of 0 is provisional, as each draw points
  // them at its own first instance.
  InstanceAttributes(0);
  // Unbinding keeps a later index buffer binding from ending up in this mesh's array.
  glBindVertexArray(0);
  meshSlot.emplace(Key(id.index, id.generation), slot);
  return slot;
}

// Images on meshes are sRGB textures, which the sampler decodes to the linear light the mesh
// program works in; the UI and particles blend the stored values as they are.
GLuint GlesRenderer::Impl::TextureFor(TextureId id, bool srgb) {
  if (!id) return whiteTex;
  auto& cache = srgb ? meshTextures : textures;
  if (auto it = cache.find(Key(id.index, id.generation)); it != cache.end()) return it->second.name;
  const Sprite* s = store->Texture(id);
  if (!s) return whiteTex;  // a stale id: drawn plain rather than not at all
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // A 64 by 32 image needs 64 * 32 * 4 = 8192 bytes. With fewer, GL would read past the end of the
  // vector. The factors are widened first so that a large product does not overflow int.
  const bool whole = s->width > 0 && s->height > 0 &&
                     s->rgba.size() >= static_cast<std::size_t>(s->width) * static_cast<std::size_t>(s->height) * 4;
  if (whole) {
    // Rows from the top go in first, so v = 0 is the top of the image, as uvs expect.
    const GLenum format = srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
    glTexImage2D(GL_TEXTURE_2D, 0, format, s->width, s->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, s->rgba.data());
    // The levels are made here: a software renderer would draw each, after compiling a program
    // for it, which cost a tenth of a second on the first image.
    MipImage mips[2];
    const unsigned char* above = s->rgba.data();
    int w = s->width, h = s->height;
    for (int level = 1; w > 1 || h > 1; ++level) {
      // Level 1 goes from the image into mips[1], level 2 from there into mips[0], level 3 back
      // into mips[1]. The source is thus never overwritten while it is read. The loop runs down to
      // 1 by 1, since a mipmapped filter needs the full chain.
      HalveImage(above, w, h, srgb, mips[level % 2]);
      const MipImage& m = mips[level % 2];
      glTexImage2D(GL_TEXTURE_2D, level, format, m.width, m.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, m.rgba.data());
      above = m.rgba.data();
      w = m.width;
      h = m.height;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else {
    Log::Error("image '" + s->name + "' has no pixels; drawn white");
    const unsigned char white[4] = {255, 255, 255, 255};
    // This white texel is cached below like a real image, so the message is not repeated for each
    // draw.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The id is stored beside the name so that DropStale can ask the store about it.
  cache.emplace(Key(id.index, id.generation), GpuTexture{id, name});
  return name;
}

// Sends only the rows that changed. With y0 = 64 and y1 = 96 that is 32 rows, starting 64 * kSize
// bytes in, at one byte per pixel; y1 itself is not included. Binds on whichever unit is active,
// so it runs before UiPass sets up its units.
void GlesRenderer::Impl::UploadGlyphs() {
  int y0 = 0, y1 = 0;
  if (!atlas.TakeDirtyRows(y0, y1)) return;
  glBindTexture(GL_TEXTURE_2D, glyphTex);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, GlyphAtlas::kSize, y1 - y0, GL_RED, GL_UNSIGNED_BYTE,
                  atlas.pixels().data() + static_cast<std::size_t>(y0) * GlyphAtlas::kSize);
}

// Draws the shadow map through SunShadow, which calls back for the casters it wants. The three
// results are written only when it returns true, so the caller's starting values hold otherwise.
// Needs the plan and its buffers uploaded.
bool GlesRenderer::Impl::ShadowPass(glm::mat4& shadowMatrix, float& normalOffset, float& penumbra) {
  struct Casters final : SunShadow::Casters {
    Impl& r;
    explicit Casters(Impl& impl) : r(impl) {}
    void Merged(IndexRange range) {
      if (range.count == 0) return;
      glBindVertexArray(r.mergedVao);
      ConstantInstance();
      r.DrawElements(GL_TRIANGLES, range.count, range.first);
    }
    void Draw(SunShadow::Set which) override {
      using Set = SunShadow::Set;
      if (which == Set::All) Merged(r.plan.casters);
      if (which == Set::Still) Merged(r.plan.stillCasters);
      // Moving pieces of the merged stream lie in two separate ranges, so they take two draws.
      if (which == Set::Moving) {
        Merged(r.plan.movingCasters[0]);
        Merged(r.plan.movingCasters[1]);
      }
      for (const InstancedDraw& d : r.plan.opaque) {
        // Instances are ordered still casters, moving casters, then those that cast nothing. With
        // stillCount 5, casterCount 8 and 10 instances, Still draws 0 to 4, Moving 5 to 7 and All
        // 0 to 7; the last two are skipped.
        const std::uint32_t first = which == Set::Moving ? d.stillCount : 0;
        const std::uint32_t end = which == Set::Still ? d.stillCount : d.casterCount;
        if (end <= first) continue;
        const GpuMesh& m = r.meshes[d.slot];
        const MeshPart& part = m.packed.parts[d.part];
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, r.instanceVbo);
        InstanceAttributes(d.firstInstance + first);
        r.DrawElements(GL_TRIANGLES, part.indexCount, part.firstIndex, end - first);
      }
    }
  } casters(*this);
  // The shadow map is drawn with its own program, so the record of the bound mesh program no
  // longer holds.
  litInUse = -1;
  const int callsBefore = frame.drawCalls;
  SunFrame sunFrame;
  const bool drawn = sun.Draw(plan, casters, sunFrame);
  if (drawn) {
    shadowMatrix = sunFrame.shadowMatrix;
    normalOffset = sunFrame.normalOffset;
    penumbra = sunFrame.penumbra;
  }
  // The difference counts just the draws made through the callbacks.
  frame.shadowCalls += frame.drawCalls - callsBefore;
  CheckPass("shadow");
  return drawn;
}

// Compiles one variant and gives it the uniforms that stay the same in all frames. It leaves no
// program in use, so UseLit calls it before binding.
void GlesRenderer::Impl::BuildLit(int v) {
  LitProgram& l = lits[v];
  if (l.built) return;
  // Set before linking, so a variant that fails is not compiled again for each draw.
  l.built = true;
  const bool textured = v & kTextured, shadowed = v & kShadowed;
  std::string error;
  l.id = LinkProgram(shaders::LitSource(shaders::kLitVertex, textured, shadowed),
                     shaders::LitSource(shaders::kLitFragment, textured, shadowed), "mesh", error);
  if (!l.id) {
    Log::Error(error + "; meshes drawn with it are not drawn");
    return;
  }
  // A uniform the variant does not use gets location -1, and GL ignores values sent there. The
  // code that sets them therefore needs no case per variant.
  l.viewProj = glGetUniformLocation(l.id, "uViewProj");
  l.shadowMatrix = glGetUniformLocation(l.id, "uShadowMatrix");
  l.normalOffset = glGetUniformLocation(l.id, "uNormalOffset");
  l.eye = glGetUniformLocation(l.id, "uEye");
  l.shadowTexel = glGetUniformLocation(l.id, "uShadowTexel");
  l.twoSided = glGetUniformLocation(l.id, "uTwoSided");
  glUseProgram(l.id);
  glUniform3fv(glGetUniformLocation(l.id, "uToLight"), 1, glm::value_ptr(ToSun()));
  glUniform3fv(glGetUniformLocation(l.id, "uSunColor"), 1, glm::value_ptr(kSunColor));
  glUniform3fv(glGetUniformLocation(l.id, "uSkyColor"), 1, glm::value_ptr(kSkyColor));
  glUniform3fv(glGetUniformLocation(l.id, "uGroundColor"), 1, glm::value_ptr(kGroundColor));
  glUniform3fv(glGetUniformLocation(l.id, "uRimColor"), 1, glm::value_ptr(kRimColor));
  glUniform1i(glGetUniformLocation(l.id, "uImage"), kUnitImage);
  glUniform1i(glGetUniformLocation(l.id, "uShadowMap"), kUnitShadow);
  glUseProgram(0);
  // No program is bound now; without this UseLit could take the earlier one for still in use.
  litInUse = -1;
}

// What the room draws with; the unshadowed ones serve only frames where nothing casts. The
// compiler's built-in function library (6 MB on Mesa) goes afterwards: no more programs are
// expected, and one that still comes makes it again.
void GlesRenderer::Impl::BuildPrograms() {
  BuildLit(kShadowed);
  BuildLit(kShadowed | kTextured);
  glReleaseShaderCompiler();
}

// Binds a variant, building it if needed, and brings its uniforms up to date. Each program stores
// its own uniforms, so the pass's values are sent once to each variant that is really drawn with.
GlesRenderer::Impl::LitProgram& GlesRenderer::Impl::UseLit(int variant) {
  BuildLit(variant);
  LitProgram& l = lits[variant];
  if (litInUse != variant) {
    glUseProgram(l.id);
    litInUse = variant;
    // The new program has its own uTwoSided value, so what was applied to the last one says
    // nothing about it.
    twoSidedSet = -1.0f;
  }
  if (l.frameSet != frameNumber) {
    l.frameSet = frameNumber;
    glUniformMatrix4fv(l.viewProj, 1, GL_FALSE, glm::value_ptr(litFrame.viewProj));
    glUniformMatrix4fv(l.shadowMatrix, 1, GL_FALSE, glm::value_ptr(litFrame.shadowMatrix));
    glUniform1f(l.normalOffset, litFrame.normalOffset);
    glUniform3fv(l.eye, 1, glm::value_ptr(litFrame.eye));
    glUniform2f(l.shadowTexel, litFrame.penumbra, litFrame.penumbra);
  }
  return l;
}

// Keeps the shader's flag and face culling in step, skipping repeats. UseLit must come first:
// litInUse is the index here, and the uniform goes to the program in use.
void GlesRenderer::Impl::SetTwoSided(bool on) {
  const float v = on ? 1.0f : 0.0f;
  if (v == twoSidedSet) return;
  twoSidedSet = v;
  glUniform1f(lits[litInUse].twoSided, v);
  if (on) glDisable(GL_CULL_FACE);
  else glEnable(GL_CULL_FACE);
}

// Draws the opaque meshes and then the see-through ones into the bound framebuffer. Expects the
// instance and merged buffers to hold this plan. Leaves blending and culling off and depth writes
// on.
void GlesRenderer::Impl::MeshPass(const DrawList& list, bool shadowsOn, const glm::mat4& shadowMatrix,
                                  float normalOffset, float penumbra) {
  // Makes the uniforms of all variants out of date, so a second Submit within one frame gets its
  // own camera.
  ++frameNumber;
  litFrame.viewProj = list.camera.projection * list.camera.view;
  litFrame.shadowMatrix = shadowMatrix;
  litFrame.normalOffset = normalOffset;
  litFrame.penumbra = penumbra;
  litFrame.eye = list.camera.position;
  litInUse = -1;
  const int callsBefore = frame.drawCalls;
  const int shadowed = shadowsOn ? kShadowed : 0;
  glActiveTexture(GL_TEXTURE0 + kUnitShadow);
  glBindTexture(GL_TEXTURE_2D, sun.texture());
  // The image unit stays active from here on, so the texture binds below do not replace the shadow
  // map.
  glActiveTexture(GL_TEXTURE0 + kUnitImage);
  glBindTexture(GL_TEXTURE_2D, whiteTex);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);

  // Opaque, near to far (the planner orders the instanced draws) so that the depth test spares
  // the shading of what lies behind, then the merged stream of small pieces.
  TextureId bound;
  // Tells a default id that was never bound from the same id bound for an untextured draw.
  bool anyBound = false;
  auto drawInstanced = [&](const InstancedDraw& d) {
    const GpuMesh& m = meshes[d.slot];
    const MeshPart& part = m.packed.parts[d.part];
    // A textured draw with shadows on picks 2 | 1 = 3.
    UseLit(shadowed | (d.texture ? kTextured : 0));
    SetTwoSided(d.doubleSided);
    if (!anyBound || !(bound == d.texture)) {
      bound = d.texture;
      anyBound = true;
      // Asks for the sRGB copy. Consecutive draws with the same image skip this bind.
      glBindTexture(GL_TEXTURE_2D, TextureFor(d.texture, true));
    }
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Points the mesh's array at this draw's share of the common instance buffer.
    InstanceAttributes(d.firstInstance);
    DrawElements(GL_TRIANGLES, part.indexCount, part.firstIndex, d.instanceCount);
  };
  for (const InstancedDraw& d : plan.opaque) drawInstanced(d);

  if (plan.singleSided.count > 0 || plan.doubleSided.count > 0) {
    // Merged pieces use the variant without an image. They form two ranges so that culling changes
    // once between them.
    UseLit(shadowed);
    glBindVertexArray(mergedVao);
    ConstantInstance();
    SetTwoSided(false);
    DrawElements(GL_TRIANGLES, plan.singleSided.count, plan.singleSided.first);
    SetTwoSided(true);
    DrawElements(GL_TRIANGLES, plan.doubleSided.count, plan.doubleSided.first);
  }

  CheckPass("opaque");

  // See-through: far to near, blended over what is drawn, writing no depth.
  glEnable(GL_BLEND);
  // Alpha has its own factors so that it builds up as coverage: 0.5 over 1.0 gives 0.5 + 1.0 * 0.5
  // = 1.0. The target is cleared to alpha 1 and stays there; the colour factors used for alpha too
  // would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  if (plan.seeThrough.count > 0) {
    UseLit(shadowed);
    glBindVertexArray(mergedVao);
    // Set again, as instanced draws may have come in between.
    ConstantInstance();
    SetTwoSided(false);
    DrawElements(GL_TRIANGLES, plan.seeThrough.count, plan.seeThrough.first);
  }
  for (const InstancedDraw& d : plan.transparent) drawInstanced(d);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  frame.meshCalls += frame.drawCalls - callsBefore;
  CheckPass("see-through");
  // Bypasses SetTwoSided's record, which does no harm: the next MeshPass clears litInUse, and with
  // it that record.
  glDisable(GL_CULL_FACE);
}

// Draws the particles after the meshes, so that they blend over them and are hidden by nearer
// opaque surfaces. A list without particles returns before any GL state is touched.
void GlesRenderer::Impl::BillboardPass(const DrawList& list) {
  PlanBillboards(list, billboards);
  if (billboards.batches.empty()) return;
  Stream(GL_ARRAY_BUFFER, billboardVbo, billboards.vertices);
  // Bound before the index stream, which attaches to the bound array.
  glBindVertexArray(billboardVao);
  Stream(GL_ELEMENT_ARRAY_BUFFER, billboardIbo, billboards.indices);
  const glm::mat4 viewProj = list.camera.projection * list.camera.view;
  glUseProgram(billboard);
  glUniformMatrix4fv(billboardViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Particles are tested against depth but do not write it, so one does not cut a hole into
  // another drawn later.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glActiveTexture(GL_TEXTURE0 + kUnitImage);
  const int callsBefore = frame.drawCalls;
  for (const BillboardBatch& b : billboards.batches) {
    // Additive light of 0.4 at alpha 0.5 over 0.3 gives 0.2 + 0.3 = 0.5, where normal blending
    // gives 0.2 + 0.15 = 0.35. The target's alpha is left as it is.
    if (b.blend == Blend::Additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture));
    DrawElements(GL_TRIANGLES, b.indexCount, b.firstIndex);
  }
  glDepthMask(GL_TRUE);
  frame.particleCalls += frame.drawCalls - callsBefore;
  CheckPass("particle");
}

// Small images seen for the first time go onto the shared page, each mip level made here and
// ringed by its own edge texels (a level the driver made of the whole page would mix the ring in).
void GlesRenderer::Impl::ShareUiImages(const DrawList& list) {
  for (const UiDraw& d : list.ui) {
    if (d.kind != UiDraw::Kind::Quad || !d.texture || uiImages.Known(d.texture)) continue;
    const Sprite* s = store->Texture(d.texture);
    if (!s) continue;
    const bool whole = s->width > 0 && s->height > 0 &&
                       s->rgba.size() >= static_cast<std::size_t>(s->width) * static_cast<std::size_t>(s->height) * 4;
    // An image with too few bytes is offered as 0 by 0, so its pixels are not read unless it is
    // whole.
    const UiImageAtlas::Place* p = uiImages.Add(d.texture, whole ? s->width : 0, whole ? s->height : 0);
    if (!p) continue;
    // Pages are made up to the one named: page 1 with none made yet creates two.
    while (static_cast<int>(uiPages.size()) <= p->page) {
      GLuint page = 0;
      glGenTextures(1, &page);
      uiPages.push_back(page);
      glBindTexture(GL_TEXTURE_2D, page);
      glTexStorage2D(GL_TEXTURE_2D, UiImageAtlas::kLevels, GL_RGBA8, UiImageAtlas::kPageWidth, UiImageAtlas::kPageHeight);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, UiImageAtlas::kLevels - 1);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, uiPages[p->page]);
    const unsigned char* level = s->rgba.data();
    int w = s->width, h = s->height;
    for (int k = 0; k < UiImageAtlas::kLevels; ++k) {
      // The pad and the position shrink together with the level, so the ring keeps its place. With
      // a pad of 8 and x = 40, level 0 starts at 32 and level 1 at 20 - 4 = 16, half of that.
      const int pad = UiImageAtlas::kPad >> k;
      UiImageAtlas::Pad(level, w, h, pad, padded);
      glTexSubImage2D(GL_TEXTURE_2D, k, (p->x >> k) - pad, (p->y >> k) - pad, w + 2 * pad, h + 2 * pad, GL_RGBA,
                      GL_UNSIGNED_BYTE, padded.data());
      // After the last level nothing would use another halving.
      if (k + 1 == UiImageAtlas::kLevels) break;
      // The levels an image of its own has, so the two look alike at every size.
      MipImage& next = halved[k & 1];
      HalveImage(level, w, h, false, next);
      level = next.rgba.data();
      w = next.width;
      h = next.height;
    }
  }
}

// Fills uiPlan for UiPass. A null image atlas tells the planner that no shared pages are in use.
// Planning may add glyphs to the atlas, which UiPass then uploads.
void GlesRenderer::Impl::PlanUi(const DrawList& list) {
  if (opt.shareUiImages) ShareUiImages(list);
  uiPlanner.Plan(list, atlas, glm::vec2(targetW, targetH), uiPlan, opt.shareUiImages ? &uiImages : nullptr);
}

// Draws the planned batches in order over whatever the target holds, without depth, so later
// batches cover earlier ones.
void GlesRenderer::Impl::UiPass() {
  if (uiPlan.batches.empty()) return;
  UploadGlyphs();  // glyphs first used by this frame's texts
  Stream(GL_ARRAY_BUFFER, uiVbo, uiPlan.vertices);
  glBindVertexArray(uiVao);
  Stream(GL_ELEMENT_ARRAY_BUFFER, uiIbo, uiPlan.indices);
  glUseProgram(ui);
  // Pixels to clip units: clip space spans 2, so at a width of 1920 pixel 960 becomes 960 * 2 /
  // 1920 = 1, half the span.
  glUniform2f(uiToClip, 2.0f / static_cast<float>(targetW), 2.0f / static_cast<float>(targetH));
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0 + kUnitGlyphs);
  glBindTexture(GL_TEXTURE_2D, glyphTex);
  glActiveTexture(GL_TEXTURE0 + kUnitImage);
  const int callsBefore = frame.drawCalls;
  for (const UiBatch& b : uiPlan.batches) {
    // A page of 0 or more is a shared page; a negative one means the batch's image has its own
    // texture, or white for none.
    glBindTexture(GL_TEXTURE_2D, b.page >= 0 ? uiPages[b.page] : TextureFor(b.image));
    DrawElements(GL_TRIANGLES, b.indexCount, b.firstIndex);
  }
  glDepthMask(GL_TRUE);
  frame.uiCalls += frame.drawCalls - callsBefore;
  CheckPass("UI");
}

// One frame's work in the order its data is needed: drop, upload, plan, shadow map, clear, view,
// UI. Without a valid camera just the UI is planned and drawn. Each call clears the target, so a
// second one in the same frame replaces the first.
void GlesRenderer::Impl::Submit(const DrawList& list) {
  DropStale();
  bool shadowsOn = false;
  glm::mat4 shadowMatrix(1.0f);
  float normalOffset = 0.0f, penumbra = 0.0f;

  const bool view3d = list.camera.valid;
  if (view3d) {
    // Slots first: uploading a new mesh may move the others.
    planMeshes.resize(list.meshes.size());
    for (std::size_t i = 0; i < list.meshes.size(); ++i) planMeshes[i].slot = MeshSlotFor(list.meshes[i].mesh);
    // A mesh that is gone has slot -1 and gets a null pointer, which the planner has to expect.
    for (PlanMesh& pm : planMeshes) pm.packed = pm.slot >= 0 ? &meshes[pm.slot].packed : nullptr;
    planner.Plan(list, planMeshes, static_cast<int>(meshes.size()), plan);
    // Uploaded before the shadow pass, since both it and MeshPass draw from this buffer.
    Stream(GL_ARRAY_BUFFER, instanceVbo, plan.instances);
    if (plan.mergedRevision != mergedUploaded) {  // an unchanged stream is in its buffers already
      mergedUploaded = plan.mergedRevision;
      Stream(GL_ARRAY_BUFFER, mergedVbo, plan.vertices);
      // The index buffer binding goes into the bound array, so mergedVao has to be bound before
      // the stream.
      glBindVertexArray(mergedVao);
      Stream(GL_ELEMENT_ARRAY_BUFFER, mergedIbo, plan.indices);
      glBindVertexArray(0);
    }
    // Comes before the view's target is bound, as it draws into the shadow map instead.
    shadowsOn = ShadowPass(shadowMatrix, normalOffset, penumbra);
    targets.PrepareView();
    // Multisampling refused at this size stays off, with the filter in its place, at any size.
    samples = targets.samples();
    edgeFilter = targets.edgeFilter();
  }
  // Before the clear: a UI-only frame's full-screen backdrop becomes the clear colour.
  PlanUi(list);

  // A frame with no view (the loading screen) is drawn straight into the UI's target.
  glBindFramebuffer(GL_FRAMEBUFFER, view3d ? targets.view() : targets.ui());
  glViewport(0, 0, targetW, targetH);
  // A clear skips depth while depth writes are off, and the last pass to run may have been any.
  glDepthMask(GL_TRUE);
  const glm::vec4 clear = uiPlan.backdrop ? uiPlan.backdropColor : list.clearColor;
  // Alpha is fixed at 1, whatever the chosen colour carries.
  glClearColor(clear.r, clear.g, clear.b, 1.0f);
  glClearDepthf(1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (view3d) {
    MeshPass(list, shadowsOn, shadowMatrix, normalOffset, penumbra);
    BillboardPass(list);
    // The filter must have copied the view before the UI is drawn, or it would cover the UI.
    targets.FinishView();
    glBindFramebuffer(GL_FRAMEBUFFER, targets.ui());
  }
  UiPass();
  glBindVertexArray(0);
  frameDrawn = true;
}

// Resolve goes first: the final target, which the window gets, has no multisampled picture until
// then.
void GlesRenderer::Impl::EndFrame() {
  targets.Resolve();
  if (opt.presentToWindow) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, targets.final());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, targetW, targetH, 0, 0, targetW, targetH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Waits until the GPU has finished all the work given so far.
  if (opt.finishFrames) glFinish();
  Check("frame");
}

// Needs the context current. A renderer that never became ready makes no GL call here, and a
// second call returns at once.
void GlesRenderer::Impl::Release() {
  if (!ready) return;
  for (GpuMesh& m : meshes)
    if (m.live) {
      glDeleteVertexArrays(1, &m.vao);
      GLuint b[2] = {m.vbo, m.ibo};
      glDeleteBuffers(2, b);
    }
  for (auto& [key, t] : textures) glDeleteTextures(1, &t.name);
  for (auto& [key, t] : meshTextures) glDeleteTextures(1, &t.name);
  textures.clear();
  meshTextures.clear();

  GLuint vaos[3] = {mergedVao, billboardVao, uiVao};
  glDeleteVertexArrays(3, vaos);
  GLuint buffers[7] = {mergedVbo, mergedIbo, instanceVbo, billboardVbo, billboardIbo, uiVbo, uiIbo};
  glDeleteBuffers(7, buffers);
  // Back to the value of nothing uploaded, as the buffers that held the revision are gone.
  mergedUploaded = 0;
  GLuint texs[2] = {glyphTex, whiteTex};
  glDeleteTextures(2, texs);
  if (!uiPages.empty()) glDeleteTextures(static_cast<GLsizei>(uiPages.size()), uiPages.data());
  uiPages.clear();
  uiImages.Clear();
  sun.Release();
  targets.Release();
  targetW = targetH = 0;
  for (LitProgram& l : lits) {
    // Variants that were never built have id 0, which GL ignores. The reset clears built, so they
    // compile again after another Init.
    glDeleteProgram(l.id);
    l = LitProgram{};
  }
  // The next Init starts over with a first frame that does not wait for the shadowed programs.
  framesBegun = 0;
  glDeleteProgram(billboard);
  glDeleteProgram(ui);
  ready = false;
}

GlesRenderer::GlesRenderer() : GlesRenderer(Options{}) {}

GlesRenderer::GlesRenderer(Options options) : impl_(std::make_unique<Impl>()) {
  impl_->opt = std::move(options);
  // The store is borrowed and not deleted here, so it has to outlive the renderer.
  impl_->store = impl_->opt.store ? impl_->opt.store : &RenderStore::Main();
}

// The context must still be current here; front ends destroy the renderer before it.
GlesRenderer::~GlesRenderer() { impl_->Release(); }

bool GlesRenderer::Init(std::string& error) {
  impl_->Release();
  if (impl_->Init(error)) return true;
  impl_->Release();
  return false;
}

// Opens a frame only when the renderer is ready and both sides are positive. Otherwise, as with a
// minimized window of size 0, Submit and EndFrame do nothing until the next BeginFrame.
void GlesRenderer::BeginFrame(int w, int h) {
  Impl& r = *impl_;
  r.frame = RenderStats{};
  r.frameOpen = r.ready && w > 0 && h > 0;
  if (!r.frameOpen) return;
  // The comparison uses the count before the increment: the first opened frame sees 0, the second
  // sees 1 and builds, later ones see more.
  if (r.framesBegun++ == 1) r.BuildPrograms();
  r.EnsureTarget(w, h);
}

void GlesRenderer::Submit(const DrawList& list) {
  if (impl_->frameOpen) impl_->Submit(list);
}

void GlesRenderer::EndFrame() {
  Impl& r = *impl_;
  if (!r.frameOpen) return;
  r.EndFrame();
  r.frameOpen = false;
  // Copied once the frame is complete, so LastFrameStats keeps the previous numbers while a frame
  // is being drawn or was skipped.
  r.last = r.frame;
}

RenderStats GlesRenderer::LastFrameStats() const { return impl_->last; }

// Reads the final target, so with multisampling it has to follow EndFrame, which resolves into it.
// Returns false, leaving the arguments alone, if nothing has been drawn since the targets were
// last made.
bool GlesRenderer::ReadPixels(int& width, int& height, std::vector<unsigned char>& rgba) {
  Impl& r = *impl_;
  if (!r.ready || !r.frameDrawn || !r.targets.ready()) return false;
  width = r.targetW;
  height = r.targetH;
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  rgba.resize(row * static_cast<std::size_t>(height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, r.targets.final());
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  r.Check("read-back");
  // GL rows run from the bottom; images from the top.
  std::vector<unsigned char> tmp(row);
  // Swaps rows from the outside in. With a height of 5 rows 0 and 4 change places, then 1 and 3,
  // and row 2 stays.
  for (int y = 0; y < height / 2; ++y) {
    unsigned char* a = rgba.data() + static_cast<std::size_t>(y) * row;
    unsigned char* b = rgba.data() + static_cast<std::size_t>(height - 1 - y) * row;
    std::copy_n(a, row, tmp.data());
    std::copy_n(b, row, a);
    std::copy_n(tmp.data(), row, b);
  }
  return true;
}

int GlesRenderer::glErrorCount() const { return impl_->errorCount; }
int GlesRenderer::samples() const { return impl_->samples; }
bool GlesRenderer::edgeFilter() const {
  // Once targets exist they know what is really in effect; before that the choice made at Init is
  // all there is.
  return impl_->targets.ready() ? impl_->targets.edgeFilter() : impl_->edgeFilter;
}
std::string GlesRenderer::deviceName() const { return impl_->device; }

}  // namespace plat
