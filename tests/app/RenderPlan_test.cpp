// The CPU halves of the renderer: text decoding and layout, the batching of meshes, particles and
// UI. No GL context needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/gles/GlyphAtlas.h"
#include "platform/gles/ScenePlan.h"
#include "platform/gles/UiPlan.h"

namespace {
using plat::DrawList;

std::vector<char32_t> Decode(std::string_view s) {
  std::vector<char32_t> out;
  plat::DecodeUtf8(s, out);
  return out;
}

struct Atlas : ::testing::Test {
  static inline plat::GlyphAtlas* atlas = nullptr;
  static void SetUpTestSuite() {
    atlas = new plat::GlyphAtlas();
    std::string error;
    if (!atlas->Load(plat::GlyphAtlas::DefaultFontFile(), error)) {
      delete atlas;
      atlas = nullptr;
      FAIL() << error;  // the font is a build dependency (fonts-dejavu-core)
    }
  }
  static void TearDownTestSuite() {
    delete atlas;
    atlas = nullptr;
  }
  std::vector<plat::PlacedGlyph> Layout(std::string_view text, float px, glm::vec2 min, glm::vec2 max,
                                        plat::TextAlign align = plat::TextAlign::Center) {
    std::vector<plat::PlacedGlyph> out;
    plat::LayoutText(*atlas, text, px, min, max, align, out);
    return out;
  }
  static glm::vec4 Bounds(const std::vector<plat::PlacedGlyph>& g) {
    glm::vec4 b(1e9f, 1e9f, -1e9f, -1e9f);
    for (const auto& q : g) b = {std::min(b.x, q.min.x), std::min(b.y, q.min.y), std::max(b.z, q.max.x), std::max(b.w, q.max.y)};
    return b;
  }
};
}  // namespace

TEST(Utf8, DecodesValidTextAndReplacesEachMalformedByte) {
  struct Case {
    std::string_view in;
    std::vector<char32_t> out;
  };
  const Case cases[] = {
      {"Ab", {'A', 'b'}},
      {"\xC3\xA9", {0xE9}},                       // é
      {"\xE2\x82\xAC", {0x20AC}},                 // €
      {"\xF0\x9F\x98\x80", {0x1F600}},            // an emoji
      {"\xC3", {0xFFFD}},                         // cut short
      {"\xC0\xAF", {0xFFFD, 0xFFFD}},             // overlong '/'
      {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}}, // a surrogate
      {"a\xFFz", {'a', 0xFFFD, 'z'}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.in), c.out) << c.in;
}

TEST_F(Atlas, CentresTextInItsRectangleAndAlignsLeftAndRight) {
  const glm::vec2 min(100, 200), max(500, 300);
  const glm::vec4 centre = Bounds(Layout("12.5K", 40, min, max));
  EXPECT_NEAR((centre.x + centre.z) * 0.5f, 300.0f, 3.0f);
  EXPECT_NEAR((centre.y + centre.w) * 0.5f, 250.0f, 6.0f);
  // Glyph boxes reach past the ink by the distance padding.
  const float pad = plat::GlyphAtlas::kPadding * 40.0f / plat::GlyphAtlas::kBasePx;
  const glm::vec4 left = Bounds(Layout("12.5K", 40, min, max, plat::TextAlign::Left));
  EXPECT_NEAR(left.x, 100.0f, pad + 3.0f);
  const glm::vec4 right = Bounds(Layout("12.5K", 40, min, max, plat::TextAlign::Right));
  EXPECT_NEAR(right.z, 500.0f, pad + 3.0f);
  // Same glyphs, same size, whatever the alignment.
  EXPECT_NEAR(left.z - left.x, right.z - right.x, 0.01f);
}

TEST_F(Atlas, WrapsBetweenWordsAndAtNewlinesAndScalesWithTheFontSize) {
  const auto one = Layout("Add needle", 40, {0, 0}, {1000, 100});
  const auto wrapped = Layout("Add needle", 40, {0, 0}, {150, 100});
  ASSERT_EQ(one.size(), wrapped.size());  // the blank draws nothing either way
  EXPECT_GT(Bounds(wrapped).w - Bounds(wrapped).y, 1.8f * (Bounds(one).w - Bounds(one).y)) << "two lines";
  for (const auto& g : wrapped) EXPECT_LE(g.max.x, 150.0f + 12.0f);  // glyph boxes carry padding
  const auto broken = Layout("Add\nneedle", 40, {0, 0}, {1000, 100});
  EXPECT_NEAR(Bounds(broken).w - Bounds(broken).y, Bounds(wrapped).w - Bounds(wrapped).y, 0.5f);
  // A single word wider than the box stays whole on one line.
  const auto word = Layout("Acupuncture", 40, {0, 0}, {50, 100});
  EXPECT_NEAR(Bounds(word).w - Bounds(word).y, Bounds(Layout("Acupuncture", 40, {0, 0}, {1000, 100})).w -
                                                   Bounds(Layout("Acupuncture", 40, {0, 0}, {1000, 100})).y, 0.01f);
  const glm::vec4 small = Bounds(Layout("88", 20, {0, 0}, {1000, 100}));
  const glm::vec4 big = Bounds(Layout("88", 80, {0, 0}, {1000, 100}));
  EXPECT_NEAR((big.z - big.x) / (small.z - small.x), 4.0f, 0.6f);
}

TEST_F(Atlas, MissingGlyphsBecomeAQuestionMarkAndBlanksDrawNothing) {
  const auto q = Layout("?", 40, {0, 0}, {200, 100});
  ASSERT_EQ(q.size(), 1u);
  const auto missing = Layout("\xEE\x80\x80", 40, {0, 0}, {200, 100});  // a private-use code point
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].uv, q[0].uv);
  EXPECT_TRUE(Layout("   \n ", 40, {0, 0}, {200, 100}).empty());
  EXPECT_TRUE(Layout("", 40, {0, 0}, {200, 100}).empty());
  EXPECT_TRUE(Layout("x", 0, {0, 0}, {200, 100}).empty());
}

namespace {
std::shared_ptr<plat::MeshData> Triangles(int count, glm::vec4 color = glm::vec4(1), plat::TextureId texture = {}) {
  auto m = std::make_shared<plat::MeshData>();
  plat::Primitive p;
  p.material.baseColor = color;
  p.material.texture = texture;
  for (int i = 0; i < count; ++i) {
    const auto b = static_cast<std::uint32_t>(p.vertices.size());
    for (int k = 0; k < 3; ++k) {
      plat::Vertex v;
      v.position = {static_cast<float>(k == 1), static_cast<float>(k == 2), static_cast<float>(i)};
      p.vertices.push_back(v);
    }
    p.indices.insert(p.indices.end(), {b, b + 1, b + 2});
  }
  m->primitives.push_back(p);
  return m;
}

struct Planning : ::testing::Test {
  std::vector<std::unique_ptr<plat::PackedMesh>> packed;
  std::vector<plat::PlanMesh> meshes;
  DrawList list;
  plat::ScenePlanner planner;
  plat::ScenePlan plan;

  int Add(const plat::MeshData& m) {
    packed.push_back(std::make_unique<plat::PackedMesh>());
    plat::PackMesh(m, *packed.back());
    return static_cast<int>(packed.size()) - 1;
  }
  void Draw(int slot, glm::vec3 at, bool casts = true, glm::vec4 tint = glm::vec4(1)) {
    list.meshes.push_back({plat::MeshId{static_cast<std::uint32_t>(slot + 1), 1}, glm::translate(glm::mat4(1), at), tint, casts});
    meshes.push_back({packed[slot].get(), slot});
  }
  void Plan() {
    list.camera.valid = true;
    planner.Plan(list, meshes, static_cast<int>(packed.size()), plan);
  }
};
}  // namespace

TEST_F(Planning, PackingJoinsPrimitivesOfOneStateAndDropsBadIndices) {
  plat::MeshData m;
  for (int i = 0; i < 3; ++i) {
    plat::Primitive p;
    p.material.baseColor = {0.5f, 0.5f, 0.5f, 1.0f};
    p.material.doubleSided = i == 1;
    p.vertices.resize(3);
    p.indices = {0, 1, 2, 0, 1, 7, 0};  // one good triangle, one pointing past the vertices, a stray index
    m.primitives.push_back(p);
  }
  plat::PackedMesh out;
  plat::PackMesh(m, out);
  ASSERT_EQ(out.parts.size(), 2u);  // single-sided (primitives 0 and 2) and double-sided
  EXPECT_EQ(out.parts[0].indexCount, 6u);
  EXPECT_EQ(out.parts[1].indexCount, 3u);
  EXPECT_TRUE(out.parts[1].doubleSided);
  for (const auto& part : out.parts)
    for (std::uint32_t i = 0; i < part.indexCount; ++i) {
      const std::uint32_t v = out.indices[part.firstIndex + i];
      EXPECT_GE(v, part.firstVertex);
      EXPECT_LT(v, part.firstVertex + part.vertexCount);
    }
  EXPECT_EQ(out.vertices[0].color[0], 128);  // base colour baked into the vertex
}

TEST_F(Planning, RepeatedBigMeshesAreInstancedWithCastersFirstAndSmallOnesMerged) {
  const int big = Add(*Triangles(400));   // 1200 vertices: 20 of them are past the merge budget
  const int small = Add(*Triangles(10));  // 30 vertices
  for (int i = 0; i < 20; ++i) Draw(big, {static_cast<float>(i), 0, 0}, i % 2 == 0);
  Draw(small, {0, 1, 0}, true);
  Draw(small, {0, 2, 0}, false);
  Plan();
  ASSERT_EQ(plan.opaque.size(), 1u);
  EXPECT_EQ(plan.opaque[0].instanceCount, 20u);
  EXPECT_EQ(plan.opaque[0].casterCount, 10u);
  for (std::uint32_t i = 0; i < 20; ++i) {
    const bool caster = i < 10;
    // The world transforms of the casters lead; x = 0, 2, 4 ... were the casters.
    EXPECT_EQ(static_cast<int>(plan.instances[i].world[3].x) % 2 == 0, caster) << i;
  }
  EXPECT_EQ(plan.singleSided.count, 60u);  // both small draws, merged
  EXPECT_EQ(plan.casters.count, 30u);      // only the casting one
  EXPECT_EQ(plan.vertices.size(), 60u);
  EXPECT_NEAR(plan.vertices[plan.indices[plan.casters.first]].position.y, 1.0f, 1e-5f) << "in world space";
  EXPECT_TRUE(plan.anyCaster);
  EXPECT_NEAR(plan.casterMax.x, 18.0f + 1.0f, 1e-4f);
}

TEST_F(Planning, SeeThroughDrawsAreMergedFarToNearAndTexturedPartsAreNeverMerged) {
  const int small = Add(*Triangles(1));
  const int textured = Add(*Triangles(1, glm::vec4(1), plat::TextureId{1, 1}));
  list.camera.position = {0, 0, 0};
  Draw(small, {0, 0, 2}, true, {1, 1, 1, 0.5f});
  Draw(small, {0, 0, 9}, true, {1, 1, 1, 0.5f});
  Draw(small, {0, 0, 5}, true, {1, 1, 1, 0.0f});  // invisible: not drawn at all
  Draw(textured, {0, 0, 1});
  Plan();
  ASSERT_EQ(plan.seeThrough.count, 6u);
  EXPECT_GT(plan.vertices[plan.indices[plan.seeThrough.first]].position.z, 8.0f) << "the far one first";
  EXPECT_EQ(plan.vertices[plan.indices[plan.seeThrough.first]].color[3], 128);
  ASSERT_EQ(plan.opaque.size(), 1u);
  EXPECT_EQ(plan.opaque[0].slot, textured);
  EXPECT_EQ(plan.opaque[0].texture, (plat::TextureId{1, 1}));
  EXPECT_EQ(plan.singleSided.count, 0u);
}

TEST(BillboardPlanning, SeeThroughQuadsGoFarToNearAndAdditiveOnesGroupByTexture) {
  DrawList list;
  list.camera.valid = true;
  list.camera.view = glm::lookAtLH(glm::vec3(0), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
  auto quad = [&](float z, plat::Blend blend, plat::TextureId t = {}) {
    plat::BillboardDraw b;
    b.center = {0, 0, z};
    b.blend = blend;
    b.texture = t;
    list.billboards.push_back(b);
  };
  quad(2, plat::Blend::Alpha);
  quad(8, plat::Blend::Alpha);
  quad(1, plat::Blend::Additive, {1, 1});
  quad(1, plat::Blend::Additive);
  quad(1, plat::Blend::Additive, {1, 1});
  plat::BillboardPlan plan;
  plat::PlanBillboards(list, plan);
  ASSERT_EQ(plan.batches.size(), 3u);  // alpha, additive plain, additive textured
  EXPECT_EQ(plan.batches[0].indexCount, 12u);
  EXPECT_NEAR(plan.vertices[0].position.z, 8.0f, 1e-5f);
  EXPECT_EQ(plan.batches[2].indexCount, 12u);
  EXPECT_EQ(plan.batches[2].texture, (plat::TextureId{1, 1}));
}

TEST_F(Atlas, UiQuadsAndTextsShareBatchesUntilTheImageChanges) {
  DrawList list;
  auto quad = [&](plat::TextureId image, std::uint8_t layer) {
    plat::UiDraw d;
    d.min = {10, 10};
    d.max = {110, 60};
    d.texture = image;
    d.layer = layer;
    list.ui.push_back(d);
  };
  quad({}, 0);
  quad({2, 1}, 0);
  plat::UiDraw text;
  text.kind = plat::UiDraw::Kind::Text;
  text.text = "9.9K";
  text.fontPx = 30;
  text.min = {0, 0};
  text.max = {200, 50};
  text.shadowColor = {0, 0, 0, 0.5f};
  text.shadowOffset = {2, -2};
  list.ui.push_back(text);
  quad({2, 1}, 1);
  quad({3, 1}, 1);
  quad({}, 2);
  // Drawn by layer: a later entry of a lower layer goes first.
  quad({}, 0);
  list.ui.back().color = {1, 0, 0, 1};
  plat::UiPlanner planner;
  plat::UiPlan plan;
  planner.Plan(list, *atlas, {750, 1334}, plan);
  ASSERT_EQ(plan.batches.size(), 2u);
  EXPECT_EQ(plan.batches[0].image, (plat::TextureId{2, 1}));
  EXPECT_EQ(plan.batches[1].image, (plat::TextureId{3, 1}));
  const std::size_t glyphQuads = (plan.vertices.size() - 6 * 4) / 4;
  ASSERT_EQ(glyphQuads, 8u) << "four glyphs and their shadow";
  // Within a layer the given order holds: two quads, the text, then the red quad, then layer 1.
  EXPECT_EQ(plan.vertices[8].fill.x, static_cast<float>(plat::kUiGlyph));
  EXPECT_EQ(plan.vertices[40].color[1], 0) << "the red quad of layer 0 comes before layer 1";
  EXPECT_EQ(plan.vertices[44].fill.x, static_cast<float>(plat::kUiImage));
}

// Opaque instanced draws go near to far by the far side of their bounds, so a small model in
// front of a big room is drawn first even where the room's centre is nearer to the eye.
TEST_F(Planning, OpaqueDrawsGoNearToFarWithBigBackgroundsLast) {
  const plat::TextureId wood{1, 1}, skin{2, 1};
  const int room = Add(*Triangles(40, glm::vec4(1), wood));  // 40 units deep
  const int customer = Add(*Triangles(1, glm::vec4(1), skin));
  const int needle = Add(*Triangles(1, glm::vec4(1), wood));
  list.camera.position = {0, 0, 0};
  Draw(room, {0, 0, -15});  // centre 4.5 away, far side about 24
  Draw(needle, {0, 0, 12});
  Draw(customer, {0, 0, 8});
  Plan();
  ASSERT_EQ(plan.opaque.size(), 3u);
  EXPECT_EQ(plan.opaque[0].slot, customer);
  EXPECT_EQ(plan.opaque[1].slot, needle);
  EXPECT_EQ(plan.opaque[2].slot, room);
}

namespace {
plat::UiDraw ImageQuad(plat::TextureId image, glm::vec2 at = {10, 10}) {
  plat::UiDraw d;
  d.min = at;
  d.max = at + glm::vec2(100, 50);
  d.texture = image;
  return d;
}
}  // namespace

// Images on the shared page all bind one texture, so only an image with a texture of its own
// starts a batch; plain quads and glyphs join whatever batch is open.
TEST_F(Atlas, ImagesOnTheSharedPageNeverBreakABatch) {
  const plat::TextureId a{1, 1}, b{2, 1}, own{3, 1}, other{4, 1}, second{5, 1};
  plat::UiImageAtlas images;
  ASSERT_TRUE(images.Add(a, 64, 64));
  ASSERT_TRUE(images.Add(b, 128, 128));
  for (std::uint32_t big = 10; big < 13; ++big) images.Add(plat::TextureId{big, 1}, 256, 256);
  const plat::UiImageAtlas::Place* onSecond = images.Add(second, 256, 256);
  ASSERT_TRUE(onSecond);
  ASSERT_EQ(onSecond->page, 1) << "the first page is full";
  ASSERT_FALSE(images.Add(own, 512, 512)) << "too big for the page";
  ASSERT_FALSE(images.Add(other, 60, 64)) << "not a whole number of texels at the last level";
  enum Item { kFlat, kA, kB, kOwn, kOther, kSecond, kText };
  struct Case {
    const char* what;
    std::vector<Item> items;
    std::vector<int> batches;  // per batch: -1 - page for a page, 0 no image, else the texture's index
  };
  const Case cases[] = {
      {"page images around a text and plain quads", {kA, kText, kFlat, kB, kA}, {-1}},
      {"plain quads and texts only", {kFlat, kText, kFlat}, {0}},
      {"plain quads take the first image that comes", {kFlat, kText, kB}, {-1}},
      {"an own texture between page images", {kA, kOwn, kB}, {-1, 3, -1}},
      {"two own textures", {kOwn, kFlat, kOther, kOwn}, {3, 4, 3}},
      {"an own texture repeated stays one batch", {kOwn, kText, kOwn, kFlat}, {3}},
      {"images of two pages", {kA, kSecond, kFlat, kSecond, kB}, {-1, -2, -1}},
  };
  plat::UiPlanner planner;
  plat::UiPlan plan;
  for (const Case& c : cases) {
    DrawList list;
    for (Item item : c.items) {
      if (item == kText) {
        plat::UiDraw t;
        t.kind = plat::UiDraw::Kind::Text;
        t.text = "12";
        t.fontPx = 24;
        t.max = {100, 40};
        list.ui.push_back(t);
        continue;
      }
      const plat::TextureId ids[] = {{}, a, b, own, other, second};
      list.ui.push_back(ImageQuad(ids[item]));
    }
    planner.Plan(list, *atlas, {750, 1334}, plan, &images);
    std::vector<int> got;
    for (const plat::UiBatch& batch : plan.batches)
      got.push_back(batch.page >= 0 ? -1 - batch.page : static_cast<int>(batch.image.index));
    EXPECT_EQ(got, c.batches) << c.what;
  }
}

// A page image samples its own rectangle of the page and stops at its edge; an image with its own
// texture samples all of it. Without a page every image keeps its own texture.
TEST_F(Atlas, PageImagesSampleTheirRectangleAndStopAtItsEdge) {
  const plat::TextureId a{1, 1}, own{3, 1};
  plat::UiImageAtlas images;
  images.Add(plat::TextureId{9, 1}, 128, 128);  // a first image, so a's place is not the corner
  const plat::UiImageAtlas::Place* p = images.Add(a, 64, 32);
  ASSERT_TRUE(p);
  DrawList list;
  list.ui.push_back(ImageQuad(a));
  list.ui.push_back(ImageQuad(own, {200, 10}));
  plat::UiPlanner planner;
  plat::UiPlan plan;
  planner.Plan(list, *atlas, {750, 1334}, plan, &images);
  ASSERT_EQ(plan.vertices.size(), 8u);
  const float pw = plat::UiImageAtlas::kPageWidth, ph = plat::UiImageAtlas::kPageHeight;
  const glm::vec4 rect(p->x / pw, p->y / ph, (p->x + 64) / pw, (p->y + 32) / ph);
  // The corners reach a pixel past the rectangle for its soft edge, and their uv as far.
  const plat::UiVertex& low = plan.vertices[0];  // bottom left: u0, v1
  EXPECT_NEAR(low.uv.x, rect.x - 64.0f / pw / 100.0f, 1e-6f);
  EXPECT_NEAR(low.uv.y, rect.w + 32.0f / ph / 50.0f, 1e-6f);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(low.clip[i] / 65535.0f, rect[i], 1.0f / 65535.0f) << i;
  EXPECT_EQ(plan.vertices[4].clip[2], 65535);
  EXPECT_EQ(plan.vertices[4].clip[0], 0);

  planner.Plan(list, *atlas, {750, 1334}, plan);
  ASSERT_EQ(plan.batches.size(), 2u);
  EXPECT_EQ(plan.batches[0].image, a);
  EXPECT_EQ(plan.batches[0].page, -1);
}

// Places never overlap on a page, rings included, start on the ring's grid and stay on their
// page; pages open as the earlier ones fill, up to the last, and the same id always gets the same
// answer.
TEST(UiImagePage, PlacesAreDisjointAlignedAndStable) {
  plat::UiImageAtlas images;
  struct Placed {
    plat::TextureId id;
    int page;
    glm::ivec4 box;
  };
  std::vector<Placed> placed;
  const int sides[] = {64, 128, 256, 64, 128, 64, 32, 256, 128};
  int refused = 0;
  for (std::uint32_t i = 1; i <= 300; ++i) {
    const int w = sides[i % 9], h = sides[(i * 7) % 9];
    const plat::TextureId id{i, 1};
    const plat::UiImageAtlas::Place* p = images.Add(id, w, h);
    if (!p) {
      ++refused;
      continue;
    }
    EXPECT_EQ(p->x % plat::UiImageAtlas::kPad, 0);
    EXPECT_EQ(p->y % plat::UiImageAtlas::kPad, 0);
    EXPECT_GE(p->page, 0);
    EXPECT_LT(p->page, plat::UiImageAtlas::kMaxPages);
    const int pad = plat::UiImageAtlas::kPad;
    const glm::ivec4 box(p->x - pad, p->y - pad, p->x + w + pad, p->y + h + pad);
    EXPECT_GE(box.x, 0);
    EXPECT_GE(box.y, 0);
    EXPECT_LE(box.z, plat::UiImageAtlas::kPageWidth);
    EXPECT_LE(box.w, plat::UiImageAtlas::kPageHeight);
    for (const Placed& o : placed)
      EXPECT_FALSE(o.page == p->page && box.x < o.box.z && o.box.x < box.z && box.y < o.box.w && o.box.y < box.w)
          << i << " overlaps " << o.id.index;
    if (placed.empty()) {
      EXPECT_EQ(p->page, 0);
    }
    placed.push_back({id, p->page, box});
  }
  EXPECT_GT(placed.size(), 60u) << "pages hold dozens of icons";
  EXPECT_EQ(images.pageCount(), plat::UiImageAtlas::kMaxPages);
  EXPECT_GT(refused, 0) << "every page filled up";
  for (const Placed& p : placed) {
    const plat::UiImageAtlas::Place* again = images.Add(p.id, 8, 8);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->x - plat::UiImageAtlas::kPad, p.box.x);
    EXPECT_EQ(again->page, p.page);
    EXPECT_EQ(images.Find(p.id), again);
  }
  images.Forget([&](plat::TextureId id) { return id == placed.front().id; });
  EXPECT_FALSE(images.Find(placed.front().id));
  EXPECT_FALSE(images.Known(placed.front().id));
}

// The ring repeats the edge texels outwards, corners included.
TEST(UiImagePage, TheRingCopiesTheEdgeTexelsOutwards) {
  // 2 x 2 pixels, one channel of interest: 10 20 / 30 41.
  const unsigned char rgba[16] = {10, 0, 0, 255, 20, 0, 0, 255, 30, 0, 0, 255, 41, 0, 0, 255};
  std::vector<unsigned char> out;
  plat::UiImageAtlas::Pad(rgba, 2, 2, 2, out);
  ASSERT_EQ(out.size(), 6u * 6u * 4u);
  const int want[6][6] = {{10, 10, 10, 20, 20, 20}, {10, 10, 10, 20, 20, 20}, {10, 10, 10, 20, 20, 20},
                          {30, 30, 30, 41, 41, 41}, {30, 30, 30, 41, 41, 41}, {30, 30, 30, 41, 41, 41}};
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(out[(y * 6 + x) * 4], want[y][x]) << x << "," << y;
}

namespace {
// The merged stream as bytes, to compare a kept plan with one made from scratch.
bool SameStream(const plat::ScenePlan& a, const plat::ScenePlan& b) {
  return a.vertices.size() == b.vertices.size() && a.indices == b.indices &&
         std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(plat::PackedVertex)) == 0 &&
         a.singleSided.first == b.singleSided.first && a.singleSided.count == b.singleSided.count &&
         a.doubleSided.count == b.doubleSided.count && a.seeThrough.count == b.seeThrough.count &&
         a.casters.first == b.casters.first && a.casters.count == b.casters.count &&
         a.stillCasters.first == b.stillCasters.first && a.stillCasters.count == b.stillCasters.count;
}
}  // namespace

// The planner keeps its merged stream while nothing in it changes, and copies the pieces that
// did not change into a new one: either way the stream is the one written whole, by a planner
// of the same history into a new plan each frame.
TEST_F(Planning, AKeptMergedStreamIsTheOneMadeFromScratch) {
  const int a = Add(*Triangles(5, {0.8f, 0.2f, 0.2f, 1}));
  const int b = Add(*Triangles(7, {0.2f, 0.8f, 0.2f, 1}));
  Draw(a, {0, 0, 1});
  Draw(b, {1, 0, 2});
  Draw(a, {2, 0, 3}, false);
  Draw(b, {0, 1, 4}, true, {1, 1, 1, 0.5f});
  struct Case {
    const char* what;
    std::function<void(DrawList&)> change;
    bool kept;
  };
  const Case cases[] = {
      {"nothing changes", [](DrawList&) {}, true},
      {"nothing changes again", [](DrawList&) {}, true},
      {"a piece moves", [](DrawList& l) { l.meshes[1].world = glm::translate(l.meshes[1].world, {0, 0.5f, 0}); }, false},
      {"it stays", [](DrawList&) {}, true},
      {"a tint changes", [](DrawList& l) { l.meshes[0].tint = {0.5f, 1, 1, 1}; }, false},
      {"a see-through piece fades", [](DrawList& l) { l.meshes[3].tint.a = 0.25f; }, false},
      {"a piece stops casting", [](DrawList& l) { l.meshes[1].castsShadow = false; }, false},
      {"a piece's mesh is another", [](DrawList& l) { l.meshes[2].mesh = l.meshes[1].mesh; }, false},
      {"the camera turns the order round", [](DrawList& l) { l.camera.position = {0, 0, 10}; }, false},
      {"a piece is taken away", [](DrawList& l) { l.meshes.pop_back(); }, false},
      {"nothing changes at the end", [](DrawList&) {}, true},
  };
  plat::ScenePlanner reference;
  auto whole = [&] {
    plat::ScenePlan p;
    reference.Plan(list, meshes, static_cast<int>(packed.size()), p);
    return p;
  };
  // Enough frames first for the casters to count as still, and once more for the stream to settle.
  for (int f = 0; f <= plat::ScenePlanner::kStillFrames; ++f) {
    Plan();
    whole();
  }
  for (const Case& c : cases) {
    c.change(list);
    if (c.what == std::string("a piece's mesh is another")) meshes[2] = meshes[1];
    if (list.meshes.size() < meshes.size()) meshes.pop_back();
    const std::uint64_t before = plan.mergedRevision;
    Plan();
    EXPECT_TRUE(SameStream(plan, whole())) << c.what;
    EXPECT_EQ(plan.mergedRevision == before, c.kept) << c.what;
  }
  // A plan the planner did not write last is written whole.
  plat::ScenePlan other;
  other.mergedRevision = plan.mergedRevision;
  planner.Plan(list, meshes, static_cast<int>(packed.size()), other);
  EXPECT_TRUE(SameStream(plan, other));
}
