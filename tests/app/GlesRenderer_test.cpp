/*
 * Draws small scenes off screen with a real GLES renderer and checks the pixels and the frame
 * statistics that come back. Helpers build meshes and UI draws. The fixture owns a mesh and
 * texture store, a renderer reading from it and one draw list, which a test fills, renders and
 * samples in pixels counted from the bottom left. The list outlives a render, so a test can change
 * one thing, render again and compare, or must clear the list first. Colours are compared with
 * tolerances or by counting pixels, and exact equality is asked only where two renders must agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/gles/GlesRenderer.h"
#include "platform/gles/Screenshot.h"
#include "platform/log/Log.h"
#include "platform/render/RenderStore.h"
#include "support/OffscreenSuite.h"
#include "support/TempDir.h"

namespace {
using plat::DrawList;
using plat::UiDraw;

// A box of one colour centred on the origin, faces counter-clockwise seen from outside.
std::shared_ptr<plat::MeshData> Box(glm::vec3 size, glm::vec4 color, bool doubleSided = false) {
  // Builds six separate faces of four vertices each, 24 vertices and 36 indices in all. Corners
  // are not shared between faces because each face needs its own flat normal.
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
    // The helper axis must not be parallel to n, or this cross product would be zero and the face
    // would collapse to a point. That is why the two y faces start from the x axis and the other
    // four from the y axis.
    const glm::vec3 u = glm::cross(a, n);
    const glm::vec3 v = glm::cross(n, u);
    const auto base = static_cast<std::uint32_t>(p.vertices.size());
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const glm::vec2& c : corners) {
      plat::Vertex vert;
      // The sum is a corner of the cube from -1 to 1, and the componentwise product with the half
      // size stretches it to the box. For size {8, 0.1, 8}, h is {4, 0.05, 4}, so the top face
      // lies at y = 0.05.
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

// Packs red, green and blue of each pixel into one integer and lets a set drop the repeats. Alpha
// is left out, so pixels differing only there count once. An empty buffer gives 0.
std::size_t CountDistinct(const std::vector<unsigned char>& rgba) {
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
    colours.insert((rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]);
  return colours.size();
}

// A frame as read back, four bytes a pixel with the top row first.
struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  // Pixel at (x, y) with y from the bottom, as the draw list counts.
  glm::ivec3 At(int x, int y) const {
    // Turns the bottom-up y into a top-down row. In a 450 x 800 image, (70, 620) is row 179, so
    // its pixel starts at byte (179 * 450 + 70) * 4 = 322480. There is no range check: x and y
    // must lie inside the image.
    const std::size_t i = (static_cast<std::size_t>(h - 1 - y) * w + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

// Compares a read-back pixel with a colour given in 0..1, channel by channel and without alpha. A
// wanted 0.98 becomes 250, so the default tolerance accepts 247 to 253. Where a test expects
// false, a larger tolerance makes the check stricter.
bool Near(glm::ivec3 a, glm::vec4 b, int tolerance = 3) {
  const glm::ivec3 want(std::lround(b.r * 255), std::lround(b.g * 255), std::lround(b.b * 255));
  return std::abs(a.x - want.x) <= tolerance && std::abs(a.y - want.y) <= tolerance && std::abs(a.z - want.z) <= tolerance;
}

// Gives each test its own store, renderer and draw list on the context that the suite provides,
// with a default camera above and in front of the origin.
class GlesRender : public OffscreenSuite {
 protected:
  void SetUp() override {
    // Skipping leaves the renderer null and the test body unrun, but TearDown still follows.
    if (!context) GTEST_SKIP() << NoContextReason();
    plat::GlesRenderer::Options o;
    o.presentToWindow = false;
    o.finishFrames = true;
    o.store = &store;
    renderer = std::make_unique<plat::GlesRenderer>(o);
    std::string error;
    ASSERT_TRUE(renderer->Init(error)) << error;
    // The viewport has the same size as the frame that Render begins, so UI coordinates are also
    // the pixel coordinates to pass to Image::At.
    list.viewport = {kW, kH};
    list.clearColor = {0.2f, 0.22f, 0.25f, 1.0f};
    SetCamera({0.0f, 3.0f, -6.0f}, {0.0f, 0.5f, 0.0f});
  }
  void TearDown() override {
    // Null when SetUp skipped for want of a context. The error count is that of the renderer in
    // place at the end, which for some tests is one they created themselves.
    if (renderer) {
      EXPECT_EQ(renderer->glErrorCount(), 0) << "GL errors were raised";
    }
    renderer.reset();
  }

  // Sets the matrices together with the position and direction that must agree with them. The
  // space is left-handed with depth from -1 to 1, so a camera on the negative z side sees +x to
  // the right. The eye must differ from the target and must not look straight up or down, or the
  // vectors cannot be normalised.
  void SetCamera(glm::vec3 eye, glm::vec3 target) {
    list.camera.view = glm::lookAtLH(eye, target, glm::vec3(0, 1, 0));
    list.camera.projection = glm::perspectiveLH_NO(glm::radians(50.0f), float(kW) / float(kH), 0.1f, 100.0f);
    list.camera.position = eye;
    list.camera.forward = glm::normalize(target - eye);
    list.camera.valid = true;
  }

  // Draws the current list as one whole frame and reads it back, leaving the list as it was. The
  // read is checked with EXPECT because a fatal assertion cannot be used in a function that
  // returns a value.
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
    // Writes only when the variable names a directory, and for passing tests as well. The outcome
    // of the write does not affect the test.
    if (const char* dir = std::getenv("CLINIC_TEST_IMAGES")) {
      std::string error;
      plat::WritePng(std::string(dir) + "/" + name + ".png", img.w, img.h, img.rgba, error);
    }
  }

  static constexpr int kW = 450, kH = 800;
  // Declared before the renderer, which holds a pointer to it, so that the store is destroyed
  // after the renderer.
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
  // The floor's top ends up at y = 0: half its thickness is 0.05 and it is moved down by as much.
  // The box and the needles are raised by half their heights to stand on it.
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
  // The corner's circle has its centre at (80, 630) and radius 30. This pixel is about 40 away
  // from that centre, hence outside the panel, while (70, 620) is only 14 away and inside.
  EXPECT_FALSE(Near(img.At(52, 602), panel, 20)) << "the corner is rounded off";
  // Text pixels in the label's rectangle.
  int ink_pixels = 0;
  // Counts pixels close to the ink colour rather than testing fixed ones, so the check does not
  // depend on where the glyphs fall.
  for (int y = 640; y < 720; ++y)
    for (int x = 50; x < 400; ++x) ink_pixels += Near(img.At(x, y), ink, 12);
  EXPECT_GT(ink_pixels, 800);
  // The box in the middle of the screen is lit: neither the clear colour nor black.
  const glm::ivec3 mid = img.At(kW / 2, kH / 2 - 60);
  // The camera aims at (0, 0.5, 0), the centre of the box, so a pixel 60 below the middle of the
  // screen lands on its front face, with the view ray passing above the row of needles.
  EXPECT_FALSE(Near(mid, list.clearColor, 6));
  EXPECT_GT(mid.x + mid.y + mid.z, 120);
  const plat::RenderStats stats = renderer->LastFrameStats();
  EXPECT_LE(stats.drawCalls, 6) << "22 mesh draws, a panel and a label batch into a few draws";
  EXPECT_GT(stats.triangles, 0);
}

namespace {
// A square in the x-y plane at z = 0, its front towards -z (the camera of these tests).
std::shared_ptr<plat::MeshData> Card(glm::vec4 color, bool doubleSided, bool faceAway) {
  auto mesh = std::make_shared<plat::MeshData>();
  plat::Primitive p;
  p.material.baseColor = color;
  p.material.doubleSided = doubleSided;
  const glm::vec3 corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  for (const glm::vec3& c : corners) {
    plat::Vertex v;
    v.position = c;
    // Facing away turns the normal and, below, the order of the corners. The two must change
    // together, since lighting uses the normal and culling uses the winding.
    v.normal = {0, 0, faceAway ? 1.0f : -1.0f};
    p.vertices.push_back(v);
  }
  // Seen from -z with +x to the right, 0-1-2 runs counter-clockwise.
  if (faceAway) p.indices = {0, 2, 1, 0, 3, 2};
  else p.indices = {0, 1, 2, 0, 2, 3};
  mesh->primitives.push_back(std::move(p));
  mesh->ComputeBounds();
  return mesh;
}
}  // namespace

// The fixture has initialised the renderer but submitted nothing, so there is no frame to read and
// the call must say so by returning false.
TEST_F(GlesRender, ReadsNothingBeforeTheFirstFrame) {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  EXPECT_FALSE(renderer->ReadPixels(w, h, rgba));
}

TEST_F(GlesRender, CullsTheBackOfSingleSidedFacesOnly) {
  SetCamera({0, 0, -4}, {0, 0, 0});
  const glm::vec4 red(0.9f, 0.1f, 0.1f, 1.0f);
  struct Case {
    bool doubleSided, faceAway, drawn;
  };
  for (const Case c : {Case{false, false, true}, Case{false, true, false}, Case{true, true, true}}) {
    // The list keeps its draws between renders; without this the card of an earlier case would
    // still cover the middle pixel.
    list.meshes.clear();
    list.meshes.push_back({store.AddMesh(Card(red, c.doubleSided, c.faceAway)), glm::mat4(1), glm::vec4(1), false});
    const Image img = Render();
    // The card is 2 units wide and centred on the view axis, so the middle pixel shows either the
    // card or the clear colour.
    EXPECT_EQ(!Near(img.At(kW / 2, kH / 2), list.clearColor, 2), c.drawn)
        << "double-sided " << c.doubleSided << ", facing away " << c.faceAway;
  }
}

TEST_F(GlesRender, ShadowsOnlyDarkenAndOnlyWhereSomethingCasts) {
  const plat::MeshId floor = store.AddMesh(Box({8, 0.1f, 8}, {0.8f, 0.8f, 0.8f, 1}));
  const plat::MeshId box = store.AddMesh(Box({1, 2, 1}, {0.4f, 0.5f, 0.9f, 1}));
  list.meshes.push_back({floor, glm::translate(glm::mat4(1), {0, -0.05f, 0}), glm::vec4(1), false});
  list.meshes.push_back({box, glm::translate(glm::mat4(1), {0, 1, 0}), glm::vec4(1), false});
  const Image lit = Render();
  // The only change between the two renders is this flag, so any difference between the images
  // comes from the box's shadow.
  list.meshes.back().castsShadow = true;
  const Image shadowed = Render();
  Keep(shadowed, "shadow");
  int darker = 0, lighter = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const glm::ivec3 a = lit.At(x, y), b = shadowed.At(x, y);
      // The difference is summed over three channels. A drop of 12 in each gives -36 and counts as
      // darker, while a drop of 9 gives -27 and does not. A rise of up to 3 in total is let
      // through as rounding.
      const int d = (b.x + b.y + b.z) - (a.x + a.y + a.z);
      darker += d < -30;
      lighter += d > 3;
    }
  EXPECT_GT(darker, 2000) << "the box throws a shadow on the floor";
  EXPECT_EQ(lighter, 0);
}

TEST_F(GlesRender, SeeThroughTintsBlendWithWhatIsBehind) {
  SetCamera({0, 0, -4}, {0, 0, 0});
  const plat::MeshId card = store.AddMesh(Card({1, 1, 1, 1}, false, false));
  // Over black the background adds nothing, so a half-transparent card must show half its opaque
  // value: 240 would become about 120.
  list.clearColor = {0, 0, 0, 1};
  list.meshes.push_back({card, glm::mat4(1), glm::vec4(1), false});
  const int opaque = Render().At(kW / 2, kH / 2).x;
  list.meshes.back().tint.a = 0.5f;
  const int half = Render().At(kW / 2, kH / 2).x;
  EXPECT_GT(opaque, 150);
  EXPECT_NEAR(half, opaque / 2, 12);
}

TEST_F(GlesRender, AMeshRemovedFromTheStoreIsNoLongerDrawn) {
  SetCamera({0, 0, -4}, {0, 0, 0});
  const plat::MeshId card = store.AddMesh(Card({0.2f, 0.9f, 0.2f, 1}, false, false));
  list.meshes.push_back({card, glm::mat4(1), glm::vec4(1), false});
  EXPECT_FALSE(Near(Render().At(kW / 2, kH / 2), list.clearColor, 2));
  // The draw list still holds the removed id, so the next render has to cope with a draw whose
  // mesh is gone.
  store.RemoveMesh(card);
  EXPECT_TRUE(Near(Render().At(kW / 2, kH / 2), list.clearColor, 2)) << "the stale id draws nothing";
  // Its slot is reused by the next mesh, under a new generation.
  const plat::MeshId next = store.AddMesh(Card({0.9f, 0.2f, 0.2f, 1}, false, false));
  list.meshes[0].mesh = next;
  const glm::ivec3 px = Render().At(kW / 2, kH / 2);
  // The first card was mostly green and this one is mostly red, so red above green shows that the
  // data uploaded for the old mesh was not used again.
  EXPECT_GT(px.x, px.y) << "the new mesh, not the old upload";
}

TEST_F(GlesRender, FillsCutQuadsFromTheirStartingSide) {
  list.camera.valid = false;  // UI only
  const glm::vec4 green(0.1f, 0.8f, 0.3f, 1.0f);
  struct Case {
    UiDraw::Fill fill;
    glm::ivec2 inside, outside;
  };
  // The quad spans 100..300 x 300..500; fill amount 0.25.
  const Case cases[] = {
      {UiDraw::Fill::Horizontal, {120, 400}, {200, 400}},
      {UiDraw::Fill::Vertical, {200, 320}, {200, 400}},
      {UiDraw::Fill::Radial, {230, 470}, {170, 470}},  // clockwise from the top: the upper right
  };
  // A quarter of the 200-pixel quad is 50 pixels, so the horizontal fill ends at x = 150 and the
  // vertical one at y = 350. For the radial fill, (230, 470) lies about 23 degrees clockwise from
  // the top, inside the 90 that are filled, and (170, 470) lies just before the top.
  for (const Case& c : cases) {
    list.ui.clear();
    list.ui.push_back(Quad({100, 300}, {300, 500}, green));
    list.ui.back().fill = c.fill;
    list.ui.back().fillAmount = 0.25f;
    const Image img = Render();
    EXPECT_TRUE(Near(img.At(c.inside.x, c.inside.y), green)) << static_cast<int>(c.fill);
    EXPECT_TRUE(Near(img.At(c.outside.x, c.outside.y), list.clearColor)) << static_cast<int>(c.fill);
  }
}

TEST_F(GlesRender, ImagesAreDrawnTopRowFirstAndTextsHaveTheirOutline) {
  list.camera.valid = false;
  auto sprite = std::make_shared<plat::Sprite>();
  sprite->name = "quarters";
  sprite->width = sprite->height = 2;
  sprite->rgba = {255, 0, 0, 255, 0, 255, 0, 255,      // top: red, green
                  0, 0, 255, 255, 255, 255, 255, 255};  // bottom: blue, white
  list.ui.push_back(Quad({0, 0}, {200, 200}, glm::vec4(1)));
  list.ui.back().texture = store.AddTexture(sprite);
  list.ui.push_back(Label("8", {250, 0}, {450, 200}, 150, {1, 1, 1, 1}));
  list.ui.back().outline = {0, 0, 0, 1};
  list.ui.back().outlineWidth = 8;
  const Image img = Render();
  Keep(img, "image");
  // Both samples are 20 pixels in from a corner of the quad, well away from the middle where
  // neighbouring colours could mix. An image drawn upside down would show blue at the top left and
  // fail the red check.
  const glm::ivec3 topLeft = img.At(20, 180), bottomRight = img.At(180, 20);
  EXPECT_GT(topLeft.x, 200);
  EXPECT_LT(topLeft.z, 60);
  EXPECT_GT(bottomRight.x + bottomRight.y + bottomRight.z, 700);
  int white = 0, black = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 250; x < 450; ++x) {
      const glm::ivec3 p = img.At(x, y);
      // The clear colour is about (51, 56, 64), so bare background counts neither as white nor as
      // black.
      white += p.x > 240 && p.y > 240 && p.z > 240;
      black += p.x < 15 && p.y < 15 && p.z < 15;
    }
  EXPECT_GT(white, 1500) << "the digit's body";
  EXPECT_GT(black, 1000) << "its dark outline";
}

// Small images drawn from the shared pages look as they do from textures of their own, at their
// size, shrunk (the smaller levels) and grown, with soft shadows reaching past their edge, and the
// UI is then one draw per page.
TEST_F(GlesRender, ImagesFromTheSharedPageLookAsFromTheirOwnTextures) {
  list.camera.valid = false;
  // Hard edges, stripes and see-through corners: what filtering and the levels would smear.
  auto pattern = [&](int w, int h, int seed) {
    auto s = std::make_shared<plat::Sprite>();
    s->name = "pattern" + std::to_string(seed);
    s->width = w;
    s->height = h;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The bands are 2 + seed pixels wide and swap every 3 rows, so each seed gives a different
        // picture.
        const bool stripe = ((x / (2 + seed)) + (y / 3)) % 2 == 0;
        // A see-through block an eighth of the size sits at the top left and at the bottom right.
        // Outside it, the first row and column are half transparent, so an edge mixed with a
        // neighbour on the page would show.
        const bool corner = (x < w / 8 && y < h / 8) || (x >= w - w / 8 && y >= h - h / 8);
        s->rgba.insert(s->rgba.end(), {static_cast<unsigned char>(stripe ? 250 : 20 + seed * 40),
                                       static_cast<unsigned char>(x * 255 / w), static_cast<unsigned char>(y * 255 / h),
                                       static_cast<unsigned char>(corner ? 0 : (y == 0 || x == 0) ? 128 : 255)});
      }
    return store.AddTexture(s);
  };
  const plat::TextureId ids[] = {pattern(64, 64, 0),    pattern(128, 32, 1),   pattern(256, 256, 2), pattern(64, 128, 3),
                                 pattern(256, 256, 4),  pattern(256, 256, 5),  pattern(256, 256, 6)};
  // One use of an image: its index in ids, the lower left corner, the scale and whether it gets a
  // soft shadow. Images recur at several scales.
  struct Draw {
    int image;
    glm::vec2 at;
    float scale;
    bool shadow;
  };
  const Draw draws[] = {{0, {10, 10}, 1.0f, false},  {1, {100, 10}, 1.0f, true},   {2, {10, 100}, 0.6f, false},
                        {3, {200, 100}, 0.3f, true}, {0, {250, 100}, 1.7f, false}, {2, {10, 300}, 0.23f, false},
                        {1, {100, 300}, 2.3f, true}, {3, {10, 420}, 0.6f, false},
                        // The first page is full by the last of these, which opens a second.
                        {4, {200, 500}, 0.5f, false}, {5, {330, 500}, 0.5f, true}, {6, {200, 640}, 0.5f, false}};
  for (const Draw& d : draws) {
    const plat::Sprite* s = store.Texture(ids[d.image]);
    UiDraw q = Quad(d.at, d.at + glm::vec2(s->width, s->height) * d.scale, glm::vec4(1), 4.0f);
    q.texture = ids[d.image];
    if (d.shadow) {
      q.shadowColor = {0, 0, 0, 0.6f};
      q.shadowOffset = {4, -4};
      q.shadowBlur = 12;
    }
    list.ui.push_back(q);
  }
  list.ui.push_back(Label("42", {300, 300}, {440, 360}, 40, {1, 1, 1, 1}));

  const Image shared = Render();
  // Eleven images and a label come to two calls, one for each page. The statistics belong to this
  // renderer, so they must be read before it is replaced below.
  EXPECT_EQ(renderer->LastFrameStats().uiCalls, 2);
  plat::GlesRenderer::Options o;
  o.presentToWindow = false;
  o.finishFrames = true;
  o.store = &store;
  // The same store and draw list go to a second renderer that differs only in this option, so the
  // two images can be compared byte by byte.
  o.shareUiImages = false;
  renderer = std::make_unique<plat::GlesRenderer>(o);
  std::string error;
  ASSERT_TRUE(renderer->Init(error)) << error;
  const Image own = Render();
  EXPECT_GT(renderer->LastFrameStats().uiCalls, 4);
  // Fatal, because the loop below indexes both buffers by the size of one.
  ASSERT_EQ(shared.rgba.size(), own.rgba.size());
  int worst = 0, off = 0;
  for (std::size_t i = 0; i < own.rgba.size(); ++i) {
    const int d = std::abs(int(shared.rgba[i]) - int(own.rgba[i]));
    worst = std::max(worst, d);
    off += d > 2;
  }
  Keep(shared, "page-images");
  Keep(own, "own-images");
  EXPECT_LE(worst, 3) << off << " channels differ by more than 2";
}

// Drawn much smaller than it is, an image reads its smaller levels: they must be there (a texture
// without them samples black) and the right way up.
TEST_F(GlesRender, ImagesDrawnSmallKeepTheirColoursInPlace) {
  list.camera.valid = false;
  auto sprite = std::make_shared<plat::Sprite>();
  sprite->name = "halves";
  sprite->width = 64;
  sprite->height = 63;  // odd: its levels spread rows over two
  for (int y = 0; y < sprite->height; ++y)
    for (int x = 0; x < sprite->width; ++x) {
      // Rows 0 to 30 are red and rows 31 to 62 are blue, with row 0 at the top of the image.
      const bool top = y < 31;
      sprite->rgba.insert(sprite->rgba.end(), {static_cast<unsigned char>(top ? 255 : 0), 0,
                                               static_cast<unsigned char>(top ? 0 : 255), 255});
    }
  list.ui.push_back(Quad({10, 10}, {18, 18}, glm::vec4(1)));
  list.ui.back().texture = store.AddTexture(sprite);
  const Image img = Render();
  Keep(img, "image-small");
  // The 64 x 63 image is squeezed into 8 x 8 pixels, so y = 17 is the top row of the quad and y =
  // 10 the bottom one. The limits are loose because a shrunken row may blend a little of the other
  // colour.
  const glm::ivec3 top = img.At(14, 17), bottom = img.At(14, 10);
  EXPECT_GT(top.x, 150) << "red at the top";
  EXPECT_LT(top.z, 100);
  EXPECT_GT(bottom.z, 150) << "blue at the bottom";
  EXPECT_LT(bottom.x, 100);
}

TEST_F(GlesRender, ParticlesAddLightAndWorldTextsFaceTheCamera) {
  SetCamera({0, 0, -5}, {0, 0, 0});
  list.clearColor = {0.1f, 0.1f, 0.1f, 1};
  plat::BillboardDraw spark;
  spark.center = {-1, 0, 0};
  spark.size = {1, 1};
  spark.color = {1, 0.8f, 0.2f, 1};
  list.billboards.push_back(spark);
  plat::WorldTextDraw income;
  income.text = "+25";
  income.position = {0.6f, 0, 0};
  income.height = 0.5f;
  income.color = {1, 1, 0.3f, 1};
  list.worldTexts.push_back(income);
  const Image img = Render();
  Keep(img, "particles");
  // Where the two points land on screen.
  const glm::mat4 vp = list.camera.projection * list.camera.view;
  // Projects a world point to a pixel: dividing by w gives -1..1, which is moved to 0..1 and
  // scaled to the image, with y upwards as in Image::At. The spark at x = -1 lands at about (53,
  // 400).
  auto screen = [&](glm::vec3 p) {
    const glm::vec4 c = vp * glm::vec4(p, 1);
    return glm::ivec2((glm::vec2(c) / c.w * 0.5f + 0.5f) * glm::vec2(kW, kH));
  };
  const glm::ivec2 s = screen(spark.center);
  const glm::ivec3 centre = img.At(s.x, s.y);
  EXPECT_GT(centre.x, 200) << "an additive dot, bright in the middle";
  // One unit at this distance is about 172 pixels, so the square reaches 86 from its centre. An
  // offset of 80 both ways is still inside the square but 113 away from the centre, beyond a round
  // dot.
  EXPECT_TRUE(Near(img.At(s.x + 80, s.y + 80), list.clearColor, 6)) << "and fading to nothing at its corner";
  const glm::ivec2 t = screen(income.position);
  int yellow = 0;
  for (int y = t.y - 40; y < t.y + 40; ++y)
    for (int x = t.x - 60; x < t.x + 60; ++x) yellow += Near(img.At(x, y), income.color, 30);
  EXPECT_GT(yellow, 200);
}

TEST_F(GlesRender, EdgesAreSmoothedByTheFilterOrByMultisamplingWhileFacesAndTheUiKeepTheirPixels) {
  // Looks at the renderer from SetUp, which left the sample count and the edge filter at their
  // defaults. The loop below sets both itself.
  if (renderer->deviceName().find("llvmpipe") != std::string::npos) {
    EXPECT_EQ(renderer->samples(), 0) << "a software renderer shades every sample";
    EXPECT_TRUE(renderer->edgeFilter());
  }
  // A card turned a little about the view axis: its edges cross the pixels at every phase.
  SetCamera({0, 0, -8}, {0, 0, 0});
  list.clearColor = {0.05f, 0.05f, 0.08f, 1};
  list.meshes.push_back({store.AddMesh(Card({1, 1, 1, 1}, false, false)),
                         glm::rotate(glm::mat4(1), glm::radians(17.0f), glm::vec3(0, 0, 1)), glm::vec4(1), false});
  const glm::vec4 badge(0.9f, 0.3f, 0.2f, 1.0f);
  list.ui.push_back(Quad({20, 20}, {120, 90}, badge, 12.0f));

  // The settings to ask for, and whether smooth edges are expected from them.
  struct Mode {
    const char* name;
    int samples;
    bool filter, smooth;
  };
  // Kept in the order of the modes, as the comparison at the end takes index 0 as the hard image
  // and index 1 as the filtered one.
  std::vector<Image> images;
  for (const Mode m : {Mode{"hard", 0, false, false}, Mode{"filter", 0, true, true}, Mode{"multisample", 4, true, true}}) {
    plat::GlesRenderer::Options o;
    o.presentToWindow = false;
    o.finishFrames = true;
    o.store = &store;
    o.samples = m.samples;
    o.edgeFilter = m.filter;
    renderer = std::make_unique<plat::GlesRenderer>(o);
    std::string error;
    ASSERT_TRUE(renderer->Init(error)) << error;
    images.push_back(Render());
    Keep(images.back(), std::string("edges-") + m.name);
    const Image& img = images.back();
    // Between the card's colour and the background's, a fifth of the way from either.
    const int bg = img.At(5, kH / 2).x, card = img.At(kW / 2, kH / 2).x;
    // Without a clear contrast the band between the two colours would be too thin to count in.
    // With 13 and 213, a fifth is 40 and values from 54 to 172 count as in between.
    ASSERT_GT(card - bg, 100) << m.name;
    int between = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const int v = img.At(x, y).x;
        between += v > bg + (card - bg) / 5 && v < card - (card - bg) / 5;
      }
    if (m.smooth) EXPECT_GT(between, 300) << m.name << ": the card's outline is about 1,000 pixels long";
    else EXPECT_LT(between, 60) << m.name;
    // The multisample mode also asks for the filter, so smooth edges alone would not prove that
    // multisampling ran. The sample count has to be checked as well.
    if (m.samples > 1 && renderer->samples() == 0) ADD_FAILURE() << "multisampling was refused";
  }
  // The filter leaves the inside of a face and the UI, drawn after it, as they are.
  const Image &hard = images[0], &filtered = images[1];
  // Exact equality, without a tolerance: the filter may touch pixels along edges, but not the
  // middle of a plain face.
  EXPECT_EQ(hard.At(kW / 2, kH / 2), filtered.At(kW / 2, kH / 2));
  int changed = 0;
  for (int y = 20; y < 90; ++y)
    for (int x = 20; x < 120; ++x) changed += hard.At(x, y) != filtered.At(x, y);
  EXPECT_EQ(changed, 0) << "the UI is drawn sharp over the filtered view";
}
