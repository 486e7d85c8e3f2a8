/*
 * Turns a DrawList into one ordered stream of vertices and indices, cut into batches. Plan empties
 * the output, projects the world texts, then walks the UI draws by layer and hands each to AddQuad
 * or AddText, a shadow before the thing that casts it. Both call Need before they append, since a
 * new batch starts at the current end of the indices and each quad's six indices are counted on
 * the last batch. The members order_ and glyphs_ are scratch storage kept between calls.
 */
#include "platform/gles/UiPlan.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

namespace plat {

namespace {
void PutColor(const glm::vec4& c, std::uint8_t out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(std::clamp(c[i], 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

// A batch binds at most one image texture: its own or a page's. Plain quads and glyphs fit any.
void UiPlanner::Need(TextureId image, int page, UiPlan& out) {
  const auto at = static_cast<std::uint32_t>(out.indices.size());
  if (out.batches.empty()) {
    out.batches.push_back({image, page, at, 0});
    return;
  }
  UiBatch& b = out.batches.back();
  if (!image && page < 0) return;
  const bool bound = b.image || b.page >= 0;
  // A batch that has held only plain quads and glyphs takes on the first image that comes. So
  // flat, page 0, glyph, page 1 makes two batches, the first holding three items.
  if (!bound) {
    b.image = image;
    b.page = page;
  } else if (!(b.image == image) || b.page != page) {
    out.batches.push_back({image, page, at, 0});
  }
}

void UiPlanner::AddQuad(const UiDraw& d, glm::vec2 offset, const glm::vec4& color, float softness, bool shadow,
                        const UiImageAtlas* images, UiPlan& out) {
  const glm::vec2 half = (d.max - d.min) * 0.5f;
  // Written as negated tests so that a NaN size is dropped too. Leaving before Need keeps an
  // invisible quad from cutting a batch.
  if (!(half.x > 0.0f) || !(half.y > 0.0f) || color.a <= 0.0f) return;
  const bool image = static_cast<bool>(d.texture);
  // An image that has no place on a page falls back to its own texture, bound by id with page -1.
  const UiImageAtlas::Place* place = image && images ? images->Find(d.texture) : nullptr;
  if (place) Need(TextureId{}, place->page, out);
  else Need(image ? d.texture : TextureId{}, -1, out);
  const glm::vec2 centre = (d.min + d.max) * 0.5f + offset;
  const float grow = shadow ? softness + 1.0f : 1.0f;  // room for the soft edge outside the rectangle
  const float radius = std::clamp(d.cornerRadius, 0.0f, std::min(half.x, half.y));
  glm::vec4 uv = d.uv;
  UiVertex v;
  if (place) {
    // The image's own uv, moved onto its rectangle of the page.
    const glm::vec4& r = place->uv;
    // A draw's uv may cover part of the image: u from 0.5 to 1 on a page rectangle from 0.25 to
    // 0.5 becomes 0.375 to 0.5. The clip stays the whole image's rectangle, not that part.
    const glm::vec2 lo(r.x, r.y), size(r.z - r.x, r.w - r.y);
    uv = glm::vec4(lo + glm::vec2(uv.x, uv.y) * size, lo + glm::vec2(uv.z, uv.w) * size);
    for (int i = 0; i < 4; ++i)
      v.clip[i] = static_cast<std::uint16_t>(std::lround(std::clamp(r[i], 0.0f, 1.0f) * 65535.0f));
  }
  // The uv is stretched along with the grown corners, so the true edges still fall on the given
  // uv. For a quad 100 pixels wide with u from 0 to 1 and grow 1, the left corner gets u = -0.01.
  const float duPerPx = (uv.z - uv.x) / (2.0f * half.x);
  const float dvPerPx = (uv.w - uv.y) / (2.0f * half.y);
  v.shape = {half.x, half.y, radius, softness};
  float amount = std::clamp(d.fillAmount, 0.0f, 1.0f);
  // Without a fill mode the amount is forced to full, whatever fillAmount says.
  if (d.fill == UiDraw::Fill::None) amount = 1.0f;
  v.fill = {static_cast<float>(image ? kUiImage : kUiFlat), static_cast<float>(d.fill), amount, 0.0f};
  PutColor(color, v.color);
  const auto base = static_cast<std::uint32_t>(out.vertices.size());
  const glm::vec2 corners[4] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
  for (const glm::vec2& c : corners) {
    v.local = c * (half + grow);
    v.position = centre + v.local;
    // v runs from the top of the image down, y of the screen up.
    const float u = (c.x < 0 ? uv.x : uv.z) + c.x * grow * duPerPx;
    const float t = (c.y > 0 ? uv.y : uv.w) - c.y * grow * dvPerPx;
    v.uv = {u, t};
    out.vertices.push_back(v);
  }
  out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  out.batches.back().indexCount += 6;
}

float UiPlanner::OutlinePx(const UiDraw& d, float fontPx) {
  // No visible outline means width 0, whatever outlineWidth says. Otherwise an unset width follows
  // the font: 20 pixels give an outline of 2.
  if (!(d.outline.a > 0.0f)) return 0.0f;
  return d.outlineWidth > 0.0f ? d.outlineWidth : kDefaultOutline * fontPx;
}

float UiPlanner::TextPx(const UiDraw& d, GlyphAtlas& atlas) {
  // A font size that is not positive is returned as it is, which also keeps it out of the division
  // below.
  if (!d.fit || !(d.fontPx > 0.0f)) return d.fontPx;
  // The outline's room counts against the box, so a fitted text's outline stays inside too.
  const float outlineEm = 2.0f * OutlinePx(d, d.fontPx) / d.fontPx;
  return FitFontPx(atlas, d.text, d.fontPx, d.max.x - d.min.x, outlineEm);
}

void UiPlanner::AddText(GlyphAtlas& atlas, std::string_view text, float fontPx, glm::vec2 min, glm::vec2 max,
                        TextAlign align, const glm::vec4& color, const glm::vec4& outline, float outlinePx,
                        float softPx, UiPlan& out) {
  if (color.a <= 0.0f && outline.a <= 0.0f) return;
  glyphs_.clear();
  LayoutText(atlas, text, fontPx, min, max, align, glyphs_);
  // Text that lays out to no glyphs leaves before Need, so it adds no empty batch.
  if (glyphs_.empty()) return;
  Need(TextureId{}, -1, out);
  // Distance values change by this much per screen pixel at this size.
  const float perPx = GlyphAtlas::kDistScale / 255.0f * GlyphAtlas::kBasePx / fontPx;
  const float edge = static_cast<float>(GlyphAtlas::kOnEdge) / 255.0f;
  // Distance values fall going outwards, so a wider outline means a lower threshold. The floor of
  // 0.02 keeps texels with value 0 outside however wide the outline is.
  const float outlineEdge = std::max(edge - std::max(outlinePx, 0.0f) * perPx, 0.02f);
  UiVertex v;
  v.shape = {outline.a > 0.0f ? outlineEdge : edge, perPx * std::max(softPx, 0.5f), 0.0f, 0.0f};
  v.fill = {static_cast<float>(kUiGlyph), 0.0f, 1.0f, 0.0f};
  PutColor(color, v.color);
  PutColor(outline, v.outline);
  for (const PlacedGlyph& g : glyphs_) {
    const auto base = static_cast<std::uint32_t>(out.vertices.size());
    const glm::vec2 pos[4] = {{g.min.x, g.min.y}, {g.max.x, g.min.y}, {g.max.x, g.max.y}, {g.min.x, g.max.y}};
    // Atlas v runs down while screen y runs up, so the bottom corners take uv.w and the top ones
    // uv.y.
    const glm::vec2 tex[4] = {{g.uv.x, g.uv.w}, {g.uv.z, g.uv.w}, {g.uv.z, g.uv.y}, {g.uv.x, g.uv.y}};
    for (int k = 0; k < 4; ++k) {
      v.position = pos[k];
      v.local = tex[k];
      out.vertices.push_back(v);
    }
    out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    out.batches.back().indexCount += 6;
  }
}

void UiPlanner::Plan(const DrawList& list, GlyphAtlas& atlas, glm::vec2 viewport, UiPlan& out,
                     const UiImageAtlas* images) {
  out.vertices.clear();
  out.indices.clear();
  out.batches.clear();

  if (list.camera.valid && !list.worldTexts.empty() && viewport.x > 0 && viewport.y > 0) {
    const glm::mat4 viewProj = list.camera.projection * list.camera.view;
    for (const WorldTextDraw& t : list.worldTexts) {
      const glm::vec4 clip = viewProj * glm::vec4(t.position, 1.0f);
      if (clip.w <= 1e-4f) continue;  // behind the camera
      const glm::vec2 ndc = glm::vec2(clip) / clip.w;
      // Height in pixels after perspective: a text 0.5 high at clip.w 10, with a projection scale
      // of 2 and a viewport 800 high, gets 0.5 * 800 * 0.5 * 2 / 10 = 40.
      const float linePx = t.height * viewport.y * 0.5f * list.camera.projection[1][1] / clip.w;
      const float fontPx = linePx / atlas.lineHeight();
      // Skips text too small to read, text grown huge close to the camera, and a NaN size, which
      // fails the first test.
      if (!(fontPx >= 1.0f) || fontPx > 4.0f * viewport.y) continue;
      const glm::vec2 at = (ndc * 0.5f + 0.5f) * viewport;
      const glm::vec2 reach(viewport.x * 4.0f, linePx * 0.5f);  // wide: world texts never wrap
      // The anchor may lie up to one viewport outside before the text is dropped, as a long
      // centred text can still reach into view.
      if (at.x < -viewport.x || at.x > 2.0f * viewport.x || at.y < -viewport.y || at.y > 2.0f * viewport.y) continue;
      AddText(atlas, t.text, fontPx, at - reach, at + reach, TextAlign::Center, t.color, t.outline,
              kDefaultOutline * fontPx, 0.5f, out);
    }
  }

  order_.resize(list.ui.size());
  for (std::uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
  // Sorting indices leaves the caller's list untouched, and a stable sort keeps draws of equal
  // layer in list order, so later ones stay on top.
  std::stable_sort(order_.begin(), order_.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return list.ui[a].layer < list.ui[b].layer; });
  for (std::uint32_t i : order_) {
    const UiDraw& d = list.ui[i];
    const bool shadow = d.shadowColor.a > 0.0f;
    // A negative blur asks for one derived from the offset: (3, 4) has length 5 and gives 7.5,
    // while (1, 0) gives 1.5 and is raised to 2.
    const float blur = d.shadowBlur >= 0.0f ? d.shadowBlur : std::max(2.0f, 1.5f * glm::length(d.shadowOffset));
    if (d.kind == UiDraw::Kind::Quad) {
      if (shadow) AddQuad(d, d.shadowOffset, d.shadowColor, std::max(blur, 0.5f), true, images, out);
      AddQuad(d, glm::vec2(0.0f), d.color, 0.5f, false, images, out);
      continue;
    }
    const float fontPx = TextPx(d, atlas);
    const float outlinePx = OutlinePx(d, fontPx);
    if (shadow) {
      // An outlined text casts a shadow as wide as its outlined shape, so the shadow's outline
      // takes the shadow colour. Size and outline width are shared with the text, so both lay out
      // alike.
      const glm::vec4 shadowOutline = d.outline.a > 0.0f ? d.shadowColor : glm::vec4(0.0f);
      AddText(atlas, d.text, fontPx, d.min + d.shadowOffset, d.max + d.shadowOffset, d.align, d.shadowColor,
              shadowOutline, outlinePx, std::max(blur * 0.5f, 0.5f), out);
    }
    AddText(atlas, d.text, fontPx, d.min, d.max, d.align, d.color, d.outline, outlinePx, 0.5f, out);
  }
}

}  // namespace plat
