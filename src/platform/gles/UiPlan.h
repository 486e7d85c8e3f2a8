#pragma once
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/gles/GlyphAtlas.h"
#include "platform/gles/UiImageAtlas.h"
#include "platform/render/DrawList.h"

namespace plat {

// The CPU half of the UI pass: quads, their shadows and the glyphs of texts in one vertex stream,
// cut into batches only where the image texture changes (the glyph atlas has a texture unit of its
// own, plain quads sample nothing, and the images on a shared image page are one texture).
// World texts go first, under every canvas layer.

struct UiVertex {
  glm::vec2 position{0.0f};  // drawable pixels, origin bottom-left
  glm::vec2 local{0.0f};     // quads: pixels from the rectangle's centre; glyphs: atlas uv
  glm::vec2 uv{0.0f};        // quads: image uv
  glm::vec4 shape{0.0f};     // quads: half width, half height, corner radius, edge softness
                             // glyphs: outline edge, softness, -, -
  glm::vec4 fill{0.0f};      // kind, fill mode, fill amount, -
  std::uint8_t color[4] = {255, 255, 255, 255};
  std::uint8_t outline[4] = {0, 0, 0, 0};
  // quads: where image sampling stops (u0, v0, u1, v1 in 1/65535): an image's edge on the page
  std::uint16_t clip[4] = {0, 0, 65535, 65535};
};
static_assert(sizeof(UiVertex) == 72);

// What a vertex is; the fragment shader branches on it.
enum UiKind : int { kUiFlat = 0, kUiImage = 1, kUiGlyph = 2 };

struct UiBatch {
  TextureId image;  // none: no image of its own in this batch
  int page = -1;    // else the shared image page its images are on
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

struct UiPlan {
  std::vector<UiVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<UiBatch> batches;
};

class UiPlanner {
 public:
  static constexpr float kDefaultOutline = 0.1f;  // of the font size

  // `viewport` is the target's size in pixels (world texts are projected into it). Images found
  // in `images` are drawn from its page.
  void Plan(const DrawList& list, GlyphAtlas& atlas, glm::vec2 viewport, UiPlan& out,
            const UiImageAtlas* images = nullptr);
  // The font size a UI text is drawn at (a fitted text shrinks, its outline counted) and the
  // width of its outline, in pixels.
  static float TextPx(const UiDraw& d, GlyphAtlas& atlas);
  static float OutlinePx(const UiDraw& d, float fontPx);

 private:
  void AddQuad(const UiDraw& d, glm::vec2 offset, const glm::vec4& color, float softness, bool shadow,
               const UiImageAtlas* images, UiPlan& out);
  void AddText(GlyphAtlas& atlas, std::string_view text, float fontPx, glm::vec2 min, glm::vec2 max, TextAlign align,
               const glm::vec4& color, const glm::vec4& outline, float outlinePx, float softPx, UiPlan& out);
  void Need(TextureId image, int page, UiPlan& out);
  std::vector<std::uint32_t> order_;
  std::vector<PlacedGlyph> glyphs_;
};

}  // namespace plat
