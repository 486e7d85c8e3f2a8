#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/gles/GlesRenderer.h"
#include "platform/gles/OffscreenContext.h"
#include "platform/gles/Screenshot.h"
#include "platform/log/Log.h"
#include "platform/render/RenderStore.h"
#include "support/TempDir.h"

namespace {
using plat::DrawList;
using plat::UiDraw;

// A box of one colour centred on the origin, faces counter-clockwise seen from outside.
std::shared_ptr<plat::MeshData> Box(glm::vec3 size, glm::vec4 color, bool doubleSided = false) {
  auto mesh = std::make_shared<plat::MeshData>();
  plat::Primitive p;
  p.material.baseColor = color;
  p.material.doubleSided = doubleSided;
  const glm::vec3 h = size * 0.5f;
  const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const glm::vec3& n : normals) {
    // Two axes across the face, ordered so that u x v points along n in our left-handed space
    // (which makes the corners run counter-clockwise seen from outside).
    const glm::vec3 a = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    const glm::vec3 u = glm::cross(a, n);
    const glm::vec3 v = glm::cross(n, u);
    const auto base = static_cast<std::uint32_t>(p.vertices.size());
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const glm::vec2& c : corners) {
      plat::Vertex vert;
      vert.position = (n + u * c.x + v * c.y) * h;
      vert.normal = n;
      p.vertices.push_back(vert);
    }
    // Counter-clockwise seen from outside means clockwise in (u, v) as u x v = -n for glm's cross.
    p.indices.insert(p.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
  }
  mesh->primitives.push_back(std::move(p));
  mesh->ComputeBounds();
  return mesh;
}

std::size_t CountDistinct(const std::vector<unsigned char>& rgba) {
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
    colours.insert((rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]);
  return colours.size();
}

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  // Pixel at (x, y) with y from the bottom, as the draw list counts.
  glm::ivec3 At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(h - 1 - y) * w + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

bool Near(glm::ivec3 a, glm::vec4 b, int tolerance = 3) {
  const glm::ivec3 want(std::lround(b.r * 255), std::lround(b.g * 255), std::lround(b.b * 255));
  return std::abs(a.x - want.x) <= tolerance && std::abs(a.y - want.y) <= tolerance && std::abs(a.z - want.z) <= tolerance;
}

class GlesRender : public ::testing::Test {
 protected:
  static inline plat::OffscreenContext* context = nullptr;
  static inline std::string contextError;

  static void SetUpTestSuite() {
    context = new plat::OffscreenContext();
    if (!context->Open(contextError)) {
      delete context;
      context = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete context;
    context = nullptr;
  }

  void SetUp() override {
    if (!context) GTEST_SKIP() << "EGL cannot be initialised here (" << contextError << "); no offscreen rendering";
    plat::GlesRenderer::Options o;
    o.presentToWindow = false;
    o.finishFrames = true;
    o.store = &store;
    renderer = std::make_unique<plat::GlesRenderer>(o);
    std::string error;
    ASSERT_TRUE(renderer->Init(error)) << error;
    list.viewport = {kW, kH};
    list.clearColor = {0.2f, 0.22f, 0.25f, 1.0f};
    SetCamera({0.0f, 3.0f, -6.0f}, {0.0f, 0.5f, 0.0f});
  }
  void TearDown() override {
    if (renderer) {
      EXPECT_EQ(renderer->glErrorCount(), 0) << "GL errors were raised";
    }
    renderer.reset();
  }

  void SetCamera(glm::vec3 eye, glm::vec3 target) {
    list.camera.view = glm::lookAtLH(eye, target, glm::vec3(0, 1, 0));
    list.camera.projection = glm::perspectiveLH_NO(glm::radians(50.0f), float(kW) / float(kH), 0.1f, 100.0f);
    list.camera.position = eye;
    list.camera.forward = glm::normalize(target - eye);
    list.camera.valid = true;
  }

  Image Render() {
    renderer->BeginFrame(kW, kH);
    renderer->Submit(list);
    renderer->EndFrame();
    Image img;
    EXPECT_TRUE(renderer->ReadPixels(img.w, img.h, img.rgba));
    return img;
  }

  // Keeps a picture of a failing case for a person to look at.
  void Keep(const Image& img, const std::string& name) {
    if (const char* dir = std::getenv("CLINIC_TEST_IMAGES")) {
      std::string error;
      plat::WritePng(std::string(dir) + "/" + name + ".png", img.w, img.h, img.rgba, error);
    }
  }

  static constexpr int kW = 450, kH = 800;
  plat::RenderStore store;
  std::unique_ptr<plat::GlesRenderer> renderer;
  DrawList list;
};

UiDraw Quad(glm::vec2 min, glm::vec2 max, glm::vec4 color, float radius = 0.0f) {
  UiDraw d;
  d.min = min;
  d.max = max;
  d.color = color;
  d.cornerRadius = radius;
  return d;
}

UiDraw Label(std::string_view text, glm::vec2 min, glm::vec2 max, float px, glm::vec4 color) {
  UiDraw d;
  d.kind = UiDraw::Kind::Text;
  d.text = text;
  d.min = min;
  d.max = max;
  d.fontPx = px;
  d.color = color;
  return d;
}
}  // namespace

TEST_F(GlesRender, DrawsALitRoomWithShadowsAndTheUiOnTop) {
  const plat::MeshId floor = store.AddMesh(Box({8, 0.1f, 8}, {0.75f, 0.62f, 0.45f, 1}));
  const plat::MeshId box = store.AddMesh(Box({1, 1, 1}, {0.35f, 0.65f, 0.55f, 1}));
  const plat::MeshId needle = store.AddMesh(Box({0.05f, 0.6f, 0.05f}, {0.8f, 0.8f, 0.85f, 1}));
  list.meshes.push_back({floor, glm::translate(glm::mat4(1), {0, -0.05f, 0}), glm::vec4(1), false});
  list.meshes.push_back({box, glm::translate(glm::mat4(1), {0, 0.5f, 0}), glm::vec4(1), true});
  for (int i = 0; i < 20; ++i)
    list.meshes.push_back({needle, glm::translate(glm::mat4(1), {-1.5f + 0.15f * i, 0.3f, -1.5f}), glm::vec4(1), true});

  const glm::vec4 panel(0.98f, 0.96f, 0.90f, 1.0f);
  list.ui.push_back(Quad({50, 600}, {400, 760}, panel, 30.0f));
  list.ui.back().shadowOffset = {0, -6};
  list.ui.back().shadowColor = {0, 0, 0, 0.35f};
  const glm::vec4 ink(0.15f, 0.35f, 0.75f, 1.0f);
  list.ui.push_back(Label("1.25K Needles", {50, 640}, {400, 720}, 44.0f, ink));
  list.ui.back().layer = 1;

  const Image img = Render();
  Keep(img, "room");
  EXPECT_GT(CountDistinct(img.rgba), 200u) << "a lit, shaded, antialiased scene has many colours";
  // The panel's colour inside it, away from the text; the background at its rounded corner.
  EXPECT_TRUE(Near(img.At(70, 620), panel));
  EXPECT_TRUE(Near(img.At(225, 615), panel));
  EXPECT_FALSE(Near(img.At(52, 602), panel, 20)) << "the corner is rounded off";
  // Text pixels in the label's rectangle.
  int ink_pixels = 0;
  for (int y = 640; y < 720; ++y)
    for (int x = 50; x < 400; ++x) ink_pixels += Near(img.At(x, y), ink, 12);
  EXPECT_GT(ink_pixels, 800);
  // The box in the middle of the screen is lit: neither the clear colour nor black.
  const glm::ivec3 mid = img.At(kW / 2, kH / 2 - 60);
  EXPECT_FALSE(Near(mid, list.clearColor, 6));
  EXPECT_GT(mid.x + mid.y + mid.z, 120);
  const plat::RenderStats stats = renderer->LastFrameStats();
  EXPECT_LE(stats.drawCalls, 6) << "22 mesh draws, a panel and a label batch into a few draws";
  EXPECT_GT(stats.triangles, 0);
}
