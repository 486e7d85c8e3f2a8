// The kept shadow layer of the still casters: a picture drawn with it must be the picture drawn
// from scratch, frame after frame, while things stand, start to move, stop, leave and come back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/gles/GlesRenderer.h"
#include "platform/gles/Screenshot.h"
#include "platform/render/RenderStore.h"
#include "support/OffscreenSuite.h"

namespace {
using plat::DrawList;

// A flat n x n grid of quads in the x-z plane, facing up: (n + 1)^2 vertices, so a fine one is
// too big to merge and is drawn instanced, a coarse one is merged.
std::shared_ptr<plat::MeshData> Grid(int n, float size, glm::vec4 color, bool doubleSided = false) {
  auto mesh = std::make_shared<plat::MeshData>();
  plat::Primitive p;
  p.material.baseColor = color;
  p.material.doubleSided = doubleSided;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      plat::Vertex v;
      v.position = {(float(x) / n - 0.5f) * size, 0.0f, (float(z) / n - 0.5f) * size};
      v.normal = {0, 1, 0};
      p.vertices.push_back(v);
    }
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const auto a = static_cast<std::uint32_t>(z * (n + 1) + x), b = a + 1, c = a + n + 1, d = c + 1;
      // Counter-clockwise seen from above in our left-handed space.
      p.indices.insert(p.indices.end(), {a, b, c, b, d, c});
    }
  mesh->primitives.push_back(std::move(p));
  mesh->ComputeBounds();
  return mesh;
}

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  plat::RenderStats stats;
};

class ShadowCache : public OffscreenSuite {
 protected:
  void SetUp() override {
    if (!context) GTEST_SKIP() << NoContextReason();
    kept = Make();
    ASSERT_TRUE(kept);
    list.viewport = {kW, kH};
    const glm::vec3 eye(0.0f, 4.0f, -5.0f), target(0.0f, 0.3f, 0.0f);
    list.camera.view = glm::lookAtLH(eye, target, glm::vec3(0, 1, 0));
    list.camera.projection = glm::perspectiveLH_NO(glm::radians(55.0f), float(kW) / float(kH), 0.1f, 100.0f);
    list.camera.position = eye;
    list.camera.forward = glm::normalize(target - eye);
    list.camera.valid = true;
  }
  void TearDown() override {
    if (kept) {
      EXPECT_EQ(kept->glErrorCount(), 0) << "GL errors were raised";
    }
  }

  std::unique_ptr<plat::GlesRenderer> Make() {
    plat::GlesRenderer::Options o;
    o.presentToWindow = false;
    o.finishFrames = true;
    o.samples = 0;  // the comparison is of the shadows, not of the edges
    o.store = &store;
    auto r = std::make_unique<plat::GlesRenderer>(o);
    std::string error;
    if (!r->Init(error)) {
      ADD_FAILURE() << error;
      return nullptr;
    }
    return r;
  }

  static Picture Frame(plat::GlesRenderer& r, const DrawList& list) {
    Picture p;
    r.BeginFrame(kW, kH);
    r.Submit(list);
    r.EndFrame();
    EXPECT_TRUE(r.ReadPixels(p.w, p.h, p.rgba));
    p.stats = r.LastFrameStats();
    return p;
  }

  // Pixels of the kept renderer's frame further than one level from a renderer's first frame
  // (which has nothing kept) of the same list.
  int Differences(const Picture& kept, const std::string& name) {
    auto fresh = Make();
    const Picture want = Frame(*fresh, list);
    EXPECT_EQ(fresh->glErrorCount(), 0);
    int off = 0;
    for (std::size_t i = 0; i < want.rgba.size() && i < kept.rgba.size(); ++i)
      off += std::abs(int(want.rgba[i]) - int(kept.rgba[i])) > 1;
    if (off > 0)
      if (const char* dir = std::getenv("CLINIC_TEST_IMAGES")) {
        std::string error;
        plat::WritePng(std::string(dir) + "/" + name + "-kept.png", kept.w, kept.h, kept.rgba, error);
        plat::WritePng(std::string(dir) + "/" + name + "-fresh.png", want.w, want.h, want.rgba, error);
      }
    lastFreshTriangles = want.stats.triangles;
    return off;
  }

  static constexpr int kW = 160, kH = 240;
  plat::RenderStore store;
  std::unique_ptr<plat::GlesRenderer> kept;
  DrawList list;
  std::int64_t lastFreshTriangles = 0;
};

glm::mat4 At(glm::vec3 p) { return glm::translate(glm::mat4(1.0f), p); }
}  // namespace

// Every caster kind the planner has (instanced, merged single- and double-sided) both stands and
// moves; each step of the script changes the scene before the frame is drawn.
TEST_F(ShadowCache, DrawsWhatAFreshMapDrawsAsThingsStandMoveStopAndLeave) {
  enum Piece { kFloor, kTable, kTray, kBox, kCard, kCount };
  list.meshes.resize(kCount);
  list.meshes[kFloor] = {store.AddMesh(Grid(80, 8.0f, {0.8f, 0.78f, 0.72f, 1})), At({0, 0, 0}), glm::vec4(1), true};
  list.meshes[kTable] = {store.AddMesh(Grid(72, 1.2f, {0.5f, 0.4f, 0.3f, 1})), At({-1.2f, 1.0f, 0.5f}), glm::vec4(1), true};
  list.meshes[kTray] = {store.AddMesh(Grid(70, 0.8f, {0.3f, 0.5f, 0.7f, 1})), At({1.0f, 0.7f, 0.0f}), glm::vec4(1), true};
  list.meshes[kBox] = {store.AddMesh(Grid(3, 0.6f, {0.7f, 0.3f, 0.3f, 1})), At({0.0f, 0.8f, -0.8f}), glm::vec4(1), true};
  list.meshes[kCard] = {store.AddMesh(Grid(2, 0.7f, {0.3f, 0.7f, 0.3f, 1}, true)), At({0.3f, 1.2f, 1.0f}), glm::vec4(1), true};

  struct Step {
    int frames;        // drawn with the scene as the step leaves it
    const char* what;  // what changed, for the failure message
    int draw;          // -1: nothing
    glm::vec3 move{0.0f};  // each frame of the step
    bool casts = true;
  };
  const Step script[] = {
      {10, "all standing (kept from the eighth frame)", -1},
      {4, "the merged box moves", kBox, {0.15f, 0.0f, 0.05f}},
      {10, "the merged box stops (and is kept again)", -1},
      {4, "the instanced tray moves", kTray, {-0.1f, -0.05f, 0.05f}},
      {10, "the tray stops", -1},
      {4, "the double-sided card moves", kCard, {-0.1f, 0.0f, 0.0f}},
      {10, "the card stops", -1},
      {1, "the box goes far out, which refits the sun", kBox, {6.0f, 0.0f, 4.0f}},
      {10, "the box stays out", -1},
      {1, "the box comes back", kBox, {-6.0f, 0.0f, -4.0f}},
      {10, "the box stays back", -1},
      {1, "the still table stops casting", kTable, {}, false},
      {3, "the table casts again", kTable, {}, true},
      {10, "all standing", -1},
  };
  int frame = 0;
  bool keptLessWork = false;
  for (const Step& s : script) {
    for (int f = 0; f < s.frames; ++f, ++frame) {
      if (s.draw >= 0) {
        list.meshes[s.draw].world = glm::translate(list.meshes[s.draw].world, s.move);
        list.meshes[s.draw].castsShadow = s.casts;
      }
      const Picture got = Frame(*kept, list);
      // A fresh renderer per frame is slow; the frames a change lands on, the one after, and the
      // last of each step (where the layer is kept again) show every fault of the layer.
      if (f > 1 && f + 1 < s.frames) continue;
      const std::string name = "shadow-cache-" + std::to_string(frame);
      EXPECT_EQ(Differences(got, name), 0) << "frame " << frame << " of step '" << s.what << "', " << f + 1 << " in";
      keptLessWork = keptLessWork || got.stats.triangles < lastFreshTriangles;
    }
  }
  EXPECT_TRUE(keptLessWork) << "the still casters were drawn again every frame";
}

// A still scene draws its casters once: the frames after that draw fewer triangles, and keep
// doing so while nothing moves.
TEST_F(ShadowCache, StillCastersAreDrawnOnceNotEveryFrame) {
  const plat::MeshId floor = store.AddMesh(Grid(80, 8.0f, {0.8f, 0.8f, 0.8f, 1}));
  const plat::MeshId table = store.AddMesh(Grid(72, 1.2f, {0.5f, 0.4f, 0.3f, 1}));
  list.meshes.push_back({floor, At({0, 0, 0}), glm::vec4(1), true});
  list.meshes.push_back({table, At({0, 1, 0}), glm::vec4(1), true});
  const std::int64_t first = Frame(*kept, list).stats.triangles;
  std::int64_t last = first;
  for (int f = 0; f < 20; ++f) last = Frame(*kept, list).stats.triangles;
  const std::int64_t casterTriangles = 2 * (80 * 80 + 72 * 72);
  EXPECT_EQ(first - last, casterTriangles) << "the shadow pass still draws the standing casters";
}
